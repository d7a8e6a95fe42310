#include "toolkit/chart/render/linerenderer.h"

#include "toolkit/base/qtcolour.h"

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

// The key of x on `keyAxis` in the columns of `grid`, negated on a reversed axis so that it
// ascends with x. At a scale of 1 and no offset this is the whole logical pixel column.
double KeyOf(const QCPAxis& keyAxis, const ColumnCache::Grid& grid, double x) {
    const double column = WholePixel(keyAxis.coordToPixel(x) * grid.scale + grid.offset);
    return keyAxis.rangeReversed() ? -column : column;
}

// Clips the segment a-b to `rect`, one side after the other. False when nothing of it lies inside.
// An end beyond a side moves onto it along the line as measured from the other end, which lies
// nearer that side: so an end however far away costs no precision where the segment crosses the
// rectangle, and an upright or level segment keeps its exact column or row.
bool ClipSegment(QPointF& a, QPointF& b, const QRectF& rect) {
    // The point of the line from `from` to `to` where coordinate `axis` equals `side`; `from`
    // lies on the inner side of it, `to` beyond it.
    const auto cross = [](const QPointF& from, const QPointF& to, bool vertical, double side) {
        if (vertical) {
            const double t = (side - from.x()) / (to.x() - from.x());
            return QPointF(side, from.y() + t * (to.y() - from.y()));
        }
        const double t = (side - from.y()) / (to.y() - from.y());
        return QPointF(from.x() + t * (to.x() - from.x()), side);
    };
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
        const bool aOut = outside(a);
        const bool bOut = outside(b);
        if (aOut && bOut) {
            return false;
        }
        if (aOut) {
            a = cross(b, a, side.vertical, side.at);
        } else if (bOut) {
            b = cross(a, b, side.vertical, side.at);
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
    const Session session = Begin(painter);
    if (m_keys.isEmpty()) {
        return; // the plot area has no room
    }
    EmitRange(0, m_points.Count());
    Flush();
}

void LineRenderer::DrawReduced(QPainter& painter) {
    const Session session = Begin(painter);
    if (m_keys.isEmpty()) {
        return;
    }
    const Visible visible = FindVisible();
    const int count = m_points.Count();
    if (Sparse(visible)) {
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
    if (VectorOutput(painter)) {
        DrawReduced(painter); // exact vertices: no kept columns of device pixels
        return;
    }
    const Session session = Begin(painter);
    if (m_keys.isEmpty()) {
        return;
    }
    const Visible visible = FindVisible();
    const ColumnCache::Mapping mapping = ColumnCache::Mapping::Of(m_keyAxis, m_area, m_output.grid);
    m_refilled = !cache.Current(mapping);
    if (m_refilled) {
        cache.Reset(mapping, visible.lowKey, visible.highKey);
    }
    if (visible.first > 0) {
        EmitAt(visible.first - 1);
    }
    if (m_refilled && Sparse(visible)) {
        // Few points per column: reduced columns would draw about as many vertices as the
        // points, so each point is drawn as it is taken into its column.
        FillDrawing(cache, visible);
    } else {
        if (m_refilled) {
            Fill(cache, visible);
        }
        DrawColumns(cache, visible);
    }
    if (visible.last < m_points.Count()) {
        EmitAt(visible.last);
    }
    Flush();
}

void LineRenderer::DrawColumns(const ColumnCache& cache, const Visible& visible) {
    for (int key = visible.lowKey; key <= visible.highKey; ++key) {
        const ColumnCache::Column& column = cache.At(key);
        if (column.count == 0) {
            continue;
        }
        if (!column.plain || !EmitCached(column, ColumnOfKey(key))) {
            EmitKey(key);
        }
    }
}

bool LineRenderer::Note(ColumnCache& cache, const QCPAxis& keyAxis, const QRect& area, double x,
                        double y, TColor colour) {
    if (!cache.Valid()) {
        return true;
    }
    const ColumnCache::Grid grid = cache.ColumnGrid();
    if (!cache.Current(ColumnCache::Mapping::Of(keyAxis, area, grid))) {
        cache.Drop(); // the axes moved since the last drawing: the columns are taken afresh
        return true;
    }
    const double key = KeyOf(keyAxis, grid, x);
    // A point beside the visible columns may become the neighbour a segment leaves the area to.
    return !cache.Covers(key) || cache.Add(static_cast<int>(key), x, y, colour);
}

double LineRenderer::Column(double x) const {
    const double pixel = m_keyAxis.coordToPixel(x);
    return m_output.exact ? pixel : WholePixel(pixel * m_output.grid.scale + m_output.grid.offset);
}

bool LineRenderer::Sparse(const Visible& visible) const {
    return visible.last - visible.first <= kSparse * m_keys.width();
}

inline double LineRenderer::ColumnOfKey(double key) const {
    // Key() negates Column() on a reversed axis, and only there.
    return m_keyReversed ? -key : key;
}

inline double LineRenderer::Key(double x) const {
    // As KeyOf(), through the scale taken for this drawing.
    const double column =
        WholePixel(m_keyAxis.coordToPixel(x) * m_output.grid.scale + m_output.grid.offset);
    return m_keyReversed ? -column : column;
}

int LineRenderer::EndOfKey(double key) const {
    // The smallest x whose key exceeds `key` starts near where the pixel boundary maps back to;
    // a few steps of one unit in the last place make it exact. Keys ascend with x, so the
    // points before it are exactly those of keys up to `key`.
    constexpr int kMaxSteps = 16;
    const bool reversed = m_keyAxis.rangeReversed();
    const ColumnCache::Grid& grid = m_output.grid;
    const double boundary = reversed ? -key - 0.5 : key + 0.5;
    double x = m_keyAxis.pixelToCoord((boundary - grid.offset) / grid.scale);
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
    v.lowKey = reversed ? -m_keys.right() : m_keys.left();
    v.highKey = reversed ? -m_keys.left() : m_keys.right();
    v.first = m_points.PartitionPoint([&](double x) { return Key(x) < v.lowKey; });
    v.last = m_points.PartitionPoint([&](double x) { return Key(x) <= v.highKey; });
    return v;
}

LineRenderer::Vertex LineRenderer::Map(double x, double y) const {
    return MapAt(Column(x), y);
}

inline LineRenderer::Vertex LineRenderer::MapAt(double px, double y) const {
    return Place(px, m_output.exact ? m_valueAxis.coordToPixel(y) : Row(y));
}

inline double LineRenderer::Row(double y) const {
    return WholePixel(m_valueAxis.coordToPixel(y) * m_output.grid.scale + m_output.offsetY);
}

inline LineRenderer::Vertex LineRenderer::Place(double px, double py) const {
    Vertex v;
    v.px = px;
    v.py = py;
    v.drawable = std::isfinite(px) && std::isfinite(py);
    // As QRectF::contains() on the normalised m_reach, without the call.
    v.near = px >= m_reachLeft && px <= m_reachRight && py >= m_reachTop && py <= m_reachBottom;
    return v;
}

QRect LineRenderer::Reach() const {
    if (!m_area.isValid()) {
        return {};
    }
    const double scale = m_output.grid.scale;
    if (scale == 1 && m_output.grid.offset == 0 && m_output.offsetY == 0) {
        return m_area; // logical pixels: a one-pixel pen covers only its own column
    }
    // The output's columns and rows that the area's logical pixels cover, widened by what a
    // pen of the drawn width reaches past a vertex (a logical pixel on a vector output).
    const int margin = m_output.exact ? static_cast<int>(scale) : m_output.penWidth;
    const auto first = [&](double at, double offset) {
        return static_cast<int>(std::floor(at * scale + offset)) - margin;
    };
    const auto last = [&](double at, double offset) {
        return static_cast<int>(std::ceil(at * scale + offset)) - 1 + margin;
    };
    const int left = first(m_area.left(), m_output.grid.offset);
    const int right = last(m_area.left() + m_area.width(), m_output.grid.offset);
    const int top = first(m_area.top(), m_output.offsetY);
    const int bottom = last(m_area.top() + m_area.height(), m_output.offsetY);
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

LineRenderer::Session::~Session() {
    if (m_painter != nullptr) {
        m_painter->setWorldTransform(m_transform);
    }
}

LineRenderer::Session LineRenderer::Begin(QPainter& painter) {
    m_painter = &painter;
    m_keyReversed = m_keyAxis.rangeReversed();
    m_hasPrevious = false;
    m_penSet = false;
    m_penApplied = false;
    m_visited = 0;
    m_refilled = false;
    m_lines.clear();
    m_run.clear();
    m_output = Output{};
    const QTransform device = painter.deviceTransform();
    if (VectorOutput(painter)) {
        m_output.exact = true;
        m_output.grid.scale = kVectorColumns;
    } else {
        // On a raster output at a device pixel ratio, or scaled to one, the line is drawn in
        // device pixels: a uniform scale (and translation) maps logical pixels onto them.
        const double scale = device.m11();
        if (device.type() <= QTransform::TxScale && scale == device.m22() && scale > 0 &&
            std::isfinite(scale) && scale != 1) {
            m_output.grid = ColumnCache::Grid{scale, device.dx()};
            m_output.offsetY = device.dy();
            m_output.devicePixels = true;
            m_output.penWidth = std::max(1, static_cast<int>(std::lround(scale)));
        }
    }
    m_keys = m_area.isEmpty() ? QRect() : Reach();
    const QRectF keys(m_keys);
    m_reach = m_output.exact ? QRectF(m_area).adjusted(-kReach, -kReach, kReach, kReach)
                             : keys.adjusted(-kReach, -kReach, kReach, kReach);
    m_reachLeft = m_reach.left();
    m_reachRight = m_reach.right();
    m_reachTop = m_reach.top();
    m_reachBottom = m_reach.bottom();
    if (m_output.exact) {
        // The columns of the reduction are the keys; the vertices stay in logical pixels.
        m_keys = QRect(m_keys.left(), 0, m_keys.width(), 1);
    }
    if (!m_output.devicePixels) {
        return Session(nullptr, QTransform());
    }
    // The clip set in logical pixels stays where it is; what is drawn from here on is in device
    // pixels, until the session ends.
    const QTransform world = painter.worldTransform();
    painter.setWorldTransform(device.inverted() * world);
    return Session(&painter, world);
}

void LineRenderer::Emit(double x, double y, TColor colour) {
    EmitVertex(Map(x, y), colour);
}

inline void LineRenderer::EmitVertex(const Vertex& v, TColor colour) {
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

bool LineRenderer::EmitCached(const ColumnCache::Column& column, double px) {
    // Cached columns are drawn on raster outputs only. An equal y maps to the same row: the
    // extremes are mapped only where they are not the first or the last point's y.
    const double first = Row(column.firstY);
    if (column.count == 1) {
        if (!std::isfinite(first)) {
            return false; // a y beyond pixel coordinates: no segment reaches it
        }
        EmitVertex(Place(px, first), column.colour);
        return true;
    }
    const double last = Row(column.lastY);
    const auto row = [&](double y) {
        return y == column.firstY ? first : y == column.lastY ? last : Row(y);
    };
    const double low = row(column.minY);
    const double high = row(column.maxY);
    if (!std::isfinite(low) || !std::isfinite(high)) {
        return false; // rows grow or shrink with y: the first and last are finite when these are
    }
    EmitVertex(Place(px, first), column.colour);
    // The segments from the first point to the last cover each pixel from the lowest point to the
    // highest, and no other (a segment covers both its ends, one of no length its one pixel). So
    // do the segments through the extremes in any order, and without an extreme that lies on the
    // pixel of the point before it or of the last point.
    for (const double extreme : {low, high}) {
        if (extreme != m_previous.py && extreme != last) {
            EmitVertex(Place(px, extreme), column.colour);
        }
    }
    EmitVertex(Place(px, last), column.colour);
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

void LineRenderer::FillDrawing(ColumnCache& cache, const Visible& visible) {
    m_points.ForEach(visible.first, visible.last, [&](int, double x, double y, TColor colour) {
        const double key = Key(x);
        cache.Add(static_cast<int>(key), x, y, colour);
        EmitVertex(MapAt(ColumnOfKey(key), y), colour);
    });
}

void LineRenderer::Fill(ColumnCache& cache, const Visible& visible) const {
    const auto add = [&](int, double x, double y, TColor colour) {
        cache.Add(static_cast<int>(Key(x)), x, y, colour);
    };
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

inline void LineRenderer::DrawSegment(const Vertex& from, const Vertex& to, TColor colour) {
    QPointF a(from.px, from.py);
    QPointF b(to.px, to.py);
    if (!from.near || !to.near) {
        if (!from.drawable || !to.drawable || !ClipToReach(a, b)) {
            return;
        }
    }
    UsePenFor(colour);
    if (m_output.exact) {
        AddToRun(a, b);
        return;
    }
    const QLine line(static_cast<int>(a.x()), static_cast<int>(a.y()), static_cast<int>(b.x()),
                     static_cast<int>(b.y()));
    m_lines.push_back(line);
}

bool LineRenderer::ClipToReach(QPointF& a, QPointF& b) const {
    if (!ClipSegment(a, b, m_reach)) {
        return false;
    }
    if (!m_output.exact) {
        a = QPointF(WholePixel(a.x()), WholePixel(a.y()));
        b = QPointF(WholePixel(b.x()), WholePixel(b.y()));
    }
    return true;
}

void LineRenderer::AddToRun(const QPointF& a, const QPointF& b) {
    if (a == b) {
        return; // a repeated vertex: a segment of no length adds nothing to a vector line
    }
    if (m_run.isEmpty() || m_run.constLast() != a) {
        Flush(); // the line was broken (or clipped) before `a`
        m_run.append(a);
    }
    m_run.append(b);
}

inline void LineRenderer::UsePenFor(TColor colour) {
    if (!m_penSet || colour != m_penColour) {
        ChangePen(colour);
    }
}

void LineRenderer::ChangePen(TColor colour) {
    Flush();
    const TColor drawn = colour == clTeeColor ? m_seriesColour : colour;
    m_pen = ToQColor(drawn, m_palette);
    m_penSet = true;
    m_penApplied = false; // set on the painter only when something is drawn through it
    m_penColour = colour;
}

void LineRenderer::ApplyPen() {
    if (m_penApplied) {
        return;
    }
    QPen pen(m_pen, m_output.penWidth, Qt::SolidLine, Qt::SquareCap);
    if (m_output.exact) {
        pen.setJoinStyle(Qt::RoundJoin); // a miter would spike at the curve's sharp turns
    }
    m_painter->setPen(pen);
    m_penApplied = true;
}

void LineRenderer::Flush() {
    // Each line of a batch is drawn on its own, as if by drawLine(): no joins between them.
    if (!m_lines.empty()) {
        ApplyPen();
        m_painter->drawLines(m_lines.data(), static_cast<int>(m_lines.size()));
        m_lines.clear();
    }
    // A run of one colour is one polyline.
    if (m_run.size() >= 2) {
        ApplyPen();
        m_painter->drawPolyline(m_run);
    }
    m_run.clear();
}

} // namespace toolkit
