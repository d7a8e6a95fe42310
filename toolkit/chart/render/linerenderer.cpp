#include "toolkit/chart/render/linerenderer.h"

#include "toolkit/base/qtcolour.h"

#include <qcustomplot.h>

#include <QScopeGuard>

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

// Up to this many visible points per column on average, the columns are taken from the points one
// by one: finding each column would cost more than reading its few points.
constexpr int kSparse = 3;

// Up to this many points in a column are taken in one by one rather than summarised.
constexpr int kFew = 4;

double WholePixel(double coordinate) {
    return std::floor(coordinate + 0.5);
}

bool Finite(const QPointF& p) {
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Clips the segment a-b to `rect`, one side after the other. False when nothing of it lies inside.
// An end beyond a side moves onto it along the line as measured from the other end, which lies
// nearer that side: so an end however far away costs no precision where the segment crosses the
// rectangle, and an upright or level segment keeps its exact column or row.
bool ClipSegment(QPointF& a, QPointF& b, const QRectF& rect) {
    struct Side {
        bool vertical; // a side at a fixed x
        double at;
        bool below; // the outside is below `at`
    };
    const std::array<Side, 4> sides = {
        Side{true, rect.left(), true}, Side{true, rect.right(), false},
        Side{false, rect.top(), true}, Side{false, rect.bottom(), false}};
    for (const Side& side : sides) {
        const auto outside = [&](const QPointF& p) {
            const double v = side.vertical ? p.x() : p.y();
            return side.below ? v < side.at : v > side.at;
        };
        // The point of the line from `from` (inside) to `to` (beyond) where it meets the side.
        const auto cross = [&](const QPointF& from, const QPointF& to) {
            if (side.vertical) {
                const double t = (side.at - from.x()) / (to.x() - from.x());
                return QPointF(side.at, from.y() + t * (to.y() - from.y()));
            }
            const double t = (side.at - from.y()) / (to.y() - from.y());
            return QPointF(from.x() + t * (to.x() - from.x()), side.at);
        };
        const bool aOut = outside(a);
        const bool bOut = outside(b);
        if (aOut && bOut) {
            return false;
        }
        if (aOut) {
            a = cross(b, a);
        } else if (bOut) {
            b = cross(a, b);
        }
    }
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
    , m_seriesColour(seriesColour)
    , m_palette(palette) {}

bool LineRenderer::VectorOutput(const QPainter& painter) {
    const QPaintEngine* engine = painter.paintEngine();
    if (engine == nullptr) {
        return false;
    }
    switch (engine->type()) {
    case QPaintEngine::SVG:
    case QPaintEngine::Pdf:
    case QPaintEngine::Picture:
    case QPaintEngine::MacPrinter:
        return true;
    default:
        return false;
    }
}

void LineRenderer::DrawEverySegment(QPainter& painter) {
    Draw(painter, [this] { EmitRange(0, m_points.Count()); });
}

void LineRenderer::DrawCached(QPainter& painter, ColumnCache& cache) {
    Draw(painter, [&] {
        const int lowKey = m_reversed ? -m_keys.right() : m_keys.left();
        const int highKey = m_reversed ? -m_keys.left() : m_keys.right();
        const int first = EndOfKey(lowKey - 1.0);
        const int last = EndOfKey(highKey);
        ColumnCache scratch; // exact vertices: no kept columns of device pixels
        ColumnCache& columns = m_exact ? scratch : cache;
        const auto mapping = ColumnCache::Mapping::Of(m_keyAxis, m_area, m_grid);
        if (!columns.Current(mapping)) {
            columns.Reset(mapping, lowKey, highKey);
            Fill(columns, lowKey, highKey, first, last);
            m_refilled = !m_exact;
        }
        if (first > 0) {
            EmitRange(first - 1, first); // the segment coming in from the left
        }
        for (int key = lowKey; key <= highKey; ++key) {
            const ColumnCache::Column& column = columns.At(key);
            if (column.count > 0 && !(column.plain && EmitColumn(column, key))) {
                EmitRange(EndOfKey(key - 1.0), EndOfKey(key));
            }
        }
        if (last < m_points.Count()) {
            EmitRange(last, last + 1); // the segment going out to the right
        }
    });
}

template <typename Body> void LineRenderer::Draw(QPainter& painter, Body body) {
    const QTransform world = painter.worldTransform();
    const bool devicePixels = Begin(painter);
    // What is drawn is in device pixels; the clip set in logical pixels stays where it is.
    const auto restore = qScopeGuard([&] {
        if (devicePixels) {
            painter.setWorldTransform(world);
        }
    });
    if (devicePixels) {
        painter.setWorldTransform(painter.deviceTransform().inverted() * world);
    }
    if (!m_keys.isEmpty()) { // else the plot area has no room
        body();
        Flush();
    }
}

bool LineRenderer::Begin(QPainter& painter) {
    m_painter = &painter;
    m_exact = VectorOutput(painter);
    m_reversed = m_keyAxis.rangeReversed();
    m_grid = ColumnCache::Grid{m_exact ? kVectorColumns : 1, 0};
    m_offsetY = 0;
    m_penWidth = 1;
    m_hasPrevious = false;
    m_visited = 0;
    m_refilled = false;
    // On a raster output at a device pixel ratio, or scaled to one, the line is drawn in device
    // pixels: a uniform scale (and translation) maps logical pixels onto them.
    const QTransform device = painter.deviceTransform();
    const double scale = device.m11();
    const bool devicePixels = !m_exact && device.type() <= QTransform::TxScale &&
                              scale == device.m22() && scale > 0 && std::isfinite(scale) &&
                              scale != 1;
    if (devicePixels) {
        m_grid = ColumnCache::Grid{scale, device.dx()};
        m_offsetY = device.dy();
        m_penWidth = std::max(1, static_cast<int>(std::lround(scale)));
    }
    m_keys = m_area.isEmpty() ? QRect() : Reach();
    m_reach = QRectF(m_exact ? m_area : m_keys).adjusted(-kReach, -kReach, kReach, kReach);
    return devicePixels;
}

QRect LineRenderer::Reach() const {
    const double scale = m_grid.scale;
    if (scale == 1 && m_grid.offset == 0 && m_offsetY == 0) {
        return m_area; // logical pixels: a one-pixel pen covers only its own column
    }
    // The output's columns and rows that the area's logical pixels cover, widened by what a
    // pen of the drawn width reaches past a vertex (a logical pixel on a vector output).
    const int margin = m_exact ? static_cast<int>(scale) : m_penWidth;
    const auto first = [&](double at, double offset) {
        return static_cast<int>(std::floor(at * scale + offset)) - margin;
    };
    const auto last = [&](double at, double offset) {
        return static_cast<int>(std::ceil(at * scale + offset)) - 1 + margin;
    };
    return QRect(QPoint(first(m_area.left(), m_grid.offset), first(m_area.top(), m_offsetY)),
                 QPoint(last(m_area.left() + m_area.width(), m_grid.offset),
                        last(m_area.top() + m_area.height(), m_offsetY)));
}

int LineRenderer::EndOfKey(double key) const {
    // The smallest x whose key exceeds `key` lies within a few units in the last place of where
    // the column's edge maps back to: stepping to it costs less than a search of the store by key.
    // Keys ascend with x, so the points before it are exactly those of keys up to `key`.
    const double inf = std::numeric_limits<double>::infinity();
    const double edge = m_reversed ? -key - 0.5 : key + 0.5;
    double x = m_keyAxis.pixelToCoord((edge - m_grid.offset) / m_grid.scale);
    for (int step = 0; step < 16 && std::isfinite(x); ++step) {
        const bool beyond = Key(x) > key;
        const double below = std::nextafter(x, -inf);
        if (beyond && Key(below) <= key) {
            return m_points.LowerBound(x);
        }
        x = beyond ? below : std::nextafter(x, inf);
    }
    return m_points.PartitionPoint([&](double v) { return Key(v) <= key; });
}

inline double LineRenderer::Row(double y) const {
    return WholePixel(m_valueAxis.coordToPixel(y) * m_grid.scale + m_offsetY);
}

inline QPointF LineRenderer::Map(double x, double y) const {
    if (m_exact) {
        return {m_keyAxis.coordToPixel(x), m_valueAxis.coordToPixel(y)};
    }
    const double key = Key(x);
    return {m_reversed ? -key : key, Row(y)};
}

void LineRenderer::Fill(ColumnCache& cache, int lowKey, int highKey, int first, int last) const {
    const auto add = [&](int, double x, double y, TColor colour) {
        static_cast<void>(cache.Add(static_cast<int>(Key(x)), x, y, colour));
    };
    if (last - first <= kSparse * (highKey - lowKey + 1)) {
        m_points.ForEach(first, last, add);
        return;
    }
    ColumnCache::Column column;
    const auto take = [&](int pos) {
        ColumnCache::Point p;
        m_points.ForEach(pos, pos + 1, [&](int, double x, double y, TColor colour) {
            p = {x, y};
            column.colour = colour;
        });
        return p;
    };
    for (int pos = first; pos < last;) {
        const double key = Key(m_points.X(pos));
        const int end = EndOfKey(key);
        if (end - pos <= kFew) {
            m_points.ForEach(pos, end, add);
        } else {
            const PointStore::Summary summary = m_points.Summarize(pos, end);
            column.count = end - pos;
            column.plain = summary.uniformColour && summary.allFinite;
            if (column.plain) {
                column.low = take(summary.minYPos);
                column.high = take(summary.maxYPos);
                column.last = take(end - 1);
                column.first = take(pos);
            }
            cache.At(static_cast<int>(key)) = column;
        }
        pos = end;
    }
}

bool LineRenderer::EmitColumn(const ColumnCache::Column& column, int key) {
    const bool lowFirst = column.low.x <= column.high.x;
    const std::array<const ColumnCache::Point*, 4> points = {
        &column.first, lowFirst ? &column.low : &column.high, lowFirst ? &column.high : &column.low,
        &column.last};
    // A lone point is one vertex. On a raster output the points share the column of the key, and
    // a point of the y of the one before it shares its row.
    const int count = column.count == 1 ? 1 : 4;
    std::array<QPointF, 4> v;
    for (int i = 0; i < count; ++i) {
        const ColumnCache::Point& p = *points[i];
        if (i > 0 && p.y == points[i - 1]->y && (!m_exact || p.x == points[i - 1]->x)) {
            v[i] = v[i - 1];
            continue;
        }
        v[i] = m_exact ? Map(p.x, p.y) : QPointF(m_reversed ? -key : key, Row(p.y));
        if (!Finite(v[i])) {
            return false; // a y beyond pixel coordinates: no segment reaches it
        }
    }
    // The segments from the first point to the last cover each pixel from the lowest point to the
    // highest, and no other (a segment covers both its ends, one of no length its one pixel). So
    // do the segments through the extremes, and without an extreme that lies on the vertex before
    // it or on the last one.
    EmitVertex(v[0], column.colour);
    for (int i = 1; i + 1 < count; ++i) {
        const auto differs = [&](const QPointF& other) {
            return v[i].x() != other.x() || v[i].y() != other.y();
        };
        if (differs(m_previous) && differs(v[3])) {
            EmitVertex(v[i], column.colour);
        }
    }
    if (count > 1) {
        EmitVertex(v[3], column.colour);
    }
    return true;
}

void LineRenderer::EmitRange(int first, int last) {
    m_points.ForEach(first, last, [this](int, double x, double y, TColor colour) {
        EmitVertex(Map(x, y), colour);
    });
}

inline void LineRenderer::EmitVertex(const QPointF& v, TColor colour) {
    ++m_visited;
    if (m_hasPrevious) {
        Segment(m_previous, v, colour);
    }
    m_previous = v;
    m_hasPrevious = true;
}

inline void LineRenderer::Segment(QPointF a, QPointF b, TColor colour) {
    const auto near = [this](const QPointF& p) { // so near that it is drawn unclipped
        return p.x() >= m_reach.left() && p.x() <= m_reach.right() && p.y() >= m_reach.top() &&
               p.y() <= m_reach.bottom();
    };
    if (!near(a) || !near(b)) {
        if (!Finite(a) || !Finite(b) || !ClipSegment(a, b, m_reach)) {
            return;
        }
        if (!m_exact) { // back on whole pixels
            a = QPointF(WholePixel(a.x()), WholePixel(a.y()));
            b = QPointF(WholePixel(b.x()), WholePixel(b.y()));
        }
    }
    if (colour != m_colour) {
        Flush();
        m_colour = colour;
    }
    if (!m_exact) {
        m_lines.emplace_back(static_cast<int>(a.x()), static_cast<int>(a.y()),
                             static_cast<int>(b.x()), static_cast<int>(b.y()));
    } else if (a != b) { // a segment of no length adds nothing to a vector line
        if (m_run.isEmpty() || m_run.constLast() != a) {
            Flush(); // the line was broken (or clipped) before `a`
            m_run.append(a);
        }
        m_run.append(b);
    }
}

void LineRenderer::Flush() {
    if (!m_lines.empty() || m_run.size() >= 2) {
        const QColor colour =
            ToQColor(m_colour == clTeeColor ? m_seriesColour : m_colour, m_palette);
        // A miter would spike at the curve's sharp turns.
        m_painter->setPen(QPen(colour, m_penWidth, Qt::SolidLine, Qt::SquareCap,
                               m_exact ? Qt::RoundJoin : Qt::BevelJoin));
        // Each line of a batch is drawn on its own, as if by drawLine(): no joins between them.
        if (!m_lines.empty()) {
            m_painter->drawLines(m_lines.data(), static_cast<int>(m_lines.size()));
        }
        if (m_run.size() >= 2) {
            m_painter->drawPolyline(m_run); // a run of one colour is one polyline
        }
    }
    m_lines.clear();
    m_run.clear();
}

} // namespace toolkit
