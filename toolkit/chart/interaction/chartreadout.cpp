/*
 * The readout turns either a pointer position or a sampled x chosen by the keys into a reading:
 * one x, and the value of each shown series nearest to it. That reading is not stored: drawing,
 * the box, the rows and the key steps each derive it afresh through Current(), so it follows the
 * data and the view. The setters change only the pointer and the sample, of which the sample wins,
 * and then redraw through the overlay layer. Drawing goes from the line to the dots to the box,
 * whose placement is shared with Box().
 */
#include "toolkit/chart/interaction/chartreadout.h"

#include "toolkit/base/qtcolour.h"
#include "toolkit/chart/plot/chartplot.h"
#include "toolkit/chart/plot/tlineseries.h"
#include "toolkit/chart/render/legendbox.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace toolkit {
namespace {

constexpr int kGap = 6; // between the line and the box, and the pointer and the box
// The box is the legend's: its shadow and row spacing, and inside the frame its left margin on
// both sides and its top margin above and below.
constexpr int kPadX = LegendBox::kMargins.left();
constexpr int kPadY = LegendBox::kMargins.top();
constexpr int kRowSpacing = LegendBox::kRowSpacing;
constexpr int kShadow = LegendBox::kShadowSize;

// The two positions whose x may lie nearest `x`: the first at or after it and the one before,
// both among the points of finite x, of which there must be one.
std::pair<int, int> Neighbours(const PointStore& points, double x) {
    // FiniteX() is a half-open span, so the last usable position is last - 1; clamp needs the span
    // not to be empty. With x at 1, 2 and 4, asking for 3 gives positions 1 and 2, asking for 9
    // also gives 1 and 2, and asking for 0 gives 0 twice.
    const PointStore::Positions finite = points.FiniteX();
    const int after = std::clamp(points.LowerBound(x), finite.first, finite.last - 1);
    return {std::max(after - 1, finite.first), after};
}

// The sampled x of `points` nearest the pixel column `pixel` of `axis`; ties go left.
double NearestByPixel(const PointStore& points, const QCPAxis& axis, double pixel) {
    const auto [before, after] = Neighbours(points, axis.pixelToCoord(pixel));
    // Distances are compared in pixels, not in values, so that the sample chosen is the one that
    // looks nearest. On a logarithmic axis with samples at 1 and 100, a pointer at 20 reads 100,
    // though 1 is nearer in value.
    const double left = points.X(before);
    const double right = points.X(after);
    const double leftDistance = std::abs(axis.coordToPixel(left) - pixel);
    const double rightDistance = std::abs(axis.coordToPixel(right) - pixel);
    return rightDistance < leftDistance ? right : left;
}

// The entry of `series` for the reading's x: its point at x, else at its nearest x (ties go
// left); the first of several points sharing that x.
ChartReadout::Value ValueAt(const TLineSeries& series, double x) {
    const PointStore& points = series.Points();
    const auto [before, after] = Neighbours(points, x);
    // The strict test for an exact hit comes first; otherwise <= sends ties left, so 3 between
    // samples at 2 and 4 reads 2. The last line searches again from the chosen x because the
    // position before may be the last of several points sharing it.
    double nearest = points.X(after);
    if (nearest != x && std::abs(points.X(before) - x) <= std::abs(nearest - x)) {
        nearest = points.X(before);
    }
    return {&series, nearest, points.Y(points.LowerBound(nearest))};
}

// Having a finite x is part of the condition because Neighbours() needs at least one such point;
// series that fail this never reach ValueAt().
bool Shows(const TLineSeries& series) {
    return series.Active() && !series.Points().FiniteX().Empty();
}

QString Number(double value) {
    return QString::number(value, 'g', ChartReadout::kSignificantDigits);
}

} // namespace

ChartReadout::ChartReadout(ChartPlot& chart)
    : OverlayPart(&chart, QStringLiteral("overlay"))
    , m_chart(chart) {
    // Redraw() and the drawing depend on this layer, and Redraw() uses the pointer without testing
    // it.
    Q_ASSERT_X(layer() != nullptr, "ChartReadout", "the chart has no overlay layer");
    setAntialiased(false);
}

// A reading holds at least one value, since the reference series itself passes Shows(); BoxFor()
// relies on that when it takes the first. The opening test also guarantees PointedX() a pointer
// whenever there is no sample.
std::optional<ChartReadout::Reading> ChartReadout::Current() const {
    const TLineSeries* reference = ReferenceSeries();
    if ((!m_pointer && !m_sample) || !m_chart.HasData() || reference == nullptr) {
        return std::nullopt;
    }
    // A sample from the keys skips the pointer's limits on plot area and reach, but must still lie
    // in the visible x range. When it does not, the readout hides while m_sample stays set, so it
    // returns once the view shows that x again.
    const std::optional<double> x = m_sample ? m_sample : PointedX(reference->Points());
    if (!x || m_chart.PlotArea().isEmpty() || !m_chart.xAxis->range().contains(*x)) {
        return std::nullopt; // zoomed or panned away from every sample
    }
    Reading reading{*x, {}};
    // Every series is read at its own sample nearest to the reading's x, so a series sampled at
    // other places reports a value from slightly beside the line.
    for (int i = 0; i < m_chart.SeriesCount(); ++i) {
        const TLineSeries& series = *m_chart.Series(i);
        if (Shows(series)) {
            reading.values.push_back(ValueAt(series, reading.x));
        }
    }
    return reading;
}

// Dereferences m_pointer, so it may be called only while there is one.
std::optional<double> ChartReadout::PointedX(const PointStore& points) const {
    const QCPAxis& xAxis = *m_chart.xAxis;
    if (!m_chart.PlotArea().contains(m_pointer->toPoint())) {
        return std::nullopt;
    }
    const double x = NearestByPixel(points, xAxis, m_pointer->x());
    if (std::abs(xAxis.coordToPixel(x) - m_pointer->x()) > kReach) {
        return std::nullopt; // between samples that lie far apart
    }
    // Half a pixel either way: the pixel of the first or last sample is still on the data.
    const PointStore::Positions span = points.FiniteX();
    const double first = xAxis.coordToPixel(points.X(span.first));
    const double last = xAxis.coordToPixel(points.X(span.last - 1));
    // The min and max keep this right on a reversed axis, where the first sample lies at the
    // larger pixel. With the data ending at pixel 300, a pointer at 300.5 still reads the last
    // sample and one at 301 reads nothing, even within kReach.
    if (m_pointer->x() < std::min(first, last) - 0.5 ||
        m_pointer->x() > std::max(first, last) + 0.5) {
        return std::nullopt; // beyond the data
    }
    return x;
}

// With no reading shown, the step count is ignored and the sample nearest the middle of the view
// is returned; this includes a chosen sample that has left the view.
std::optional<double> ChartReadout::SampleAfter(int steps) const {
    const TLineSeries* reference = ReferenceSeries();
    if (reference == nullptr) {
        return std::nullopt;
    }
    const PointStore& points = reference->Points();
    const auto reading = Current();
    if (!reading) {
        const double middle = m_chart.xAxis->range().center();
        return ValueAt(*reference, middle).x;
    }
    const PointStore::Positions span = points.FiniteX();
    double x = reading->x;
    for (int step = 0; step < std::abs(steps); ++step) {
        // The bounds skip all points sharing the current x, so each step reaches a different x.
        // With x at 1, 2, 2 and 3, two steps right from 1 give 2 and then 3. Running out of
        // samples ends the loop at the last x reached, so ten steps near an end stop there.
        const int next = steps > 0 ? points.UpperBound(x) : points.LowerBound(x) - 1;
        if (next < span.first || next >= span.last) {
            break;
        }
        x = points.X(next);
    }
    return x;
}

std::optional<double> ChartReadout::EndSample(bool last) const {
    const TLineSeries* reference = ReferenceSeries();
    if (reference == nullptr) {
        return std::nullopt;
    }
    // ReferenceSeries() returns only series with a finite x, so the span has a first and a last
    // point; points without a finite x are passed over.
    const PointStore::Positions span = reference->Points().FiniteX();
    return reference->Points().X(last ? span.last - 1 : span.first);
}

QRect ChartReadout::Box() const {
    const auto reading = Current();
    if (!reading) {
        return {};
    }
    return BoxFor(*reading, RowsOf(*reading));
}

QStringList ChartReadout::Rows() const {
    QStringList rows;
    if (const auto reading = Current()) {
        for (const Row& row : RowsOf(*reading)) {
            rows.append(row.label + row.value);
        }
    }
    return rows;
}

// Whether a reading was shown must be asked before the members change: otherwise a move that hides
// the readout would leave the old picture standing. The other setters keep the same order.
void ChartReadout::SetPointer(QPointF position) {
    const bool wasShown = Current().has_value();
    m_pointer = position;
    m_sample.reset();
    Redraw(wasShown);
}

// The sample is left alone, so a readout placed by the keys survives the pointer leaving.
void ChartReadout::ClearPointer() {
    const bool wasShown = Current().has_value();
    m_pointer.reset();
    Redraw(wasShown);
}

// The pointer is kept but overruled until SetPointer() or Clear() drops the sample.
void ChartReadout::SetSample(double x) {
    const bool wasShown = Current().has_value();
    m_sample = x;
    Redraw(wasShown);
}

void ChartReadout::Clear() {
    const bool wasShown = Current().has_value();
    m_pointer.reset();
    m_sample.reset();
    Redraw(wasShown);
}

// Passing false means that nothing is replotted or signalled when there is no reading now.
void ChartReadout::Refresh() {
    Redraw(false);
}

void ChartReadout::applyDefaultAntialiasingHint(QCPPainter* painter) const {
    painter->setAntialiasing(false);
}

void ChartReadout::draw(QCPPainter* painter) {
    const auto reading = Current();
    if (!reading) {
        return;
    }
    const QRect area = m_chart.PlotArea();
    const int lineX = qRound(m_chart.xAxis->coordToPixel(reading->x));
    painter->save();
    painter->setClipRect(area);
    painter->setAntialiasing(false);
    painter->setPen(QPen(ToQColor(m_chart.Legend()->Font()->Color(), m_chart.palette()), 1));
    // The qualified call reaches QPainter's integer overload, which QCPPainter's own drawLine
    // hides.
    painter->QPainter::drawLine(QLine(lineX, area.top(), lineX, area.bottom()));
    DrawDots(*painter, *reading);
    const std::vector<Row> rows = RowsOf(*reading);
    DrawBox(*painter, rows, BoxFor(*reading, rows));
    painter->restore();
}

// The first shown series supplies the x values that the pointer snaps to and the keys step
// through; if it stops being active, the next one shown takes over.
const TLineSeries* ChartReadout::ReferenceSeries() const {
    for (int i = 0; i < m_chart.SeriesCount(); ++i) {
        if (Shows(*m_chart.Series(i))) {
            return m_chart.Series(i);
        }
    }
    return nullptr;
}

std::vector<ChartReadout::Row> ChartReadout::RowsOf(const Reading& reading) const {
    const QPalette& palette = m_chart.palette();
    const QColor ink = ToQColor(m_chart.Legend()->Font()->Color(), palette);
    std::vector<Row> rows{{QStringLiteral("x = "), Number(reading.x), ink}};
    for (const Value& value : reading.values) {
        rows.push_back({value.series->name() + QStringLiteral(": "), Number(value.y),
                        ToQColor(value.series->SeriesColor(), palette)});
    }
    return rows;
}

QRect ChartReadout::BoxFor(const Reading& reading, const std::vector<Row>& rows) const {
    const int lineX = qRound(m_chart.xAxis->coordToPixel(reading.x));
    const QFontMetrics metrics(Font());
    int textWidth = 0;
    for (const Row& row : rows) {
        // Label and value are measured separately because DrawBox() draws them as two texts, the
        // second starting at the advance of the first.
        textWidth = std::max(textWidth, metrics.horizontalAdvance(row.label) +
                                            metrics.horizontalAdvance(row.value));
    }
    const int rowCount = static_cast<int>(rows.size());
    // Frame lines, padding and text, then the shadow below and to the right.
    const QSize size(2 + 2 * kPadX + textWidth + kShadow,
                     2 + 2 * kPadY + rowCount * metrics.height() + (rowCount - 1) * kRowSpacing +
                         kShadow);
    const QRect inside = m_chart.PlotArea().adjusted(1, 1, -1, -1);
    // Right of the line and below the pointer (or the first dot, for the keys) where it fits,
    // else on the other side; never past the plot area's frame.
    int left = lineX + kGap;
    // QRect::right() is the last pixel inside, hence the + 1. With the inside ending at 400, the
    // line at 300 and a box 120 wide, 306 + 120 passes 401, so the box moves to 174 and ends 6
    // pixels short of the line.
    if (left + size.width() > inside.right() + 1) {
        left = lineX - kGap - size.width();
    }
    double pointerY = m_pointer ? m_pointer->y() : inside.center().y();
    if (m_sample) {
        // The first value belongs to the reference series. A dot above or below the view is
        // clamped to its edge, and a value with no finite pixel puts the box at mid-height.
        const double dot = m_chart.yAxis->coordToPixel(reading.values.front().y);
        pointerY = std::isfinite(dot) ? std::clamp<double>(dot, inside.top(), inside.bottom())
                                      : inside.center().y();
    }
    int top = qRound(pointerY) + kGap;
    if (top + size.height() > inside.bottom() + 1) {
        top = qRound(pointerY) - kGap - size.height();
    }
    // The left and top limits are applied last, so a box larger than the plot area keeps its upper
    // left corner visible and runs over on the other sides.
    left = std::max(std::min(left, inside.right() + 1 - size.width()), inside.left());
    top = std::max(std::min(top, inside.bottom() + 1 - size.height()), inside.top());
    return QRect(QPoint(left, top), size);
}

QFont ChartReadout::Font() const {
    return m_chart.Legend()->Font()->ToQFont();
}

// Each dot sits at its value's own x, not the reading's, so it marks a real sample. A value that
// is not finite gets no dot but keeps its row in the box.
void ChartReadout::DrawDots(QCPPainter& painter, const Reading& reading) const {
    for (const Value& value : reading.values) {
        if (!std::isfinite(value.y)) {
            continue;
        }
        const QColor colour = ToQColor(value.series->SeriesColor(), m_chart.palette());
        const QPoint centre(qRound(m_chart.xAxis->coordToPixel(value.x)),
                            qRound(m_chart.yAxis->coordToPixel(value.y)));
        painter.setPen(QPen(colour, 1));
        painter.setBrush(colour);
        painter.QPainter::drawEllipse(centre, kDotRadius, kDotRadius);
    }
}

void ChartReadout::DrawBox(QCPPainter& painter, const std::vector<Row>& rows,
                           const QRect& box) const {
    // The box includes the shadow's room below and to the right; the frame is what remains.
    const QRect frame = box.adjusted(0, 0, -kShadow, -kShadow);
    LegendBox::DrawShadow(painter, frame);
    painter.fillRect(frame, LegendBox::kFill);
    painter.setPen(QPen(LegendBox::kFrame, 1));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws a rectangle one pixel wider and taller than its size, so it is shrunk
    // to stay on the filled area.
    painter.QPainter::drawRect(frame.adjusted(0, 0, -1, -1));

    const QFont font = Font();
    const QFontMetrics metrics(font);
    painter.setFont(font);
    // Text is placed by its baseline, hence the ascent. This offset and the row step below must
    // agree with the height computed in BoxFor(), or the rows would not fit the frame.
    int baseline = frame.top() + 1 + kPadY + metrics.ascent();
    for (const Row& row : rows) {
        const int x = frame.left() + 1 + kPadX;
        painter.setPen(ToQColor(m_chart.Legend()->Font()->Color(), m_chart.palette()));
        painter.drawText(QPoint(x, baseline), row.label);
        painter.setPen(row.colour);
        painter.drawText(QPoint(x + metrics.horizontalAdvance(row.label), baseline), row.value);
        baseline += metrics.height() + kRowSpacing;
    }
}

void ChartReadout::Redraw(bool wasShown) {
    // A replot is needed if there was something to erase or there is something to draw; a pointer
    // moving where nothing is read costs none. Changed follows the replot and is also emitted when
    // the readout has just disappeared.
    if (wasShown || Current().has_value()) {
        layer()->replot();
        emit Changed();
    }
}

} // namespace toolkit
