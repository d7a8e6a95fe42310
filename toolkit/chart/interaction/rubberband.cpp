/*
 * Keeps one clipped rectangle and paints it on the overlay layer; SetRect() and Clear() replot
 * that layer only when the rectangle changes, and an empty rectangle stands for hidden.
 */
#include "toolkit/chart/interaction/rubberband.h"

#include "toolkit/chart/plot/chartplot.h"

namespace toolkit {

RubberBand::RubberBand(ChartPlot& chart)
    : OverlayPart(&chart, QStringLiteral("overlay"))
    , m_chart(chart) {
    setAntialiased(false);
}

void RubberBand::SetRect(const QRect& rect) {
    // A rectangle wholly outside the plot area clips to an empty one, which hides the band.
    const QRect clipped = rect.normalized().intersected(m_chart.PlotArea());
    if (clipped == m_rect) {
        return;
    }
    m_rect = clipped;
    layer()->replot();
}

void RubberBand::Clear() {
    if (Shown()) {
        m_rect = QRect();
        layer()->replot();
    }
}

void RubberBand::applyDefaultAntialiasingHint(QCPPainter* painter) const {
    painter->setAntialiasing(false);
}

void RubberBand::draw(QCPPainter* painter) {
    if (!Shown()) {
        return;
    }
    const QColor highlight = m_chart.palette().color(QPalette::Highlight);
    QColor fill = highlight;
    fill.setAlpha(kFillAlpha);
    // A one-pixel pen outlines width + 1 by height + 1 pixels: the outline is drawn one pixel
    // smaller so that it covers exactly Rect().
    const QRect outline = m_rect.adjusted(0, 0, -1, -1);
    // For a 10 by 6 band the outline is 9 by 5 and this fills the 8 by 4 pixels within it.
    painter->fillRect(outline.adjusted(1, 1, 0, 0), fill);
    painter->setPen(QPen(highlight, 1, Qt::SolidLine, Qt::SquareCap));
    painter->setBrush(Qt::NoBrush);
    painter->QPainter::drawRect(outline);
}

} // namespace toolkit
