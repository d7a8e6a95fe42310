#include "toolkit/chart/linerenderer.h"

#include "toolkit/chart/tlineseries.h"
#include "toolkit/qtcolour.h"

#include <qcustomplot.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace toolkit {
namespace {

// Coordinates within this many pixels of the area are drawn as they are; the ends of segments
// reaching further are first clipped to a rectangle this far around the area, so that every
// coordinate handed to the painter fits an int.
constexpr double kReach = 1 << 16;

// Up to this many visible points per pixel column on average, DrawReduced() reads them all.
constexpr int kSparse = 3;

double WholePixel(double coordinate) {
    return std::floor(coordinate + 0.5);
}

// Clips the segment a-b to `rect` (Liang-Barsky). False when nothing of it lies inside.
bool ClipSegment(QPointF& a, QPointF& b, const QRectF& rect) {
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    double t0 = 0.0;
    double t1 = 1.0;
    const std::array<double, 4> p = {-dx, dx, -dy, dy};
    const std::array<double, 4> q = {a.x() - rect.left(), rect.right() - a.x(), a.y() - rect.top(),
                                     rect.bottom() - a.y()};
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) {
                return false;
            }
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        if (t0 > t1) {
            return false;
        }
    }
    const QPointF start = a;
    a = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
    b = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
    return true;
}

} // namespace

LineRenderer::LineRenderer(const chart::PointStore& points, const QCPAxis& keyAxis,
                           const QCPAxis& valueAxis, const QRect& area, TColor seriesColour,
                           const QPalette& palette)
    : m_points(points)
    , m_keyAxis(keyAxis)
    , m_valueAxis(valueAxis)
    , m_area(area)
    , m_reach(QRectF(area).adjusted(-kReach, -kReach, kReach, kReach))
    , m_seriesColour(seriesColour)
    , m_palette(palette) {}

void LineRenderer::DrawEverySegment(QPainter& painter) {
    Begin(painter);
    m_points.ForEach(0, m_points.Count(),
                     [this](int, double x, double y, TColor colour) { Emit(x, y, colour); });
    Flush();
}

void LineRenderer::DrawReduced(QPainter& painter) {
    Begin(painter);
    const int count = m_points.Count();
    const bool reversed = m_keyAxis.rangeReversed();
    const double lowKey = reversed ? -m_area.right() : m_area.left();
    const double highKey = reversed ? -m_area.left() : m_area.right();
    const int first = m_points.PartitionPoint([&](double x) { return Key(x) < lowKey; });
    const int last = m_points.PartitionPoint([&](double x) { return Key(x) <= highKey; });
    if (last - first <= kSparse * m_area.width()) {
        // Few points per column: reading them in a row costs less than finding the columns.
        m_points.ForEach(std::max(first - 1, 0), std::min(last + 1, count),
                         [this](int, double x, double y, TColor colour) { Emit(x, y, colour); });
        Flush();
        return;
    }
    if (first > 0) {
        EmitAt(first - 1); // the segment coming in from the left
    }
    for (int pos = first; pos < last;) {
        const int end = EndOfKey(Key(m_points.X(pos)));
        EmitColumn(pos, end);
        pos = end;
    }
    if (last < count) {
        EmitAt(last); // the segment going out to the right
    }
    Flush();
}

double LineRenderer::Column(double x) const {
    return WholePixel(m_keyAxis.coordToPixel(x));
}

double LineRenderer::Key(double x) const {
    return m_keyAxis.rangeReversed() ? -Column(x) : Column(x);
}

int LineRenderer::EndOfKey(double key) const {
    // The smallest x whose key exceeds `key` starts near where the pixel boundary maps back to;
    // a few steps of one unit in the last place make it exact. Keys ascend with x, so the
    // points before it are exactly those of keys up to `key`.
    constexpr int kMaxSteps = 16;
    const bool reversed = m_keyAxis.rangeReversed();
    double x = m_keyAxis.pixelToCoord(reversed ? -key - 0.5 : key + 0.5);
    const double inf = std::numeric_limits<double>::infinity();
    int steps = 0;
    while (std::isfinite(x) && Key(x) <= key && steps++ < kMaxSteps) {
        x = std::nextafter(x, inf);
    }
    while (std::isfinite(x) && Key(std::nextafter(x, -inf)) > key && steps++ < kMaxSteps) {
        x = std::nextafter(x, -inf);
    }
    if (!std::isfinite(x) || steps >= kMaxSteps || Key(x) <= key) {
        return m_points.PartitionPoint([&](double v) { return Key(v) <= key; });
    }
    return m_points.LowerBound(x);
}

LineRenderer::Vertex LineRenderer::Map(double x, double y) const {
    Vertex v;
    v.px = Column(x);
    v.py = WholePixel(m_valueAxis.coordToPixel(y));
    v.drawable = std::isfinite(v.px) && std::isfinite(v.py);
    return v;
}

void LineRenderer::Begin(QPainter& painter) {
    m_painter = &painter;
    m_hasPrevious = false;
    m_penSet = false;
    m_visited = 0;
}

void LineRenderer::Emit(double x, double y, TColor colour) {
    ++m_visited;
    const Vertex v = Map(x, y);
    if (m_hasPrevious) {
        DrawSegment(m_previous, v, colour);
    }
    m_previous = v;
    m_hasPrevious = true;
}

void LineRenderer::EmitAt(int pos) {
    m_points.ForEach(pos, pos + 1,
                     [this](int, double x, double y, TColor colour) { Emit(x, y, colour); });
}

void LineRenderer::EmitColumn(int first, int last) {
    constexpr int kFew = 4;
    if (last - first > kFew) {
        const chart::PointStore::Summary summary = m_points.Summarize(first, last);
        if (summary.uniformColour && summary.allFinite) {
            std::array<int, kFew> keep = {first, summary.minYPos, summary.maxYPos, last - 1};
            std::sort(keep.begin(), keep.end());
            const auto end = std::unique(keep.begin(), keep.end());
            std::for_each(keep.begin(), end, [this](int pos) { EmitAt(pos); });
            return;
        }
    }
    m_points.ForEach(first, last,
                     [this](int, double x, double y, TColor colour) { Emit(x, y, colour); });
}

void LineRenderer::DrawSegment(const Vertex& from, const Vertex& to, TColor colour) {
    if (!from.drawable || !to.drawable) {
        return;
    }
    QPointF a(from.px, from.py);
    QPointF b(to.px, to.py);
    if (!m_reach.contains(a) || !m_reach.contains(b)) {
        if (!ClipSegment(a, b, m_reach)) {
            return;
        }
        a = QPointF(WholePixel(a.x()), WholePixel(a.y()));
        b = QPointF(WholePixel(b.x()), WholePixel(b.y()));
    }
    UsePenFor(colour);
    m_lines.emplace_back(static_cast<int>(a.x()), static_cast<int>(a.y()), static_cast<int>(b.x()),
                         static_cast<int>(b.y()));
}

void LineRenderer::UsePenFor(TColor colour) {
    if (m_penSet && colour == m_penColour) {
        return;
    }
    Flush();
    const TColor drawn = colour == clTeeColor ? m_seriesColour : colour;
    m_painter->setPen(QPen(ToQColor(drawn, m_palette), 1, Qt::SolidLine, Qt::SquareCap));
    m_penSet = true;
    m_penColour = colour;
}

void LineRenderer::Flush() {
    // Each line of a batch is drawn on its own, as if by drawLine(): no joins between them.
    if (!m_lines.empty()) {
        m_painter->drawLines(m_lines.data(), static_cast<int>(m_lines.size()));
        m_lines.clear();
    }
}

} // namespace toolkit
