#pragma once
// The bottom layer of the point store: pages, each one fixed-size allocation holding a ring of
// (x, y) pairs with the extremes of their y. Inserting into a page shifts at most half of it;
// at its front or end, nothing.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

namespace toolkit::points {

// 256 points make a 4 KiB page (x and y): a ring index fits a byte, inserting shifts at most
// 128 points of one page, and the page's own extremes let Summarize() skip whole pages.
constexpr int kPagePoints = 256;
constexpr int kPageMask = kPagePoints - 1;
static_assert(kPagePoints == 256); // ring indices are bytes that wrap round
// A group's pages but the last are full; with at least 12 of them the last page's unused part
// stays under 1/12 of the group. Up to 24 bounds the pages a point passes on through: an insert
// hands a point on through the full pages after its own, so smaller groups insert faster, and
// their headers and the unused room cost memory (at 8 pages a stored point takes over 17 bytes).
constexpr int kMinPages = 12;
constexpr int kMaxPages = 2 * kMinPages;
// Page, run and label lists grow by this many entries at a time.
constexpr int kListStep = 4;

inline bool IsFinite(double v) {
    return std::isfinite(v);
}

// A page's extremes cover its points but the last `back`, which queries scan. A point handed on
// to the next page leaves from the back: while the back is loose, or the point is no extreme,
// that needs no scan. When an extreme leaves the covered points, the extremes are recomputed
// over all but the last kLooseBack points, so that a page whose largest y sits at its end (a
// rising curve) scans about two points per point it hands on, not a whole page each time.
constexpr int kLooseBack = 96;

struct Page {
    std::unique_ptr<double[]> data; // a ring of kPagePoints (x, y) pairs
    double firstX = 0;              // x of the first point, kept here for searching
    std::uint16_t nonFinite = 0;    // points whose y is NaN or infinite
    std::uint8_t head = 0;          // ring index of the first point
    std::uint8_t back = 0;          // points at the end that the extremes do not cover
    std::uint8_t minOffset = 0;     // smallest and largest finite y of the covered points,
    std::uint8_t maxOffset = 0;     // valid while `covered`
    bool covered = false;

    double* Pair(int i) const noexcept { return data.get() + 2 * ((head + i) & kPageMask); }
    double X(int i) const noexcept { return Pair(i)[0]; }
    double Y(int i) const noexcept { return Pair(i)[1]; }
};

// Offsets of a smallest and a largest finite y, as a scan builds them up.
struct Extremes {
    bool any = false;
    int minOffset = 0;
    int maxOffset = 0;
    // An empty range while nothing is taken, so that no y lies inside it.
    double minY = std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();

    // Those of the covered points of p.
    static Extremes Covered(const Page& p) noexcept {
        return p.covered
                   ? Extremes{true, p.minOffset, p.maxOffset, p.Y(p.minOffset), p.Y(p.maxOffset)}
                   : Extremes{};
    }
    void Store(Page& p) const noexcept {
        p.covered = any;
        p.minOffset = static_cast<std::uint8_t>(minOffset);
        p.maxOffset = static_cast<std::uint8_t>(maxOffset);
    }
    // Takes in offsets [from, to) of the page, walking the ring in its one or two contiguous
    // stretches. A y inside [minY, maxY] changes nothing, and most do: they are passed over
    // with two comparisons (NaN fails both and goes the long way, to be left out there).
    void Take(const Page& p, int from, int to) noexcept {
        while (from < to) {
            const int ring = (p.head + from) & kPageMask;
            const int n = std::min(to - from, kPagePoints - ring);
            const double* pair = p.data.get() + 2 * ring;
            for (int k = 0; k < n; ++k) {
                const double y = pair[2 * k + 1];
                if (!(y >= minY && y <= maxY)) {
                    Take(y, from + k);
                }
            }
            from += n;
        }
    }
    void Take(double y, int offset) noexcept {
        if (!IsFinite(y)) {
            return;
        }
        if (!any) {
            any = true;
            minY = maxY = y;
            minOffset = maxOffset = offset;
        } else if (y < minY) {
            minY = y;
            minOffset = offset;
        } else if (y > maxY) {
            maxY = y;
            maxOffset = offset;
        }
    }
};

// A smallest and a largest finite y of the page's `count` points.
inline Extremes PageExtremes(const Page& p, int count) noexcept {
    Extremes e = Extremes::Covered(p);
    e.Take(p, count - p.back, count);
    return e;
}

// Opens a slot at offset i of a page holding `count` points, 0 < i < count, by moving the
// shorter side one place, in at most three memmoves a side (the ring wraps at most once under
// the moved pairs and once between their old and new places). Out of line, so that
// InsertIntoPage stays small enough to inline into the loop that hands points on.
[[gnu::noinline]] inline void OpenSlot(Page& p, int count, int i) noexcept {
    double* ring = p.data.get();
    if (i < count - i) {
        for (int start = 0; start < i;) { // pairs [0, i) one place towards the front
            const int from = (p.head + start) & kPageMask;
            const int to = (from - 1) & kPageMask;
            const int n = std::min({i - start, kPagePoints - from, kPagePoints - to});
            std::memmove(ring + 2 * to, ring + 2 * from, n * 2 * sizeof(double));
            start += n;
        }
        --p.head;
        return;
    }
    for (int end = count; end > i;) { // pairs [i, count) one place towards the back
        const int from = (p.head + end - 1) & kPageMask; // last pair still to move
        const int to = (from + 1) & kPageMask;
        const int n = std::min({end - i, from + 1, to + 1});
        std::memmove(ring + 2 * (to - n + 1), ring + 2 * (from - n + 1), n * 2 * sizeof(double));
        end -= n;
    }
}

// Inserts at offset i of a page holding count < kPagePoints points.
inline void InsertIntoPage(Page& p, int count, int i, double x, double y) noexcept {
    if (i == 0) {
        --p.head;
    } else if (i < count) {
        OpenSlot(p, count, i);
    }
    double* pair = p.Pair(i);
    pair[0] = x;
    pair[1] = y;
    if (i == 0) {
        p.firstX = x;
    }
    p.nonFinite = static_cast<std::uint16_t>(p.nonFinite + (IsFinite(y) ? 0 : 1));
    if (i > count - p.back) {
        ++p.back; // among the loose points at the end
        return;
    }
    p.minOffset = static_cast<std::uint8_t>(p.minOffset + (p.minOffset >= i ? 1 : 0));
    p.maxOffset = static_cast<std::uint8_t>(p.maxOffset + (p.maxOffset >= i ? 1 : 0));
    Extremes e = Extremes::Covered(p);
    e.Take(y, i);
    e.Store(p);
}

// Takes the last of `count` points off the page.
inline std::pair<double, double> PopBack(Page& p, int count) noexcept {
    const int last = count - 1;
    const std::pair<double, double> point{p.X(last), p.Y(last)};
    p.nonFinite = static_cast<std::uint16_t>(p.nonFinite - (IsFinite(point.second) ? 0 : 1));
    if (p.back > 0) {
        --p.back;
    } else if (p.covered && (p.minOffset == last || p.maxOffset == last)) {
        p.back = static_cast<std::uint8_t>(std::min(kLooseBack, last));
        Extremes e;
        e.Take(p, 0, last - p.back);
        e.Store(p);
    }
    return point;
}

} // namespace toolkit::points
