#pragma once
// The stock peer's trace readout, built as QCustomPlot's documentation builds one: a
// QCPItemTracer on each graph, snapped to its nearest key, a vertical QCPItemStraightLine through
// it and a QCPItemText box with the values, all on the plot's overlay layer. That layer is
// buffered (lmBuffered), so that following the pointer replots it alone (QCPLayer::replot), not
// the graphs and the axes.

#include <QMetaObject>
#include <QPointF>
#include <QVector>

#include <optional>

class QCPGraph;
class QCPItemStraightLine;
class QCPItemText;
class QCPItemTracer;
class QCPLayer;
class QCustomPlot;
class QMouseEvent;

namespace latency {

class StockReadout {
public:
    // Hidden until the pointer moves over `plot`'s axis rect with no button held.
    StockReadout(QCustomPlot& plot, const QVector<QCPGraph*>& graphs);
    ~StockReadout();
    StockReadout(const StockReadout&) = delete;
    StockReadout& operator=(const StockReadout&) = delete;

    // getters:
    bool Shown() const;
    // The pointer position it was last shown for, in plot pixels; nothing while it is hidden.
    std::optional<QPointF> Pointer() const { return m_pointer; }

    // actions:
    // Follows a pointer move over the plot: shows the readout where no button is held and the
    // pointer is over the axis rect, hides it otherwise; replots the overlay layer when it shows
    // or changes.
    void Follow(const QMouseEvent& event);

private:
    void SetVisible(bool visible);

    QCustomPlot& m_plot;
    QCPLayer* m_overlay;
    QVector<QCPGraph*> m_graphs;
    QVector<QCPItemTracer*> m_tracers;
    QCPItemStraightLine* m_line;
    QCPItemText* m_box;
    std::optional<QPointF> m_pointer;
    QMetaObject::Connection m_following;
};

} // namespace latency
