#pragma once
// Draws the line of one series from its point store: straight one-pixel segments from each point
// to the next, in list order, each in the colour of the point it ends at, with no segment to or
// from a point whose coordinates are not finite.
//
// Points are mapped to whole device pixels. Within one pixel column every segment between two
// points of that column is vertical, so together they cover the pixels from the column's lowest
// to its highest point; drawing only the column's first, lowest, highest and last point (in list
// order) gives the same pixels. DrawReduced() does that, finding the columns by binary search in
// the store and their extremes from its block summaries, so its cost follows the width of the
// plot area, not the number of points. A column whose points are not all of one colour or not all
// finite is drawn point by point, and so is the whole visible range while it holds only a few
// points per column. It reads only the points in the visible x range and one on each side.
// DrawEverySegment() draws all segments; both give identical pixels.

#include "toolkit/chart/pointstore.h"
#include "toolkit/colour.h"

#include <QColor>
#include <QLine>
#include <QPalette>
#include <QRect>

#include <vector>

class QCPAxis;
class QPainter;

namespace toolkit {

class LineRenderer {
public:
    // Maps x with `keyAxis` and y with `valueAxis` to device pixels; draws inside `area` only
    // (inclusive pixel rectangle, which the painter must also clip to). Points of colour
    // clTeeColor are drawn in `seriesColour`; system colours resolve against `palette`.
    LineRenderer(const chart::PointStore& points, const QCPAxis& keyAxis, const QCPAxis& valueAxis,
                 const QRect& area, TColor seriesColour, const QPalette& palette);

    // getters:
    // Points read by the last Draw call.
    int Visited() const { return m_visited; }

    // actions:
    void DrawEverySegment(QPainter& painter);
    void DrawReduced(QPainter& painter);

private:
    struct Vertex {
        double px = 0; // whole pixels, possibly far outside the area
        double py = 0;
        bool drawable = false; // both coordinates finite
    };

    double Column(double x) const;
    // Column(x) or its negation: ascends with x, also on a reversed axis.
    double Key(double x) const;
    // The first position whose key exceeds `key`.
    int EndOfKey(double key) const;
    Vertex Map(double x, double y) const;
    void Begin(QPainter& painter);
    void Emit(double x, double y, TColor colour);
    void EmitAt(int pos);
    void EmitColumn(int first, int last);
    void DrawSegment(const Vertex& from, const Vertex& to, TColor colour);
    void UsePenFor(TColor colour);
    void Flush();

    const chart::PointStore& m_points;
    const QCPAxis& m_keyAxis;
    const QCPAxis& m_valueAxis;
    QRect m_area;
    QRectF m_reach; // where segment ends are clipped to before conversion to integers
    TColor m_seriesColour;
    QPalette m_palette;

    QPainter* m_painter = nullptr;
    std::vector<QLine> m_lines; // segments of the current pen colour, not yet drawn
    Vertex m_previous;
    bool m_hasPrevious = false;
    bool m_penSet = false;
    TColor m_penColour = 0;
    int m_visited = 0;
};

} // namespace toolkit
