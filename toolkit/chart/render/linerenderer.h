#pragma once
// toolkit/chart/render/: how a chart is drawn, apart from the widget: this line renderer and the
// column cache it keeps (columncache.h), the legend's box (legendbox.h) and the ticker that
// labels the axes (plainticker.h).
//
// Draws the line of one series from its point store: straight one-pixel segments from each point
// to the next, in list order, each in the colour of the point it ends at, with no segment to or
// from a point whose coordinates are not finite.
//
// On a raster output (screen, image) points are mapped to whole device pixels: at a device pixel
// ratio of 2 a logical pixel holds two columns and two rows of vertices. The line is one logical
// pixel wide, rounded to whole device pixels (at least one). Within one device pixel column every
// segment between two points of that column is vertical, so together they cover the pixels from
// the column's lowest to its highest point; drawing only the column's first, lowest, highest and
// last point (in list order) gives the same pixels. DrawEverySegment() draws all segments;
// DrawCached() draws those four points of each column from a ColumnCache, which
// ColumnCache::Note() keeps current as points arrive, so that a drawing costs O(columns). When the
// cache does not hold for the current mapping of x to columns, DrawCached() first takes the
// columns afresh: each by binary search in the store and its extremes from the store's block
// summaries, or, while the visible points are few for the columns, from the points one by one. A
// column whose points are not all of one colour or not all finite is drawn point by point. Only
// the points in the visible x range and one on each side are read. The segments go to the painter
// in one drawLines() a run of one colour.
//
// On a vector output (a painter on an SVG, PDF, print or picture engine) the vertices keep their
// exact coordinates, repeated vertices are dropped, and each run of segments of one colour is one
// polyline. Points are reduced as above but in columns of 1/kVectorColumns logical pixel, far finer
// than any output resolves, so the line keeps its shape however many points share a pixel; the
// columns are taken for that drawing alone.

#include "toolkit/base/colour.h"
#include "toolkit/chart/render/columncache.h"
#include "toolkit/points/pointstore.h"

#include <QLine>
#include <QPalette>
#include <QPolygonF>
#include <QRect>

#include <vector>

class QCPAxis;
class QPainter;

namespace toolkit {

class LineRenderer {
public:
    // Columns per logical pixel in which a vector output reduces points.
    static constexpr double kVectorColumns = 16;

    // Maps x with `keyAxis` and y with `valueAxis` to device pixels; draws inside `area` only
    // (inclusive pixel rectangle, which the painter must also clip to). Points of colour
    // clTeeColor are drawn in `seriesColour`; system colours resolve against `palette`.
    LineRenderer(const PointStore& points, const QCPAxis& keyAxis, const QCPAxis& valueAxis,
                 const QRect& area, TColor seriesColour, const QPalette& palette);

    // getters:
    // Vertices the last Draw call passed on to be joined by segments.
    int Visited() const { return m_visited; }
    // Whether the last DrawCached() call had to take the columns of its cache afresh.
    bool Refilled() const { return m_refilled; }

    // actions:
    void DrawEverySegment(QPainter& painter);
    void DrawCached(QPainter& painter, ColumnCache& cache);
    // Whether `painter` draws on a vector output.
    static bool VectorOutput(const QPainter& painter);

private:
    template <typename Body> void Draw(QPainter& painter, Body body);
    // Sets up the output for `painter`; whether the drawing is in device pixels.
    bool Begin(QPainter& painter);
    // The columns (as keys) and rows of the output that the area covers, and those around it that
    // a wide pen reaches in from.
    QRect Reach() const;
    double Key(double x) const { return ColumnCache::Key(m_keyAxis, m_grid, x); }
    // The first position whose key exceeds `key`.
    int EndOfKey(double key) const;
    double Row(double y) const;
    QPointF Map(double x, double y) const;
    // Takes every column of keys lowKey..highKey, positions [first, last), into `cache`.
    void Fill(ColumnCache& cache, int lowKey, int highKey, int first, int last) const;
    // The plain column of `key`, reduced; false (and nothing drawn) when one of its four points
    // does not map to finite coordinates, so that the column must be drawn point by point.
    bool EmitColumn(const ColumnCache::Column& column, int key);
    void EmitRange(int first, int last);
    void EmitVertex(const QPointF& v, TColor colour);
    void Segment(QPointF a, QPointF b, TColor colour);
    void Flush();

    const PointStore& m_points;
    const QCPAxis& m_keyAxis;
    const QCPAxis& m_valueAxis;
    QRect m_area; // logical pixels
    TColor m_seriesColour;
    QPalette m_palette;

    // The output, as the drawing began.
    QPainter* m_painter = nullptr;
    bool m_exact = false;     // vector: logical coordinates, not rounded
    bool m_reversed = false;  // the key axis' direction
    ColumnCache::Grid m_grid; // the columns of the reduction
    double m_offsetY = 0;     // raster: the output's vertical translation, device pixels
    int m_penWidth = 1;       // in the coordinates drawn in
    QRect m_keys;   // the columns (as keys) and rows of the output that can show a segment
    QRectF m_reach; // where segment ends are clipped to before conversion to integers

    std::vector<QLine> m_lines; // raster: segments of the current colour, not yet drawn
    QPolygonF m_run;            // vector: the polyline of the current colour, not yet drawn
    TColor m_colour = 0;        // of what m_lines or m_run hold
    QPointF m_previous;
    bool m_hasPrevious = false;
    int m_visited = 0;
    bool m_refilled = false;
};

} // namespace toolkit
