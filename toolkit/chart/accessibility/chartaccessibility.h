#pragma once
// toolkit/chart/accessibility/: what assistive technology reads of a chart (chartaccessible.h)
// and of its trace readout (readoutaccessible.h), and this, which installs them.
//
// Keeps assistive technology informed about a chart: makes Qt's accessibility use
// ChartAccessible for charts and ReadoutAccessible for their readouts, and, while some
// assistive technology listens, tells it when the chart's name or description or the
// readout's text has changed: after each full redraw (new points that moved the axes, a zoom,
// a pan, a new title), each redraw of the series alone (new points within the axes) and each
// move of the readout.

#include <QObject>
#include <QPointer>
#include <QString>

namespace toolkit {

class ChartInteraction;
class ChartMenu;
class ChartPlot;
class ChartReadout;

class ChartAccessibility : public QObject {
    Q_OBJECT

public:
    // For `chart`, which owns it, with its mouse handling and its menu.
    ChartAccessibility(ChartPlot& chart, ChartInteraction& interaction, ChartMenu& menu);

    // getters (nullptr once the chart has begun to take them apart):
    ChartInteraction* Interaction() const { return m_interaction; }
    ChartMenu* Menu() const { return m_menu; }
    // The one of `chart`, if it has one.
    static const ChartAccessibility* Of(const ChartPlot& chart);

    // Registers the interfaces' factory with Qt; the second and later calls do nothing.
    static void Install();

private:
    void ChartChanged();
    void ReadoutChanged();

    ChartPlot& m_chart;
    QPointer<ChartInteraction> m_interaction;
    QPointer<ChartMenu> m_menu;
    ChartReadout* m_readout;
    // What assistive technology was last told.
    QString m_name;
    QString m_description;
    QString m_readoutText;
    bool m_readoutShown = false;
};

} // namespace toolkit
