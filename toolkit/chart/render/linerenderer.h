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
// last point (in list order) gives the same pixels. Three ways to draw, all giving identical
// pixels:
//
// - DrawEverySegment() draws all segments.
// - DrawReduced() finds the columns by binary search in the store and their extremes from its
//   block summaries, so its cost follows the width of the plot area rather than the number of
//   points, though each column still costs a summary over its points.
// - DrawCached() draws from a ColumnCache that holds those four points of every column and that
//   Note() keeps current as points arrive, so a drawing costs O(columns); it takes the columns
//   from the store (as DrawReduced() finds them) only when the cache does not hold for the
//   current mapping of x to columns.
//
// A column whose points are not all of one colour or not all finite is drawn point by point, and
// DrawReduced() draws the whole visible range so while it holds only a few points per column
// (some three or fewer: there the reduction would draw about as many vertices as the points);
// DrawCached() then takes the columns in from the points one by one and draws each point as it
// takes it in, its output column that of its column's key. Only the points in the visible x range
// and one on each side are read.
//
// On a raster output the segments go to the painter in one drawLines() a run of one colour.
//
// On a vector output (a painter on an SVG, PDF, print or picture engine) the vertices keep their
// exact coordinates, repeated vertices are dropped, and each run of segments of one colour is one
// polyline. Points are reduced as above but in columns of 1/kVectorColumns logical pixel, far finer
// than any output resolves, so the line keeps its shape however many points share a pixel. Every
// Draw call draws the same on a vector output.

#include "toolkit/base/colour.h"
#include "toolkit/chart/render/columncache.h"
#include "toolkit/points/pointstore.h"

#include <QColor>
#include <QLine>
#include <QPalette>
#include <QPolygonF>
#include <QRect>
#include <QTransform>

#include <optional>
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
    // Points the last Draw call passed on to be joined by segments, whether read from the store
    // or from the cache.
    int Visited() const { return m_visited; }
    // Whether the last DrawCached() call had to take the columns afresh from the store.
    bool Refilled() const { return m_refilled; }

    // actions:
    void DrawEverySegment(QPainter& painter);
    void DrawReduced(QPainter& painter);
    // Draws from `cache`, first taking the columns from the store if the cache does not hold for
    // the current mapping.
    void DrawCached(QPainter& painter, ColumnCache& cache);
    // Takes the point (x, y, colour), just added to the store, into `cache` when the cache holds
    // for the mapping of `keyAxis` onto `area`; drops the cache when it does not. O(1). Returns
    // whether the drawing may differ from the last one for it: false only for a point taken into
    // a column that draws as before (see ColumnCache::Add).
    [[nodiscard]] static bool Note(ColumnCache& cache, const QCPAxis& keyAxis, const QRect& area,
                                   double x, double y, TColor colour);
    // Whether `painter` draws on a vector output.
    static bool VectorOutput(const QPainter& painter);

private:
    struct Vertex {
        double px = 0; // output coordinates (see Output), possibly far outside the area
        double py = 0;
        bool drawable = false; // both coordinates finite
        bool near = false;     // inside m_reach: a segment between two such is drawn unclipped
    };

    // How points are placed on the painter's output.
    struct Output {
        bool exact = false;        // vector: logical coordinates, not rounded
        ColumnCache::Grid grid;    // the columns of the reduction
        double offsetY = 0;        // raster: the output's vertical translation, device pixels
        bool devicePixels = false; // raster: drawn with the painter set to device pixels
        int penWidth = 1;          // in the coordinates drawn in
    };

    // The visible columns by key, and the positions of the points in them.
    struct Visible {
        int lowKey = 0;
        int highKey = 0;
        int first = 0; // the first position whose key is lowKey or more
        int last = 0;  // the first position whose key exceeds highKey
    };

    double Column(double x) const;
    // Column(x) or its negation: ascends with x, also on a reversed axis.
    double Key(double x) const;
    // The Column() of the x whose Key() is `key`, on a raster output.
    double ColumnOfKey(double key) const;
    // The first position whose key exceeds `key`.
    int EndOfKey(double key) const;
    Visible FindVisible() const;
    // Whether the visible points are few for the columns: some three a column or fewer.
    bool Sparse(const Visible& visible) const;
    Vertex Map(double x, double y) const;
    // The vertex of y in output column `px` (as Column() gives it).
    Vertex MapAt(double px, double y) const;
    // The whole output row of y on a raster output.
    double Row(double y) const;
    // The vertex at output coordinates (px, py).
    Vertex Place(double px, double py) const;
    // The columns and rows of the output that the area covers, and those a few pixels around it
    // that a wide pen reaches in from.
    QRect Reach() const;
    // Puts the painter's world transform back as Begin() found it when a drawing ends, also by
    // an exception.
    class Session {
    public:
        Session(QPainter* painter, const QTransform& transform)
            : m_painter(painter)
            , m_transform(transform) {}
        ~Session();
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;

    private:
        QPainter* m_painter;
        QTransform m_transform;
    };
    [[nodiscard]] Session Begin(QPainter& painter);
    void Emit(double x, double y, TColor colour);
    void EmitVertex(const Vertex& v, TColor colour);
    void EmitAt(int pos);
    void EmitRange(int first, int last);
    // The points of positions [first, last), all of one column, reduced where they can be.
    void EmitColumn(int first, int last);
    // The points of the column of `key`, read from the store one by one.
    void EmitKey(int key);
    // The points of a plain cached column, in output column `px`, reduced; false (and nothing
    // drawn) when an extreme lies beyond pixel coordinates, so that the column must be drawn
    // point by point.
    bool EmitCached(const ColumnCache::Column& column, double px);
    bool ExtremesDrawable(const PointStore::Summary& summary) const;
    // Takes every visible column into `cache`, just reset to the visible keys, from the store.
    void Fill(ColumnCache& cache, const Visible& visible) const;
    // The same one point at a time, drawing each as it comes: for Sparse(visible).
    void FillDrawing(ColumnCache& cache, const Visible& visible);
    // Draws the visible columns from `cache`.
    void DrawColumns(const ColumnCache& cache, const Visible& visible);
    // The column of positions [first, last), all of one key.
    ColumnCache::Column Summarize(int first, int last) const;
    void DrawSegment(const Vertex& from, const Vertex& to, TColor colour);
    // Clips the segment a-b, an end of which lies outside m_reach, to it (and rounds the ends to
    // whole pixels on a raster output); false when nothing of it is left.
    bool ClipToReach(QPointF& a, QPointF& b) const;
    void AddToRun(const QPointF& a, const QPointF& b);
    void UsePenFor(TColor colour);
    void ChangePen(TColor colour);
    // Sets the painter's pen to the current colour, unless it is set already.
    void ApplyPen();
    void Flush();

    const PointStore& m_points;
    const QCPAxis& m_keyAxis;
    const QCPAxis& m_valueAxis;
    QRect m_area; // logical pixels
    TColor m_seriesColour;
    QPalette m_palette;

    QPainter* m_painter = nullptr;
    bool m_keyReversed = false; // the key axis' range, as the drawing began
    Output m_output;
    QRect m_keys;           // the columns (as keys) and rows of the output that can show a segment
    QRectF m_reach;         // where segment ends are clipped to before conversion to integers
    double m_reachLeft = 0; // its edges
    double m_reachRight = 0;
    double m_reachTop = 0;
    double m_reachBottom = 0;
    std::vector<QLine> m_lines; // raster: segments of the current pen colour, not yet drawn
    QPolygonF m_run;            // vector: the polyline of the current pen colour, not yet drawn
    Vertex m_previous;
    bool m_hasPrevious = false;
    bool m_penSet = false;     // m_penColour and m_pen are current
    bool m_penApplied = false; // the painter holds m_pen
    TColor m_penColour = 0;
    QColor m_pen;
    int m_visited = 0;
    bool m_refilled = false;
};

} // namespace toolkit
