#pragma once
// Keeps assistive technology informed about a chart: makes Qt's accessibility use
// ChartAccessible for charts and ReadoutAccessible for their readouts, and, while some
// assistive technology listens, tells it when the chart's name or description or the
// readout's text has changed: after each full redraw (new points that moved the axes, a zoom,
// a pan, a new title), each redraw of the series alone (new points within the axes) and each
// move of the readout.

#include <QObject>
#include <QString>

namespace toolkit {

class ChartReadout;
class TChart;

class ChartAccessibility : public QObject {
    Q_OBJECT

public:
    // For `chart`, which owns it; its interaction must exist already.
    explicit ChartAccessibility(TChart& chart);

    // Registers the interfaces' factory with Qt; the second and later calls do nothing.
    static void Install();

private:
    void ChartChanged();
    void ReadoutChanged();

    TChart& m_chart;
    ChartReadout* m_readout;
    // What assistive technology was last told.
    QString m_name;
    QString m_description;
    QString m_readoutText;
    bool m_readoutShown = false;
};

} // namespace toolkit
