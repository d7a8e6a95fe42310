/*
 * Builds tracers, a line and a text box on the plot's overlay layer and moves them with the
 * pointer. The constructor creates the items hidden and connects the plot's mouseMove signal to
 * Follow, which either hides them or places them all and replots the layer. The plot owns the
 * items, so the destructor only ends the connection.
 */
#include "latency/stockreadout.h"

#include <qcustomplot.h>

#include <QMouseEvent>

namespace latency {

StockReadout::StockReadout(QCustomPlot& plot, const QVector<QCPGraph*>& graphs)
    : m_plot(plot)
    , m_overlay(plot.layer(QStringLiteral("overlay")))
    , m_graphs(graphs) {
    m_overlay->setMode(QCPLayer::lmBuffered);
    for (QCPGraph* graph : graphs) {
        auto* tracer = new QCPItemTracer(&plot);
        tracer->setLayer(m_overlay);
        tracer->setInterpolating(false); // at the graph's own nearest key
        tracer->setStyle(QCPItemTracer::tsCircle);
        tracer->setSize(5);
        tracer->setPen(graph->pen());
        tracer->setBrush(graph->pen().color());
        m_tracers.append(tracer);
    }
    m_line = new QCPItemStraightLine(&plot);
    m_line->setLayer(m_overlay);
    m_line->setPen(QPen(Qt::gray));
    m_box = new QCPItemText(&plot);
    m_box->setLayer(m_overlay);
    // Places the box in widget pixels, while the line's points stay in axis coordinates.
    m_box->position->setType(QCPItemPosition::ptAbsolute);
    m_box->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_box->setTextAlignment(Qt::AlignLeft);
    m_box->setPadding(QMargins(4, 2, 4, 2));
    m_box->setPen(QPen(Qt::black));
    m_box->setBrush(Qt::white);
    m_box->setClipToAxisRect(true);
    SetVisible(false);
    // Follow needs moves with no button held, which Qt sends only to a widget that tracks the
    // mouse.
    plot.setMouseTracking(true);
    m_following = QObject::connect(&plot, &QCustomPlot::mouseMove, &plot,
                                   [this](QMouseEvent* event) { Follow(*event); });
}

StockReadout::~StockReadout() {
    // The connection's context is the plot, not this object, so without this the lambda could run
    // with a dangling pointer.
    QObject::disconnect(m_following);
}

bool StockReadout::Shown() const {
    return m_box->visible();
}

void StockReadout::Follow(const QMouseEvent& event) {
    const QRect area = m_plot.axisRect()->rect();
    // The empty-list test must precede first(). Only the first graph is checked for data.
    if (event.buttons() != Qt::NoButton || !area.contains(event.position().toPoint()) ||
        m_graphs.isEmpty() || m_graphs.first()->data()->isEmpty()) {
        m_pointer.reset();
        // Moves made while already hidden cost no replot.
        if (Shown()) {
            SetVisible(false);
            m_overlay->replot();
        }
        return;
    }
    const double key = m_plot.xAxis->pixelToCoord(event.position().x());
    for (int i = 0; i < m_tracers.size(); ++i) {
        QCPItemTracer& tracer = *m_tracers[i];
        if (tracer.graph() == nullptr) {
            tracer.setGraph(m_graphs[i]); // not before: it warns while the graph is empty
        }
        tracer.setGraphKey(key);
        // Brings the position up to date now, since the text and line below read it before any
        // drawing.
        tracer.updatePosition();
    }
    // The snapped key, not the pointer's: with keys 0.30 and 0.31, a pointer at 0.304 reads x =
    // 0.3.
    const double x = m_tracers.first()->position->key();
    QString text = QStringLiteral("x = %1").arg(x, 0, 'g', 6);
    for (QCPItemTracer* tracer : m_tracers) {
        text += QStringLiteral("\n%1: %2")
                    .arg(tracer->graph()->name())
                    .arg(tracer->position->value(), 0, 'g', 6);
    }
    // Two points with the same key make the line vertical; their values only have to differ.
    m_line->point1->setCoords(x, 0);
    m_line->point2->setCoords(x, 1);
    m_box->position->setCoords(m_plot.xAxis->coordToPixel(x) + 8, area.top() + 8);
    m_box->setText(text);
    SetVisible(true);
    m_pointer = event.position();
    m_overlay->replot();
}

// Switches every item together, which lets Shown() ask the box alone.
void StockReadout::SetVisible(bool visible) {
    for (QCPItemTracer* tracer : m_tracers) {
        tracer->setVisible(visible);
    }
    m_line->setVisible(visible);
    m_box->setVisible(visible);
}

} // namespace latency
