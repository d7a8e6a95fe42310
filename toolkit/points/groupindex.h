#pragma once
// The top layer of the point store: the groups in position order and a segment tree over them
// holding, per node, the points below it, the groups holding their smallest and largest finite y,
// and whether they are all finite and all of one colour. Finding a position, inserting and
// summarising a range each cost O(log n) here.

#include "toolkit/points/group.h"
#include "toolkit/points/pointstore.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace toolkit::points {

// What the index keeps for a run of groups.
struct Node {
    int count = 0;     // points
    int minGroup = -1; // a group holding the smallest finite y, -1 if none
    int maxGroup = -1;
    TColor colour = 0;     // the colour of every point, when uniform
    bool allFinite = true; // every y finite
    bool uniform = true;   // one colour throughout
};

} // namespace toolkit::points

namespace toolkit {

struct PointStore::Impl {
    // Where the last Add put its point. A point whose x is not below that one's goes after it,
    // so a run of ascending x is followed from here rather than found from the root each time;
    // and runs merged into a store of earlier runs land at a steady distance from one another,
    // so the search starts that far on.
    struct Finger {
        int pos = 0;   // the position of the last added point
        double x = 0;  // its x
        int step = 1;  // how far on from the point before it, when that was followed
        int group = 0; // the group holding it and that group's first position
        int start = 0;
    };

    std::vector<points::Group> groups;
    Finger finger;
    std::vector<points::Node> tree; // leaves at [leaves, 2 leaves), root at 1
    int leaves = 0;                 // a power of two, at least the number of groups
    int count = 0;
    bool hasFiniteY = false;
    double minY = 0;
    double maxY = 0;

    // Whether Append takes the point: x is not below the last one's (so not NaN), the last page
    // has room, and the point needs no new colour run or label, nor a count beyond INT_MAX.
    // Inline, and cheap for the points it refuses: most Adds ask it.
    bool Appends(double x, std::string_view label, TColor c) const noexcept;
    // Puts such a point after the last one: no search, nothing shifted, nothing allocated,
    // nothing that can throw. Returns its position.
    int Append(double x, double y) noexcept;
    // Puts any point where it goes (x is not NaN); Add calls it for those Append refuses.
    int Insert(double x, double y, std::string_view label, TColor colour);
    void InsertInGroup(int g, int off, double x, double y, std::string_view label, TColor c);
    void InsertFirst(double x, double y, std::string_view label, TColor c);
    void SplitAndInsert(int g, int off, double x, double y, std::string_view label, TColor c);

    // The group and offset of the first position whose x is not `before`; with `prefetch`, the
    // memory an insertion there touches is requested on the way.
    template <typename Before> std::pair<int, int> Find(Before before, bool prefetch = false) const;
    // Where a point of abscissa x goes, found from the finger in the finger's group and the next:
    // x is not below the finger's x. Sets `g` and `off` (as Find does) and `start`, the first
    // position of group g, and returns true; false when the place lies beyond those two groups.
    // O(log d) for a place d positions from where the finger's step points.
    bool FindFromFinger(double x, int& g, int& off, int& start) const;
    // Records the point just added at `pos`, in group g starting at `start` or a later one.
    void MoveFinger(int pos, double x, int g, int start, bool followed) noexcept;

    // Storage for an index over `groupCount` groups: empty when the current one is big enough.
    std::vector<points::Node> PrepareTree(int groupCount) const;
    // Room in `groups` for one more; the last step of an Add that may throw.
    void ReserveGroup();
    void RebuildTree(std::vector<points::Node>&& grown) noexcept;
    void UpdateLeaf(int g, bool newMin, bool newMax) noexcept;
    // The index after a point with `y` arrived in group g and took the extremes `taken`, the
    // group's colours kept as they were or not: UpdateLeaf and NoteY, or only CountAdded where
    // that is all that changes.
    void IndexArrival(int g, double y, points::NewExtremes taken, bool coloursKept) noexcept;
    // UpdateLeaf for a point that changes nothing the index keeps but the counts: a finite y
    // within its group's extremes (so within every node's above it and the store's), in a group
    // whose colours it leaves as they were. NoteY has nothing to do for it either.
    void CountAdded(int g) noexcept;
    void NoteY(double y) noexcept;

    points::Node Leaf(int g) const noexcept;
    points::Node Combine(const points::Node& a, const points::Node& b) const noexcept;
    points::Node Query(int first, int last) const noexcept; // groups [first, last)
    int GroupOf(int pos) const noexcept;
    int GroupStart(int g) const noexcept;
};

inline bool PointStore::Impl::Appends(double x, std::string_view label, TColor c) const noexcept {
    const points::Group& last = groups.back();
    return label.empty() && !last.Full() && x >= last.X(last.size - 1) && count < INT_MAX &&
           last.RunColour(std::max(last.runCount - 1, 0)) == c;
}

template <typename Before>
std::pair<int, int> PointStore::Impl::Find(Before before, bool prefetch) const {
    int lo = 0; // the last group whose first x is `before`
    int hi = static_cast<int>(groups.size());
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (before(groups[mid].firstX)) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (lo == 0) {
        return {0, 0};
    }
    const points::Group& g = groups[lo - 1];
    const int p = PageOf(g, before);
    if (prefetch) {
        Prefetch(g, p);
    }
    return {lo - 1, PartitionPage(g, p, before)};
}

} // namespace toolkit
