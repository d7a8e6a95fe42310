/*
 * Stores the description of a value list. The setters assign without emitting a signal, so a
 * change is seen only by reading it back. The order alone can be locked, at construction.
 */
#include "toolkit/chart/settings/tchartvaluelist.h"

#include <QMetaEnum>

#include <stdexcept>
#include <string>

namespace toolkit {

TChartValueList::TChartValueList(QObject* owner, const QString& name, TChartListOrder order,
                                 bool orderFixed)
    : QObject(owner)
    , m_name(name)
    , m_order(order)
    , m_orderFixed(orderFixed) {}

void TChartValueList::SetName(const QString& name) {
    m_name = name;
}

void TChartValueList::SetDateTime(bool dateTime) {
    m_dateTime = dateTime;
}

void TChartValueList::SetMultiplier(double multiplier) {
    m_multiplier = multiplier;
}

void TChartValueList::SetOrder(TChartListOrder order) {
    // Setting the fixed order again is accepted: a list fixed to loAscending takes loAscending but
    // throws for loNone, keeping its order.
    if (m_orderFixed && order != m_order) {
        // valueToKey() returns null for a number outside the enumeration, hence the "(unknown)"
        // fallback for the requested order.
        const QMetaEnum orders = QMetaEnum::fromType<TChartListOrder>();
        throw std::invalid_argument(
            std::string("the value list ") + m_name.toStdString() + " is always kept in order " +
            orders.valueToKey(m_order) + ", not " +
            (orders.valueToKey(order) ? orders.valueToKey(order) : "(unknown)"));
    }
    m_order = order;
}

} // namespace toolkit
