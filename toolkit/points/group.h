#pragma once
// The middle layer of the point store: groups of consecutive pages in which every page but the
// last is full, so a position inside a group names its page directly. A group also holds the
// colours of its points as runs, its labels and the extremes of its y. An insertion first
// allocates what it may need (PrepareInsert) without touching the group, then commits with
// operations that cannot throw (CommitInsert).

#include "toolkit/base/colour.h"
#include "toolkit/points/page.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace toolkit::points {

// ---- groups

// A stretch of equal colours inside a group, from offset `start` to the next run's start.
struct Run {
    std::uint16_t start;
    TColor colour;
};

struct LabelEntry {
    std::uint16_t offset;
    std::uint32_t length;
    std::unique_ptr<char[]> text;
};

struct Group {
    std::unique_ptr<Page[]> pages;
    std::unique_ptr<Run[]> runs;          // colour runs while there are two or more
    std::unique_ptr<LabelEntry[]> labels; // sorted by offset
    double firstX = 0;
    double minY = 0; // smallest and largest finite y, valid while HasFinite()
    double maxY = 0;
    int size = 0;
    std::uint16_t pageCount = 0;
    std::uint16_t pageCapacity = 0;
    std::uint16_t runCount = 0; // 0 while every point has `colour`
    std::uint16_t runCapacity = 0;
    std::uint16_t labelCount = 0;
    std::uint16_t labelCapacity = 0;
    std::uint16_t minOffset = 0;
    std::uint16_t maxOffset = 0;
    std::uint16_t nonFinite = 0; // points whose y is NaN or infinite
    TColor colour = 0;           // colour of the first point

    bool Full() const noexcept { return size == pageCount * kPagePoints; }
    int PageSize(int p) const noexcept {
        return p + 1 < pageCount ? kPagePoints : size - kPagePoints * (pageCount - 1);
    }
    const Page& PageOf(int offset) const noexcept { return pages[offset / kPagePoints]; }
    double X(int offset) const noexcept { return PageOf(offset).X(offset & kPageMask); }
    double Y(int offset) const noexcept { return PageOf(offset).Y(offset & kPageMask); }
    bool HasFinite() const noexcept { return nonFinite < size; }
    bool Uniform() const noexcept { return runCount == 0; }
    int RunStart(int r) const noexcept { return runCount == 0 ? 0 : runs[r].start; }
    TColor RunColour(int r) const noexcept { return runCount == 0 ? colour : runs[r].colour; }
    int RunEnd(int r) const noexcept { return r + 1 < runCount ? runs[r + 1].start : size; }

    // The run holding `offset`.
    int RunAt(int offset) const noexcept {
        if (runCount == 0) {
            return 0;
        }
        const Run* begin = runs.get();
        const Run* it = std::upper_bound(begin, begin + runCount, offset,
                                         [](int o, const Run& r) { return o < r.start; });
        return static_cast<int>(it - begin) - 1;
    }
    // The first label at or after `offset`.
    int LabelFrom(int offset) const noexcept {
        const LabelEntry* begin = labels.get();
        const LabelEntry* it =
            std::lower_bound(begin, begin + labelCount, offset,
                             [](const LabelEntry& e, int o) { return e.offset < o; });
        return static_cast<int>(it - begin);
    }
};

// The last page of the group whose first x is `before`, given that the group's first x is.
template <typename Before> int PageOf(const Group& g, Before before) {
    int lo = 1;
    int hi = g.pageCount;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (before(g.pages[mid].firstX)) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo - 1;
}

// The first offset of the group whose x is not `before`, given that it lies in page p.
template <typename Before> int PartitionPage(const Group& g, int p, Before before) {
    const Page& page = g.pages[p];
    int first = 1; // the page's first x is `before`
    int count = g.PageSize(p) - 1;
    while (count > 0) {
        const int step = count / 2;
        if (before(page.X(first + step))) {
            first += step + 1;
            count -= step + 1;
        } else {
            count = step;
        }
    }
    return p * kPagePoints + first;
}

// Asks for the memory an insertion into page p will touch: the page itself, and both ends of
// each later page, through which a point is handed on. Fetched together rather than one cache
// miss after another.
inline void Prefetch(const Group& g, int p) noexcept {
    const char* page = reinterpret_cast<const char*>(g.pages[p].data.get());
    for (int line = 0; line < 2 * kPagePoints * static_cast<int>(sizeof(double)); line += 64) {
        __builtin_prefetch(page + line, 1);
    }
    for (int q = p + 1; q < g.pageCount; ++q) {
        __builtin_prefetch(g.pages[q].Pair(g.PageSize(q) - 1), 1);
        __builtin_prefetch(g.pages[q].Pair(-1), 1);
    }
}

// Which of its group's extremes a newly arrived point became.
struct NewExtremes {
    bool min = false;
    bool max = false;
};

// The group's extremes, non-finite count and size after a point with `y` arrived at offset `off`,
// which its pages already hold, the offsets of the points after it already moved up.
inline NewExtremes NoteGroupArrival(Group& g, int off, double y) noexcept {
    NewExtremes taken;
    if (!IsFinite(y)) {
        ++g.nonFinite;
    } else {
        const bool hadFinite = g.HasFinite();
        taken.min = !hadFinite || y < g.minY;
        taken.max = !hadFinite || y > g.maxY;
        if (taken.min) {
            g.minY = y;
            g.minOffset = static_cast<std::uint16_t>(off);
        }
        if (taken.max) {
            g.maxY = y;
            g.maxOffset = static_cast<std::uint16_t>(off);
        }
    }
    ++g.size;
    return taken;
}

// How one insertion changes a group's colour runs.
struct ColourEdit {
    int added = 0; // runs added: 0 (the point joins run `index`), 1 or 2
    int index = 0; // with runs added, where the first new run goes
};

ColourEdit PlanColour(const Group& g, int off, TColor c);

// Storage an insertion into one group needs, allocated before the group is touched.
struct InsertStorage {
    ColourEdit colour;
    std::unique_ptr<double[]> page; // a new last page when every page is full
    std::unique_ptr<Page[]> pages;  // a longer page list to hold it
    int pageCapacity = 0;
    std::unique_ptr<Run[]> runs; // a longer run list
    int runCapacity = 0;
    std::unique_ptr<LabelEntry[]> labels; // a longer label list
    int labelCapacity = 0;
    std::unique_ptr<char[]> text;
    std::uint32_t textLength = 0;
};

InsertStorage PrepareInsert(const Group& g, int off, std::string_view label, TColor c);

void CommitColour(Group& g, int off, TColor c, InsertStorage& s) noexcept;

void CommitLabel(Group& g, int off, InsertStorage& s) noexcept;

void AddPage(Group& g, InsertStorage& s) noexcept;

NewExtremes CommitPoint(Group& g, int off, double x, double y, InsertStorage& s) noexcept;

// Colours and labels first: they read the group's size before the point.
NewExtremes CommitInsert(Group& g, int off, double x, double y, TColor c,
                         InsertStorage& s) noexcept;

// The group made of pages [from, to) of `src`, all full, with room for `pageCapacity` pages.
// Page and label storage stay with `src` so that building it leaves `src` untouched; see
// MovePageStorage().
Group CopyPart(const Group& src, int from, int to, int pageCapacity);

// Hands the pages' coordinates and the label texts of `src` to the halves CopyPart() made.
void MovePageStorage(Group& src, Group& left, Group& right) noexcept;

} // namespace toolkit::points
