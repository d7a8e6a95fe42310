#pragma once
// The top layer of the point store: the groups in position order and a segment tree over them
// holding, per node, the points below it, the groups holding their smallest and largest finite y,
// and whether they are all finite and all of one colour. Finding a position, inserting and
// summarising a range each cost O(log n) here.

#include "toolkit/points/group.h"
#include "toolkit/points/pointstore.h"

#include <algorithm>
#include <cstdint>
#include <ranges>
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

// How many groups on from the finger's an Add looks for its place before it searches from the
// root: enough for a step of 10,000 positions, which crosses two or three groups.
constexpr int kFollowGroups = 4;

} // namespace toolkit::points

namespace toolkit {

struct PointStore::Impl {
    // Where the last Add put its point. Runs merged into a store of earlier runs (a sampling run
    // added again, each point right after its equal x) land at a steady distance from one
    // another, so the next place is looked for that far on before it is searched from the root.
    struct Finger {
        int pos = 0;   // the position of the last added point
        int step = 1;  // how far on from the point before it, at least 1
        int group = 0; // a group holding a position at or before it, and that group's first one
        int start = 0;
    };

    std::vector<points::Group> groups; // one empty group before the first point
    Finger finger;
    std::vector<points::Node> tree; // leaves at [leaves, 2 leaves), root at 1
    int leaves = 1;                 // a power of two, at least the number of groups
    int count = 0;

    Impl();
    // Puts a point where it goes (x is not NaN) and returns its position.
    int Insert(double x, double y, std::string_view label, TColor colour);
    void SplitAndInsert(int g, int off, double x, double y, std::string_view label, TColor c);

    // The group and offset of the first position whose x is not `before`.
    template <typename Before> std::pair<int, int> Find(Before before) const;
    // Whether the finger's step, taken once more, leads to the place of abscissa x in the
    // finger's group or one of the next kFollowGroups; if so sets `g`, `off` (as Find does) and
    // `start`, the first position of group g.
    bool Follow(double x, int& g, int& off, int& start) const noexcept;

    // Storage for an index over `groupCount` groups: empty when the current one is big enough.
    std::vector<points::Node> PrepareTree(int groupCount) const;
    // Room in `groups` for one more; the last step of an Add that may throw.
    void ReserveGroup();
    void RebuildTree(std::vector<points::Node>&& grown) noexcept;
    // The index after one more point in group g, which became the extremes `taken` of it.
    void UpdateLeaf(int g, points::NewExtremes taken) noexcept;

    points::Node Leaf(int g) const noexcept;
    // Of two groups, each -1 for none, the one with the smaller least y (the larger largest y);
    // the first on a tie.
    int Lower(int a, int b) const noexcept;
    int Higher(int a, int b) const noexcept;
    points::Node Combine(const points::Node& a, const points::Node& b) const noexcept;
    points::Node Query(int first, int last) const noexcept; // groups [first, last)
    // The group holding position pos and pos's offset in it.
    std::pair<int, int> Locate(int pos) const noexcept;
    int GroupStart(int g) const noexcept;
};

// Three binary searches: for the group, the page in it and the offset in that page. The first x
// of each is `before` where the search looks further on.
template <typename Before> std::pair<int, int> PointStore::Impl::Find(Before before) const {
    const auto first = [](int from, int to, auto beforeAt) {
        return *std::ranges::partition_point(std::views::iota(from, to), beforeAt);
    };
    const int end = count == 0 ? 0 : static_cast<int>(groups.size());
    const int g = first(0, end, [&](int i) { return before(groups[i].firstX); }) - 1;
    if (g < 0) {
        return {0, 0};
    }
    const points::Group& grp = groups[g];
    const int p = first(1, grp.PageCount(), [&](int i) { return before(grp.pages[i].firstX); }) - 1;
    const points::Page& page = grp.pages[p];
    return {g, p * points::kPagePoints +
                   first(1, grp.PageSize(p), [&](int i) { return before(page.X(i)); })};
}

} // namespace toolkit
