#pragma once
// The middle layer of the point store: groups of consecutive pages in which every page but the
// last is full, so a position inside a group names its page directly. A group also holds the
// colours of its points as runs, its labels and the extremes of its y. An insertion first
// allocates what it may need (PrepareInsert) without touching the group, then commits with
// operations that cannot throw (CommitInsert).

#include "toolkit/base/colour.h"
#include "toolkit/points/page.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace toolkit::points {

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
    std::vector<Page> pages;
    std::vector<Run> runs;          // colour runs while there are two or more
    std::vector<LabelEntry> labels; // the non-empty ones, sorted by offset
    double firstX = 0;
    double minY = 0; // smallest and largest finite y, valid while HasFinite()
    double maxY = 0;
    int size = 0;
    std::uint16_t minOffset = 0;
    std::uint16_t maxOffset = 0;
    std::uint16_t nonFinite = 0; // points whose y is NaN or infinite
    TColor colour = 0;           // colour of the first point

    int PageCount() const noexcept { return static_cast<int>(pages.size()); }
    bool Full() const noexcept { return size == PageCount() * kPagePoints; }
    int PageSize(int p) const noexcept {
        return p + 1 < PageCount() ? kPagePoints : size - kPagePoints * p;
    }
    const Page& PageOf(int offset) const noexcept { return pages[offset / kPagePoints]; }
    double X(int offset) const noexcept { return PageOf(offset).X(offset & kPageMask); }
    double Y(int offset) const noexcept { return PageOf(offset).Y(offset & kPageMask); }
    bool HasFinite() const noexcept { return nonFinite < size; }
    // While every point has `colour`, there is one run, kept in no list.
    bool Uniform() const noexcept { return runs.empty(); }
    int RunStart(int r) const noexcept { return Uniform() ? 0 : runs[r].start; }
    TColor RunColour(int r) const noexcept { return Uniform() ? colour : runs[r].colour; }
    int RunEnd(int r) const noexcept {
        return r + 1 < static_cast<int>(runs.size()) ? runs[r + 1].start : size;
    }

    // The run holding `offset`.
    int RunAt(int offset) const noexcept {
        if (Uniform()) {
            return 0;
        }
        const auto it = std::upper_bound(runs.begin(), runs.end(), offset,
                                         [](int o, const Run& r) { return o < r.start; });
        return static_cast<int>(it - runs.begin()) - 1;
    }
    // The first label at or after `offset`.
    int LabelFrom(int offset) const noexcept {
        const auto it = std::lower_bound(labels.begin(), labels.end(), offset,
                                         [](const LabelEntry& e, int o) { return e.offset < o; });
        return static_cast<int>(it - labels.begin());
    }
};

// Which of its group's extremes a newly arrived point became.
struct NewExtremes {
    bool min = false;
    bool max = false;
};

// How one insertion changes a group's colour runs.
struct ColourEdit {
    int added = 0; // runs added: 0 (the point joins run `index`), 1 or 2
    int index = 0; // with runs added, where the first new run goes
};

// Storage an insertion into one group needs, allocated before the group is touched. An empty
// list stands for one that has room already.
struct InsertStorage {
    ColourEdit colour;
    std::unique_ptr<double[]> page; // a new last page when every page is full
    std::vector<Page> pages;        // a longer page list to hold it
    std::vector<Run> runs;          // a longer run list
    std::vector<LabelEntry> labels; // a longer label list
    std::unique_ptr<char[]> text;
    std::uint32_t textLength = 0;
};

// What inserting a point with `label` and colour c at offset `off` of g needs allocated; g is
// left as it was, also when this throws.
InsertStorage PrepareInsert(const Group& g, int off, std::string_view label, TColor c);

// Puts (x, y) there with the storage PrepareInsert() gave; returns which extremes of g it became.
NewExtremes CommitInsert(Group& g, int off, double x, double y, TColor c,
                         InsertStorage& s) noexcept;

// The group made of pages [from, to) of `src`, all full, with room for `pageCapacity` pages.
// Page and label storage stay with `src` so that building it leaves `src` untouched; see
// MoveStorage().
Group CopyPart(const Group& src, int from, int to, int pageCapacity);

// Hands the pages' coordinates and the label texts of `src` to the halves CopyPart() made.
void MoveStorage(Group& src, Group& left, Group& right) noexcept;

} // namespace toolkit::points
