/*
 * Draws a dashed straight line through the readout's point on one series, as steep as the y of a
 * second series at the same x. Current() takes both values from the readout's reading, Segment()
 * turns them into a clipped line in pixels, and draw() paints it. No geometry is stored, so every
 * drawing follows the readout and the axis ranges. The readout is held by reference and must
 * outlive its use here.
 */
#include "toolkit/chart/interaction/tangentline.h"

#include "toolkit/base/qtcolour.h"
#include "toolkit/chart/interaction/chartreadout.h"
#include "toolkit/chart/plot/chartplot.h"
#include "toolkit/chart/plot/tlineseries.h"

#include <QPen>

#include <cmath>
#include <utility>

namespace toolkit {
namespace {

// The part of the segment from `a` to `b` inside `box` (edges included), by Liang and Barsky's
// clipping; nothing when the segment misses the box.
std::optional<QLineF> Clipped(QPointF a, QPointF b, const QRectF& box) {
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    // The part kept is t from enter to leave, at first the whole segment. From (0, -10) to (100,
    // 30) in a box 100 wide and 20 high at the origin, the top edge raises enter to 0.25 and the
    // bottom edge lowers leave to 0.75, giving (25, 0) to (75, 20).
    double enter = 0;
    double leave = 1;
    // Each edge as p * t <= q for the points a + t (b - a) inside it.
    const std::pair<double, double> edges[] = {
        {-dx, a.x() - box.left()},
        {dx, box.right() - a.x()},
        {-dy, a.y() - box.top()},
        {dy, box.bottom() - a.y()},
    };
    for (const auto& [p, q] : edges) {
        if (p == 0) {
            if (q < 0) {
                return std::nullopt; // parallel to this edge, and outside it
            }
            continue;
        }
        const double t = q / p;
        // A negative p means the segment heads inwards across this edge, a positive one outwards.
        if (p < 0) {
            enter = std::max(enter, t);
        } else {
            leave = std::min(leave, t);
        }
        if (enter > leave) {
            return std::nullopt;
        }
    }
    return QLineF(a + enter * QPointF(dx, dy), a + leave * QPointF(dx, dy));
}

QColor Mixed(const QColor& a, const QColor& b) {
    // Adding 1 rounds halves up, so 0 and 255 give 128. Alpha is not carried over: the result is
    // opaque.
    return QColor((a.red() + b.red() + 1) / 2, (a.green() + b.green() + 1) / 2,
                  (a.blue() + b.blue() + 1) / 2);
}

} // namespace

TangentLine::TangentLine(ChartPlot& chart, const ChartReadout& readout)
    : OverlayPart(&chart, QStringLiteral("overlay"))
    , m_chart(chart)
    , m_readout(readout) {
    Q_ASSERT_X(layer() != nullptr, "TangentLine", "the chart has no overlay layer");
    moveToLayer(layer(), true); // first on the layer: drawn beneath the readout
    setAntialiased(false);
}

const TLineSeries* TangentLine::Curve() const {
    return m_curve;
}

const TLineSeries* TangentLine::Slope() const {
    return m_slope;
}

std::optional<QLineF> TangentLine::Segment() const {
    const auto sample = Current();
    if (!sample) {
        return std::nullopt;
    }
    const QCPAxis& xAxis = *m_chart.xAxis;
    const QCPAxis& yAxis = *m_chart.yAxis;
    const QRect area = m_chart.PlotArea();
    // The line through the plot area's left and right edges, then cut to its top and bottom.
    const auto at = [&](double pixelX) {
        const double x = xAxis.pixelToCoord(pixelX);
        return QPointF(pixelX, yAxis.coordToPixel(sample->y + sample->slope * (x - sample->x)));
    };
    const QPointF left = at(area.left());
    const QPointF right = at(area.right());
    // Extreme values can overflow to infinity or NaN. NaN fails every comparison in Clipped(),
    // which would then not reject it.
    if (!std::isfinite(left.y()) || !std::isfinite(right.y())) {
        return std::nullopt;
    }
    // QRect::right() is the last pixel inside, left + width - 1, so the box is one less in width
    // and height to end there too.
    return Clipped(left, right,
                   QRectF(area.left(), area.top(), area.width() - 1, area.height() - 1));
}

QColor TangentLine::Colour() const {
    const QColor curve = m_curve ? ToQColor(m_curve->SeriesColor(), m_chart.palette()) : Qt::gray;
    return Mixed(curve, m_chart.PlotBackgroundColour());
}

// The series are not owned. Colour() reads through `curve`, so it must stay alive while set; a
// null for either hides the line.
void TangentLine::SetSeries(const TLineSeries* curve, const TLineSeries* slope) {
    m_curve = curve;
    m_slope = slope;
    Redraw();
}

void TangentLine::SetShown(bool shown) {
    if (shown != m_shown) {
        m_shown = shown;
        Redraw();
    }
}

void TangentLine::applyDefaultAntialiasingHint(QCPPainter* painter) const {
    painter->setAntialiasing(false);
}

void TangentLine::draw(QCPPainter* painter) {
    const auto segment = Segment();
    if (!segment) {
        return;
    }
    painter->save();
    painter->setClipRect(m_chart.PlotArea());
    painter->setAntialiasing(false);
    painter->setPen(QPen(Colour(), 1, Qt::DashLine));
    // The QPainter version is named because QCPPainter's own rounds the ends to whole pixels when
    // antialiasing is off, which would tilt the line slightly.
    painter->QPainter::drawLine(*segment);
    painter->restore();
}

std::optional<TangentLine::Sample> TangentLine::Current() const {
    if (!m_shown || !m_curve || !m_slope) {
        return std::nullopt;
    }
    const auto reading = m_readout.Current();
    if (!reading) {
        return std::nullopt;
    }
    const ChartReadout::Value* point = nullptr;
    const ChartReadout::Value* slope = nullptr;
    for (const ChartReadout::Value& value : reading->values) {
        if (value.series == m_curve) {
            point = &value;
        }
        if (value.series == m_slope) {
            slope = &value;
        }
    }
    // The slope of another abscissa would draw a line that touches nothing.
    if (point == nullptr || slope == nullptr || slope->x != point->x) {
        return std::nullopt;
    }
    if (!std::isfinite(point->y) || !std::isfinite(slope->y)) {
        return std::nullopt;
    }
    return Sample{point->x, point->y, slope->y};
}

void TangentLine::Redraw() {
    // The readout is asked, not this class's Current(): after switching off or clearing a series
    // that is already empty, yet the old line still has to be erased.
    if (m_readout.Current()) {
        layer()->replot();
    }
}

} // namespace toolkit
