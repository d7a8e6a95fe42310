#include "toolkit/chart/render/linerenderer.h"

#include "toolkit/base/qtcolour.h"
#include "toolkit/chart/tlineseries.h"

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

// Up to this many points in a column are read one by one rather than summarised.
constexpr int kFew = 4;

double WholePixel(double coordinate) {
    return std::floor(coordinate + 0.5);
}

// The whole pixel column of x on `keyAxis`, negated on a reversed axis so that it ascends with x.
double KeyOf(const QCPAxis& keyAxis, double x) {
    const double column = WholePixel(keyAxis.coordToPixel(x));
    return keyAxis.rangeReversed() ? -column : column;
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

LineRenderer::LineRenderer(const PointStore& points, const QCPAxis& keyAxis,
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
    EmitRange(0, m_points.Count());
    Flush();
}

void LineRenderer::DrawReduced(QPainter& painter) {
    Begin(painter);
    const Visible visible = FindVisible();
    const int count = m_points.Count();
    if (visible.last - visible.first <= kSparse * m_area.width()) {
        // Few points per column: reading them in a row costs less than finding the columns.
        EmitRange(std::max(visible.first - 1, 0), std::min(visible.last + 1, count));
        Flush();
        return;
    }
    if (visible.first > 0) {
        EmitAt(visible.first - 1); // the segment coming in from the left
    }
    for (int pos = visible.first; pos < visible.last;) {
        const int end = EndOfKey(Key(m_points.X(pos)));
        EmitColumn(pos, end);
        pos = end;
    }
    if (visible.last < count) {
        EmitAt(visible.last); // the segment going out to the right
    }
    Flush();
}

void LineRenderer::DrawCached(QPainter& painter, ColumnCache& cache) {
    Begin(painter);
    const Visible visible = FindVisible();
    m_refilled = !cache.Current(ColumnCache::Mapping::Of(m_keyAxis, m_area));
    if (m_refilled) {
        Fill(cache, visible);
    }
    if (visible.first > 0) {
        EmitAt(visible.first - 1);
    }
    for (int key = visible.lowKey; key <= visible.highKey; ++key) {
        const ColumnCache::Column& column = cache.At(key);
        if (column.count == 0) {
            continue;
        }
        if (!column.plain || !EmitCached(column)) {
            EmitKey(key);
        }
    }
    if (visible.last < m_points.Count()) {
        EmitAt(visible.last);
    }
    Flush();
}

void LineRenderer::Note(ColumnCache& cache, const QCPAxis& keyAxis, const QRect& area, double x,
                        double y, TColor colour) {
    if (!cache.Valid()) {
        return;
    }
    if (!cache.Current(ColumnCache::Mapping::Of(keyAxis, area))) {
        cache.Drop(); // the axes moved since the last drawing: the columns are taken afresh
        return;
    }
    const double key = KeyOf(keyAxis, x);
    if (cache.Covers(key)) {
        cache.Add(static_cast<int>(key), x, y, colour);
    }
}

double LineRenderer::Column(double x) const {
    return WholePixel(m_keyAxis.coordToPixel(x));
}

double LineRenderer::Key(double x) const {
    return KeyOf(m_keyAxis, x);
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

LineRenderer::Visible LineRenderer::FindVisible() const {
    Visible v;
    const bool reversed = m_keyAxis.rangeReversed();
    v.lowKey = reversed ? -m_area.right() : m_area.left();
    v.highKey = reversed ? -m_area.left() : m_area.right();
    v.first = m_points.PartitionPoint([&](double x) { return Key(x) < v.lowKey; });
    v.last = m_points.PartitionPoint([&](double x) { return Key(x) <= v.highKey; });
    return v;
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
    m_refilled = false;
}

void LineRenderer::Emit(double x, double y, TColor colour) {
    EmitVertex(Map(x, y), colour);
}

void LineRenderer::EmitVertex(const Vertex& v, TColor colour) {
    ++m_visited;
    if (m_hasPrevious) {
        DrawSegment(m_previous, v, colour);
    }
    m_previous = v;
    m_hasPrevious = true;
}

void LineRenderer::EmitAt(int pos) {
    EmitRange(pos, pos + 1);
}

void LineRenderer::EmitRange(int first, int last) {
    m_points.ForEach(first, last,
                     [this](int, double x, double y, TColor colour) { Emit(x, y, colour); });
}

void LineRenderer::EmitColumn(int first, int last) {
    if (last - first > kFew) {
        const PointStore::Summary summary = m_points.Summarize(first, last);
        if (summary.uniformColour && summary.allFinite && ExtremesDrawable(summary)) {
            std::array<int, kFew> keep = {first, summary.minYPos, summary.maxYPos, last - 1};
            std::sort(keep.begin(), keep.end());
            const auto end = std::unique(keep.begin(), keep.end());
            std::for_each(keep.begin(), end, [this](int pos) { EmitAt(pos); });
            return;
        }
    }
    EmitRange(first, last);
}

bool LineRenderer::EmitCached(const ColumnCache::Column& column) {
    // Every point of the column maps to one pixel column, so any x of it places the extremes.
    const Vertex low = Map(column.firstX, column.minY);
    const Vertex high = Map(column.firstX, column.maxY);
    if (!low.drawable || !high.drawable) {
        return false; // a y beyond pixel coordinates: no segment reaches it
    }
    const Vertex first = Map(column.firstX, column.firstY);
    EmitVertex(first, column.colour);
    if (column.count == 1) {
        return true;
    }
    // The segments from the first point to the last cover each pixel from the lowest point to the
    // highest, and no other (a segment covers both its ends, one of no length its one pixel). So
    // do the segments through the extremes in any order, and without an extreme that lies on the
    // pixel of the point before it or of the last point.
    const Vertex last = Map(column.lastX, column.lastY);
    for (const Vertex& extreme : {low, high}) {
        if (extreme.py != m_previous.py && extreme.py != last.py) {
            EmitVertex(extreme, column.colour);
        }
    }
    EmitVertex(last, column.colour);
    return true;
}

bool LineRenderer::ExtremesDrawable(const PointStore::Summary& summary) const {
    // Pixel rows grow or shrink with y: when the extremes map to finite rows, so does every y.
    const double x = m_points.X(summary.minYPos);
    return Map(x, m_points.Y(summary.minYPos)).drawable &&
           Map(x, m_points.Y(summary.maxYPos)).drawable;
}

void LineRenderer::EmitKey(int key) {
    const int first = m_points.PartitionPoint([&](double x) { return Key(x) < key; });
    EmitRange(first, EndOfKey(key));
}

void LineRenderer::Fill(ColumnCache& cache, const Visible& visible) const {
    cache.Reset(ColumnCache::Mapping::Of(m_keyAxis, m_area), visible.lowKey, visible.highKey);
    const auto add = [&](int, double x, double y, TColor colour) {
        cache.Add(static_cast<int>(Key(x)), x, y, colour);
    };
    if (visible.last - visible.first <= kSparse * m_area.width()) {
        m_points.ForEach(visible.first, visible.last, add);
        return;
    }
    for (int pos = visible.first; pos < visible.last;) {
        const double key = Key(m_points.X(pos));
        const int end = EndOfKey(key);
        if (end - pos <= kFew) {
            m_points.ForEach(pos, end, add);
        } else {
            cache.Set(static_cast<int>(key), Summarize(pos, end));
        }
        pos = end;
    }
}

ColumnCache::Column LineRenderer::Summarize(int first, int last) const {
    const PointStore::Summary summary = m_points.Summarize(first, last);
    ColumnCache::Column column;
    column.count = last - first;
    column.plain = summary.uniformColour && summary.allFinite;
    if (!column.plain) {
        return column;
    }
    m_points.ForEach(first, first + 1, [&](int, double x, double y, TColor colour) {
        column.firstX = x;
        column.firstY = y;
        column.colour = colour;
    });
    m_points.ForEach(last - 1, last, [&](int, double x, double y, TColor) {
        column.lastX = x;
        column.lastY = y;
    });
    column.minY = m_points.Y(summary.minYPos);
    column.maxY = m_points.Y(summary.maxYPos);
    return column;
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
