#pragma once
// What a reduced drawing of a line series needs of each pixel column of the plot area, kept from
// one drawing to the next: the column's first and last point in list order, its lowest and highest
// point, and whether those four points draw it at all (all y finite, one colour).
//
// The columns hold only while the mapping from x to pixel columns stays as it was when they were
// taken: same key axis, range, direction and scale, same axis rect and plot area, and the same
// grid of columns on the output (device pixels: at a device pixel ratio of 2 a logical pixel holds
// two columns). Under an unchanged mapping a point added to the series is taken in by Note() in
// O(1), so a drawing costs O(columns) however many points the series holds; any change of the
// mapping drops the columns, and the renderer takes them afresh from the point store.

#include "toolkit/base/colour.h"

#include <qcustomplot.h>

#include <QRect>

#include <cmath>
#include <vector>

namespace toolkit {

class ColumnCache {
public:
    // The columns on the output: column k holds the x whose logical pixel coordinate p gives
    // round(p * scale + offset) == k.
    struct Grid {
        double scale = 1;  // columns per logical pixel
        double offset = 0; // the output's translation, in columns
        bool operator==(const Grid& other) const = default;
    };

    // Everything that decides which pixel column a value of x falls in.
    struct Mapping {
        const QCPAxis* keyAxis = nullptr;
        QCPRange range;
        bool reversed = false;
        QCPAxis::ScaleType scale = QCPAxis::stLinear;
        QRect axisRect;
        QRect area; // the plot area the columns span, logical pixels
        Grid grid;

        static Mapping Of(const QCPAxis& keyAxis, const QRect& area, const Grid& grid);
        bool operator==(const Mapping& other) const = default;
    };

    struct Point {
        double x = 0;
        double y = 0;
    };
    // The points of one pixel column. Unless `plain`, only `count` is kept up to date, and the
    // column must be drawn from the point store.
    struct Column {
        int count = 0;
        bool plain = true; // every y finite and every point of the one colour `colour`
        TColor colour = 0;
        Point first; // in list order
        Point low;   // the lowest and highest y
        Point high;
        Point last;
    };

    // The key of x on `keyAxis` in the columns of `grid`: its column, negated on a reversed axis
    // so that keys ascend with x. At a scale of 1 and no offset this is the logical pixel column.
    static double Key(const QCPAxis& keyAxis, const Grid& grid, double x) {
        const double column = std::floor(keyAxis.coordToPixel(x) * grid.scale + grid.offset + 0.5);
        return keyAxis.rangeReversed() ? -column : column;
    }

    // getters:
    // Whether the columns were taken under `mapping` and are complete.
    bool Current(const Mapping& mapping) const { return m_valid && mapping == m_mapping; }
    // The column of `key`, one of those Reset() made, else std::out_of_range.
    const Column& At(int key) const { return m_columns[Index(key)]; }
    Column& At(int key) { return m_columns[Index(key)]; }

    // actions:
    // Empty columns for the keys lowKey..highKey under `mapping`, valid from now on; none at all
    // when highKey is below lowKey (a plot area with no room).
    void Reset(const Mapping& mapping, int lowKey, int highKey);
    // Forgets the columns: Current() is false until the next Reset().
    void Drop();
    // Takes in a point of column `key` placed where the point store places it: after every point
    // whose x is less than or equal to its x. Returns whether the column may now draw otherwise
    // than before: false only when its first, lowest, highest and last point and its colour stay
    // as they were in a plain column of two or more points, so that the column's pixels are the
    // same (an equal twin of a point already there). Precondition: At(key) exists.
    bool Add(int key, double x, double y, TColor colour);
    // Takes the point (x, y, colour), just added to the store, into its column when the columns
    // hold for the mapping of `keyAxis` onto `area`; drops them when they do not. O(1). Returns
    // whether the drawing may differ from the last one: false only where Add() says so.
    [[nodiscard]] bool Note(const QCPAxis& keyAxis, const QRect& area, double x, double y,
                            TColor colour);

private:
    std::size_t Index(int key) const {
        // In 64 bits, where no difference of two ints overflows.
        const long long index = static_cast<long long>(key) - m_lowKey;
        if (index < 0 || index >= static_cast<long long>(m_columns.size())) {
            NoColumn(key);
        }
        return static_cast<std::size_t>(index);
    }
    [[noreturn]] static void NoColumn(int key);

    Mapping m_mapping;
    std::vector<Column> m_columns;
    int m_lowKey = 0;
    bool m_valid = false;
};

} // namespace toolkit
