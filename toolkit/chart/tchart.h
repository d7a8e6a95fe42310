#pragma once
// toolkit/chart/: the chart panel here, on the rooms it is made of, each using only those listed
// after it:
//   accessibility/  what assistive technology reads of the chart and its readout
//   interaction/    the mouse and keys: zoom, pan, rubber band, readout, the tangent at it, the
//                   Copy and Save keys, the chart's menu, what the save dialogs remember
//   export/         pictures and files: the table of formats, the exporter, the atomic file
//                   writer, what SVG and PDF files say about themselves
//   plot/           the drawn chart (ChartPlot) and its line series (TLineSeries)
//   render/         the drawing: line renderer and its column cache, legend box, ticker
//   settings/       the stored settings groups: pen, brush, wall, title, legend, value lists,
//                   marks, pointer, the default font
//
// TChart is the chart a form description names: a ChartPlot whose mouse zooms and pans and shows
// a trace readout (ChartInteraction), whose window's Copy and Save keys copy or save a picture of
// it (ChartShortcuts), and whose right click or Menu key opens its menu of those commands and of
// zooming (ChartMenu), all on from the start, and which assistive technology can read.

#include "toolkit/chart/plot/chartplot.h"

namespace toolkit {

class ChartInteraction;
class ChartMenu;
class ChartShortcuts;

class TChart : public ChartPlot {
    Q_OBJECT

public:
    // A chart placed on OwnerWidget(owner). It takes no keyboard focus.
    Q_INVOKABLE explicit TChart(QObject* owner);
    ~TChart() override;

    // getters:
    ChartInteraction* Interaction() const { return m_interaction; }
    ChartShortcuts* Shortcuts() const { return m_shortcuts; }
    ChartMenu* Menu() const { return m_menu; }

private:
    ChartInteraction* m_interaction;
    ChartShortcuts* m_shortcuts;
    ChartMenu* m_menu;
};

} // namespace toolkit
