#pragma once
// The description of one value list of a series (its x or its y values): a name, whether the
// values are dates, a display multiplier and the order the series keeps them in. The values
// themselves live in the series' point store.

#include <QObject>
#include <QString>

namespace toolkit {

class TChartValueList : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(bool DateTime READ DateTime WRITE SetDateTime)
    Q_PROPERTY(double Multiplier READ Multiplier WRITE SetMultiplier)
    Q_PROPERTY(TChartListOrder Order READ Order WRITE SetOrder)

public:
    enum TChartListOrder { loNone, loAscending, loDescending };
    Q_ENUM(TChartListOrder)

    // A list named `name` in `order`. With `orderFixed`, the list can only be in that order (the
    // series' storage keeps it so) and SetOrder refuses any other.
    TChartValueList(QObject* owner, const QString& name, TChartListOrder order, bool orderFixed);

    // getters:
    QString Name() const { return m_name; }
    bool DateTime() const { return m_dateTime; }
    double Multiplier() const { return m_multiplier; }
    TChartListOrder Order() const { return m_order; }

    // setters:
    void SetName(const QString& name);
    void SetDateTime(bool dateTime);
    void SetMultiplier(double multiplier);
    // Throws std::invalid_argument for an order other than the fixed one.
    void SetOrder(TChartListOrder order);

private:
    QString m_name;
    bool m_dateTime = false;
    double m_multiplier = 1.0;
    TChartListOrder m_order;
    bool m_orderFixed;
};

} // namespace toolkit
