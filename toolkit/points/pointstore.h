#pragma once
// toolkit/points/: the point store of a line series, a library of its own that links no Qt. In
// layers from the bottom: pages of points (page.h), groups of pages with their summaries
// (group.h), the index over the groups (groupindex.h) and the public class here; the fault hooks
// of the tests' variant (faultinjection.h).
//
// The points of one line series: x, y, a text label and a colour at each position, kept in
// ascending order of x. Qt-free.
//
// Insertion costs O(log n) and never walks the series; memory stays near the two doubles of
// each point while labels are empty and the colours come in long runs.

#include "toolkit/base/colour.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace toolkit {

class PointStore {
public:
    // What Summarize() reports of a range of positions.
    struct Summary {
        int minYPos = -1;          // a position holding the smallest finite y, -1 if none
        int maxYPos = -1;          // a position holding the largest finite y, -1 if none
        bool allFinite = true;     // every y in the range is finite
        bool uniformColour = true; // every point in the range has the same colour
    };
    // Positions [first, last); empty when first >= last.
    struct Positions {
        int first = 0;
        int last = 0;
        bool Empty() const noexcept { return first >= last; }
    };

    PointStore();
    ~PointStore();
    // A moved-from store is empty and usable.
    PointStore(PointStore&&) noexcept;
    PointStore& operator=(PointStore&&) noexcept;
    PointStore(const PointStore&) = delete;
    PointStore& operator=(const PointStore&) = delete;

    // queries:
    int Count() const noexcept;
    bool Empty() const noexcept { return Count() == 0; }
    // The point at `pos`, 0 <= pos < Count() (else std::out_of_range), in O(log n). A label's
    // text stays where it is for as long as the store lives.
    double X(int pos) const;
    double Y(int pos) const;
    std::string_view Label(int pos) const;
    TColor Colour(int pos) const;

    // Smallest and largest x and finite y over all points, in O(1). Precondition: not empty
    // (for y: at least one finite y, see HasFiniteY()).
    double MinX() const noexcept;
    double MaxX() const noexcept;
    bool HasFiniteY() const noexcept;
    double MinY() const noexcept;
    double MaxY() const noexcept;

    // The first position in [0, Count()] whose x makes `before(x)` false, where `before` is
    // true for a prefix of the positions and false for the rest (a partition of ascending x).
    // O(log n) calls of `before`.
    template <typename Before> int PartitionPoint(Before before) const;
    // First position with x >= value / with x > value.
    int LowerBound(double value) const;
    int UpperBound(double value) const;
    // The positions of the points whose x is finite, in O(log n): NaN x is never stored, so the
    // points at -inf and +inf sit at the two ends. Empty when there is none.
    Positions FiniteX() const;

    // Smallest and largest finite y of positions [first, last), with colour and finiteness
    // flags, from summaries of the store's pages (256 points) and page groups (up to 6144):
    // it reads the points of at most two part-covered pages and the few points of each page
    // that its summary does not yet cover, in the at most two part-covered groups, and O(log n)
    // summaries for the groups between. Not O(last - first).
    // Ranges here and in ForEach: first >= last is empty; otherwise 0 <= first and
    // last <= Count(), else std::out_of_range.
    Summary Summarize(int first, int last) const;

    // Calls visit(pos, x, y, colour) for each position in [first, last), in order.
    template <typename Visit> void ForEach(int first, int last, Visit visit) const;

    // actions:
    // Inserts the point so that x stays ascending: after the last point if x is not below it,
    // otherwise directly after the last point whose x is less than or equal to x, or first when
    // every x is greater. Returns its position. NaN x is refused (std::invalid_argument); a
    // store already holding the largest count an int can name refuses more
    // (std::length_error). On any exception, std::bad_alloc included, the store is unchanged.
    int Add(double x, double y, std::string_view label, TColor colour);

    // Bytes of memory the store holds, for measuring its cost per point.
    std::size_t MemoryBytes() const noexcept;

private:
    // What the templates above need, defined in pointstore.cpp.
    // A stretch of positions stored contiguously as (x, y) pairs, all of one colour.
    struct Span {
        const double* xy;
        int count;
        TColor colour;
    };
    using XPredicate = bool (*)(const void* predicate, double x);

    void CheckRange(int first, int last) const; // throws std::out_of_range
    int PartitionPointOf(XPredicate call, const void* predicate) const;
    // The span starting at `pos`, at most `limit` long. 0 <= pos < Count(), limit > 0.
    Span SpanAt(int pos, int limit) const noexcept;

    struct Impl;
    std::unique_ptr<Impl> m_impl; // null while the store has never held a point
};

template <typename Before> int PointStore::PartitionPoint(Before before) const {
    return PartitionPointOf(
        [](const void* predicate, double x) {
            return static_cast<bool>((*static_cast<const Before*>(predicate))(x));
        },
        &before);
}

template <typename Visit> void PointStore::ForEach(int first, int last, Visit visit) const {
    CheckRange(first, last);
    for (int pos = first; pos < last;) {
        const Span span = SpanAt(pos, last - pos);
        for (int i = 0; i < span.count; ++i, ++pos) {
            visit(pos, span.xy[2 * i], span.xy[2 * i + 1], span.colour);
        }
    }
}

} // namespace toolkit
