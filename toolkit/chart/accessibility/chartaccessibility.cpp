/*
 * Gives Qt the accessibility interfaces of charts and readouts through a factory, and reports
 * changes in what they read. Construction registers the factory, stores the chart's present name
 * and description, then connects to the redraw and readout signals. Each signal works the texts
 * out again and sends an event only where one differs from its stored copy.
 */
#include "toolkit/chart/accessibility/chartaccessibility.h"

#include "toolkit/chart/accessibility/chartaccessible.h"
#include "toolkit/chart/accessibility/readoutaccessible.h"
#include "toolkit/chart/interaction/chartinteraction.h"
#include "toolkit/chart/interaction/chartmenu.h"
#include "toolkit/chart/interaction/chartreadout.h"
#include "toolkit/chart/plot/chartplot.h"

#include <QAccessible>

namespace toolkit {
namespace {

// Qt asks again with the name of each base class until a factory answers, so a class derived from
// ChartPlot also gets a ChartAccessible; nullptr leaves the object to others.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className == QLatin1String(ChartPlot::staticMetaObject.className())) {
        return new ChartAccessible(static_cast<ChartPlot*>(object));
    }
    if (className == QLatin1String(ChartReadout::staticMetaObject.className())) {
        return new ReadoutAccessible(static_cast<ChartReadout*>(object));
    }
    return nullptr;
}

void Notify(QObject* object, QAccessible::Event event) {
    QAccessibleEvent notice(object, event);
    QAccessible::updateAccessibility(&notice);
}

} // namespace

ChartAccessibility::ChartAccessibility(ChartPlot& chart, ChartInteraction& interaction,
                                       ChartMenu& menu)
    : QObject(&chart)
    , m_chart(chart)
    , m_interaction(&interaction)
    , m_menu(&menu)
    , m_readout(interaction.Readout()) {
    Install();
    // The baseline: the first redraw reports only a difference from these. The readout's baseline
    // is hidden and without text, so its first showing is reported.
    m_name = ChartAccessible::NameOf(chart);
    m_description = ChartAccessible::DescriptionOf(chart);
    connect(&chart, &QCustomPlot::afterReplot, this, &ChartAccessibility::ChartChanged);
    connect(&chart, &ChartPlot::PointsShown, this, &ChartAccessibility::ChartChanged);
    connect(m_readout, &ChartReadout::Changed, this, &ChartAccessibility::ReadoutChanged);
}

const ChartAccessibility* ChartAccessibility::Of(const ChartPlot& chart) {
    return chart.findChild<ChartAccessibility*>(QString(), Qt::FindDirectChildrenOnly);
}

void ChartAccessibility::Install() {
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    static_cast<void>(installed);
}

void ChartAccessibility::ChartChanged() {
    // The stored texts stay as they are here, so the first redraw after a listener arrives reports
    // what changed in the meantime.
    if (!QAccessible::isActive()) {
        return; // no assistive technology listens
    }
    const QString name = ChartAccessible::NameOf(m_chart);
    if (name != m_name) {
        m_name = name;
        Notify(&m_chart, QAccessible::NameChanged);
    }
    const QString description = ChartAccessible::DescriptionOf(m_chart);
    if (description != m_description) {
        m_description = description;
        Notify(&m_chart, QAccessible::DescriptionChanged);
    }
}

void ChartAccessibility::ReadoutChanged() {
    if (!QAccessible::isActive()) {
        return;
    }
    const bool shown = m_readout->Current().has_value();
    const QString text = ReadoutAccessible::TextOf(*m_readout);
    // Visibility and text are compared separately: a readout that moves while shown sends
    // NameChanged alone, one that appears with new rows sends ObjectShow first.
    if (shown != m_readoutShown) {
        m_readoutShown = shown;
        Notify(m_readout, shown ? QAccessible::ObjectShow : QAccessible::ObjectHide);
    }
    if (text != m_readoutText) {
        m_readoutText = text;
        Notify(m_readout, QAccessible::NameChanged);
    }
}

} // namespace toolkit
