#pragma once
// The latency harness's peers of the main form: the same window layout on a plain QApplication,
// for comparison in one run of the machine.
//
// - StockWindow: two stock QCPGraphs used as QCustomPlot's documentation has it, fed one merged
//   batch a press (Feed::Merged: each press's run gathered into key and value vectors and merged
//   into each graph with one addData(keys, values, true)) or point by point (Feed::PerPoint:
//   addData(x, y)), with rescaleAxes() once a press and one queued replot. Made interactive, it
//   also has QCustomPlot's own wheel zoom and drag (iRangeZoom, iRangeDrag), Ctrl+0 for
//   rescaleAxes() and a replot, and a trace readout (StockReadout).
// - BareWindow: plain Qt widgets, a blank child of the chart's size and a button whose click
//   does nothing: the floor of start-up and of a press's event round trip.

#include "latency/stockreadout.h"

#include <QPushButton>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <memory>

class QCPGraph;
class QCustomPlot;

namespace latency {

// The window of every peer: its client size, and the chart's and the button's place in it, as
// the main form's stored description has them. The chart keeps its place and size when the
// window is resized, as the main form's does.
constexpr QSize kClientSize(752, 489);
constexpr QRect kChartRect(24, 8, 689, 385);
constexpr QRect kButtonRect(288, 416, 161, 41);

// A window of the main form's layout, with its button; the chart's place is the subclass's.
class PeerWindow : public QWidget {
public:
    PeerWindow();
    QPushButton* Button() const { return m_button; }

private:
    QPushButton* m_button;
};

class StockWindow : public PeerWindow {
public:
    enum class Feed { Merged, PerPoint };
    StockWindow(Feed feed, bool interactive);
    ~StockWindow() override;

    // getters:
    QCustomPlot* Plot() const { return m_plot; }
    // The trace readout; nullptr unless interactive.
    const StockReadout* Readout() const { return m_readout.get(); }

private:
    void PressMerged();
    void PressPerPoint();
    void Finish();
    void MakeInteractive();

    QCustomPlot* m_plot;
    QCPGraph* m_function = nullptr;
    QCPGraph* m_derivative = nullptr;
    std::unique_ptr<StockReadout> m_readout;
};

class BareWindow : public PeerWindow {
public:
    BareWindow();
};

} // namespace latency
