#pragma once
// The bottom layer of the point store: pages, each one fixed-size allocation holding a ring of
// (x, y) pairs with the extremes of their y. Inserting into a page shifts at most half of it.

#include <algorithm>
#include <cassert>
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

// ---- pages

// A page's extremes cover its points but those of a loose front and a loose back, which queries
// scan. A point passed on from the previous page joins the front and one passed on to the next
// page leaves from the back, so handing points along a group needs no comparison and touches
// just the two ends of each page. When the back is used up the extremes are recomputed over all
// but the last kRecoveredBack points, about two comparisons per point handed on; a front longer
// than kLooseFront is folded in. (The back only grows by an insertion into a page that has just
// passed a point on, so it never exceeds kRecoveredBack + 1.)
constexpr int kLooseFront = 16;
constexpr int kRecoveredBack = 96;

struct Page {
    std::unique_ptr<double[]> data; // a ring of kPagePoints (x, y) pairs
    double firstX = 0;              // x of the first point, kept here for searching
    std::uint16_t nonFinite = 0;    // points whose y is NaN or infinite
    std::uint8_t head = 0;          // ring index of the first point
    std::uint8_t front = 0;         // points at the front and at the back that the extremes
    std::uint8_t back = 0;          // do not cover
    std::uint8_t minOffset = 0;     // smallest and largest finite y of the covered points,
    std::uint8_t maxOffset = 0;     // valid while `covered`
    bool covered = false;

    double* Pair(int i) const noexcept { return data.get() + 2 * ((head + i) & kPageMask); }
    double X(int i) const noexcept { return Pair(i)[0]; }
    double Y(int i) const noexcept { return Pair(i)[1]; }
    void Set(int i, double x, double y) const noexcept {
        Pair(i)[0] = x;
        Pair(i)[1] = y;
    }
};

// Offsets of a smallest and a largest finite y, as a scan builds them up.
struct Extremes {
    bool any = false;
    int minOffset = 0;
    int maxOffset = 0;
    // An empty range while nothing is taken, so that no y lies inside it.
    double minY = std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();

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

inline Extremes CoveredExtremes(const Page& p) noexcept {
    Extremes e;
    if (p.covered) {
        e = {true, p.minOffset, p.maxOffset, p.Y(p.minOffset), p.Y(p.maxOffset)};
    }
    return e;
}

inline void SetCovered(Page& p, const Extremes& e) noexcept {
    p.covered = e.any;
    p.minOffset = static_cast<std::uint8_t>(e.minOffset);
    p.maxOffset = static_cast<std::uint8_t>(e.maxOffset);
}

// Makes the extremes cover offsets [from, to) as well.
inline void Cover(Page& p, int from, int to) noexcept {
    Extremes e = CoveredExtremes(p);
    e.Take(p, from, to);
    SetCovered(p, e);
}

// Recomputes the extremes over all of `count` points but the last `back`.
inline void Recover(Page& p, int count, int back) noexcept {
    Extremes e;
    e.Take(p, 0, count - back);
    SetCovered(p, e);
    p.front = 0;
    p.back = static_cast<std::uint8_t>(back);
}

// A point that arrives in the loose front: the covered points all move up one, and a front
// grown past kLooseFront is folded into the extremes.
inline void JoinFront(Page& p) noexcept {
    ++p.front;
    p.minOffset = static_cast<std::uint8_t>(p.minOffset + 1);
    p.maxOffset = static_cast<std::uint8_t>(p.maxOffset + 1);
    if (p.front > kLooseFront) {
        Cover(p, 0, p.front);
        p.front = 0;
    }
}

// Brings the page up to date after a point arrived at offset i of a page that held `count`
// points before.
inline void NoteArrival(Page& p, int count, int i) noexcept {
    if (!IsFinite(p.Y(i))) {
        ++p.nonFinite;
    }
    if (i <= p.front) {
        JoinFront(p);
    } else if (i > count - p.back) {
        ++p.back;
        assert(p.back <= kRecoveredBack + 1);
    } else {
        p.minOffset += p.minOffset >= i ? 1 : 0;
        p.maxOffset += p.maxOffset >= i ? 1 : 0;
        Cover(p, i, i + 1);
    }
}

// A smallest and a largest finite y of the page's `count` points.
inline Extremes PageExtremes(const Page& p, int count) noexcept {
    Extremes e = CoveredExtremes(p);
    e.Take(p, 0, p.front);
    e.Take(p, count - p.back, count);
    return e;
}

// Moves ring pairs [a, b), counted from `head`, one place towards the back, in at most three
// memmoves (the ring wraps at most once under a range and once between source and target).
inline void ShiftBack(double* ring, int head, int a, int b) noexcept {
    for (int end = b; end > a;) {
        const int from = (head + end - 1) & kPageMask; // last pair still to move
        const int to = (from + 1) & kPageMask;
        const int n = std::min({end - a, from + 1, to + 1});
        std::memmove(ring + 2 * (to - n + 1), ring + 2 * (from - n + 1), n * 2 * sizeof(double));
        end -= n;
    }
}

// Moves ring pairs [a, b) one place towards the front.
inline void ShiftFront(double* ring, int head, int a, int b) noexcept {
    for (int start = a; start < b;) {
        const int from = (head + start) & kPageMask;
        const int to = (from - 1) & kPageMask;
        const int n = std::min({b - start, kPagePoints - from, kPagePoints - to});
        std::memmove(ring + 2 * to, ring + 2 * from, n * 2 * sizeof(double));
        start += n;
    }
}

// Inserts at offset i of a page holding count < kPagePoints points, moving the shorter side.
inline void InsertIntoPage(Page& p, int count, int i, double x, double y) noexcept {
    if (i < count - i) {
        ShiftFront(p.data.get(), p.head, 0, i);
        p.head = static_cast<std::uint8_t>((p.head - 1) & kPageMask);
    } else {
        ShiftBack(p.data.get(), p.head, i, count);
    }
    p.Set(i, x, y);
    if (i == 0) {
        p.firstX = x;
    }
    NoteArrival(p, count, i);
}

// Puts (x, y) after the last of `count` points, 0 < count < kPagePoints, leaving the page as
// InsertIntoPage at offset `count` would, without its shifting and general cases: the point joins
// the loose front while every point is loose there, else the loose back if there is one, else
// it is compared with the covered extremes where they lie.
inline void AppendToPage(Page& p, int count, double x, double y) noexcept {
    assert(count > 0 && count < kPagePoints);
    p.Set(count, x, y);
    const bool finite = IsFinite(y);
    if (!finite) {
        ++p.nonFinite;
    }
    if (count <= p.front) {
        JoinFront(p);
    } else if (p.back > 0) {
        ++p.back;
        assert(p.back <= kRecoveredBack + 1);
    } else if (finite) {
        if (!p.covered) {
            p.covered = true;
            p.minOffset = p.maxOffset = static_cast<std::uint8_t>(count);
        } else if (y < p.Y(p.minOffset)) {
            p.minOffset = static_cast<std::uint8_t>(count);
        } else if (y > p.Y(p.maxOffset)) {
            p.maxOffset = static_cast<std::uint8_t>(count);
        }
    }
}

// Takes the last of `count` points off the page.
inline std::pair<double, double> PopBack(Page& p, int count) noexcept {
    const double x = p.X(count - 1);
    const double y = p.Y(count - 1);
    if (!IsFinite(y)) {
        --p.nonFinite;
    }
    if (p.back > 0) {
        --p.back;
    } else if (p.front == count) {
        --p.front;
    } else {
        Recover(p, count - 1, std::min(kRecoveredBack, count - 1));
    }
    return {x, y};
}

// A full page takes (x, y) as its first point and gives up its last, which it returns: the ring
// turns back by one and the new point takes the slot the last one leaves. The same as PopBack
// and then InsertIntoPage at offset 0, without their general cases: this is the step of every
// full page that a point is handed on through.
inline std::pair<double, double> PassOn(Page& p, double x, double y) noexcept {
    const int slot = (p.head - 1) & kPageMask;
    double* pair = p.data.get() + 2 * slot;
    const std::pair<double, double> last{pair[0], pair[1]};
    // The last point leaves the loose back, else the covered points (before the slot is reused:
    // Recover reads the points that stay).
    if (p.back > 0) {
        --p.back;
    } else if (p.front == kPagePoints) {
        --p.front;
    } else {
        Recover(p, kPagePoints - 1, kRecoveredBack);
    }
    p.nonFinite = static_cast<std::uint16_t>(p.nonFinite + (IsFinite(last.second) ? 0 : -1) +
                                             (IsFinite(y) ? 0 : 1));
    pair[0] = x;
    pair[1] = y;
    p.head = static_cast<std::uint8_t>(slot);
    p.firstX = x;
    JoinFront(p);
    return last;
}

} // namespace toolkit::points
