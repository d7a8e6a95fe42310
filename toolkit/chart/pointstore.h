#pragma once
// The points of one line series: x, y, a text label and a colour at each position, kept in
// ascending order of x. Qt-free.
//
// Insertion costs O(log n) and never walks the series; memory stays near the two doubles of
// each point while labels are empty and the colours come in long runs.

#include "toolkit/colour.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace chart {

class PointStore {
public:
    // What Summarize() reports of a range of positions.
    struct Summary {
        int minYPos = -1;          // a position holding the smallest finite y, -1 if none
        int maxYPos = -1;          // a position holding the largest finite y, -1 if none
        bool allFinite = true;     // every y in the range is finite
        bool uniformColour = true; // every point in the range has the same colour
    };

    PointStore();
    ~PointStore();
    PointStore(PointStore&&) noexcept;
    PointStore& operator=(PointStore&&) noexcept;
    PointStore(const PointStore&) = delete;
    PointStore& operator=(const PointStore&) = delete;

    // queries:
    int Count() const noexcept;
    bool Empty() const noexcept { return Count() == 0; }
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
    template <typename Before>
    int PartitionPoint(Before before) const;
    // First position with x >= value / with x > value.
    int LowerBound(double value) const;
    int UpperBound(double value) const;

    // Smallest and largest finite y of positions [first, last), with colour and finiteness
    // flags, using per-block summaries: O(block size + log n), not O(last - first).
    Summary Summarize(int first, int last) const;

    // Calls visit(pos, x, y, colour) for each position in [first, last), in order.
    template <typename Visit>
    void ForEach(int first, int last, Visit visit) const;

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
    struct Block;
    // Block-level access for the templates above; defined in pointstore.cpp.
    int BlockCount() const noexcept;
    const Block& BlockAt(int b) const noexcept;
    int BlockStart(int b) const noexcept; // position of the block's first point
    int BlockSize(int b) const noexcept;
    double BlockFirstX(int b) const noexcept;
    const double* BlockXs(int b) const noexcept;
    const double* BlockYs(int b) const noexcept;
    TColor BlockColour(int b, int offset) const noexcept;

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

template <typename Before>
int PointStore::PartitionPoint(Before before) const {
    // Find the last block whose first x is still `before`, then search inside it.
    int lo = 0;
    int hi = BlockCount();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (before(BlockFirstX(mid))) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (lo == 0) {
        return 0;
    }
    const int b = lo - 1;
    const double* xs = BlockXs(b);
    int first = 0;
    int count = BlockSize(b);
    while (count > 0) {
        const int step = count / 2;
        if (before(xs[first + step])) {
            first += step + 1;
            count -= step + 1;
        } else {
            count = step;
        }
    }
    return BlockStart(b) + first;
}

template <typename Visit>
void PointStore::ForEach(int first, int last, Visit visit) const {
    if (first >= last) {
        return;
    }
    int pos = first;
    int b = 0;
    {
        // The last block starting at or before `first`.
        int lo = 0;
        int hi = BlockCount();
        while (hi - lo > 1) {
            const int mid = lo + (hi - lo) / 2;
            if (BlockStart(mid) <= first) {
                lo = mid;
            } else {
                hi = mid;
            }
        }
        b = lo;
    }
    while (pos < last) {
        const int start = BlockStart(b);
        const int size = BlockSize(b);
        const double* xs = BlockXs(b);
        const double* ys = BlockYs(b);
        for (int i = pos - start; i < size && pos < last; ++i, ++pos) {
            visit(pos, xs[i], ys[i], BlockColour(b, i));
        }
        ++b;
    }
}

} // namespace chart
