#include "toolkit/points/groupindex.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace toolkit {

using namespace points;

PointStore::Impl::Impl()
    : groups(1)
    , tree(2) {}

int PointStore::Impl::Insert(double x, double y, std::string_view label, TColor colour) {
    int g = 0;
    int off = 0;
    int start = 0;
    if (!Follow(x, g, off, start)) {
        std::tie(g, off) = Find([x](double v) { return v <= x; });
        start = GroupStart(g);
    }
    if (groups[g].Full() && groups[g].PageCount() == kMaxPages) {
        SplitAndInsert(g, off, x, y, label, colour);
    } else {
        InsertStorage s = PrepareInsert(groups[g], off, label, colour);
        UpdateLeaf(g, CommitInsert(groups[g], off, x, y, colour, s));
    }
    ++count;
    const int pos = start + off;
    finger = {pos, std::max(pos - finger.pos, 1), g, start};
    return pos;
}

bool PointStore::Impl::Follow(double x, int& g, int& off, int& start) const noexcept {
    if (finger.step > count - finger.pos) {
        return false; // beyond the last point
    }
    const int place = finger.pos + finger.step;
    // The group that the place ends or lies in: at the boundary between two groups the point
    // ends the first, as Find places it.
    g = finger.group;
    start = finger.start;
    for (int k = 0; place > start + groups[g].size; ++k) {
        if (k == kFollowGroups) {
            return false;
        }
        start += groups[g++].size;
    }
    off = place - start; // at least 1: the finger's point lies before the place
    const Group& grp = groups[g];
    const bool last = g + 1 == static_cast<int>(groups.size());
    // The place is right when x goes after the point before it and before the point at it.
    return grp.X(off - 1) <= x &&
           (off < grp.size ? grp.X(off) > x : last || groups[g + 1].firstX > x);
}

void PointStore::Impl::SplitAndInsert(int g, int off, double x, double y, std::string_view label,
                                      TColor c) {
    const Group& full = groups[g];
    const int half = kMinPages * kPagePoints;
    const bool toLeft = off < half;
    // Each half with room for the page the new point brings and a few more.
    Group left = CopyPart(full, 0, kMinPages, kMinPages + kListStep);
    Group right = CopyPart(full, kMinPages, kMaxPages, kMinPages + kListStep);
    Group& target = toLeft ? left : right;
    const int targetOff = toLeft ? off : off - half;
    InsertStorage s = PrepareInsert(target, targetOff, label, c);
    std::vector<Node> tree = PrepareTree(static_cast<int>(groups.size()) + 1);
    ReserveGroup();
    MoveStorage(groups[g], left, right);
    CommitInsert(target, targetOff, x, y, c, s);
    groups[g] = std::move(left);
    groups.insert(groups.begin() + g + 1, std::move(right));
    RebuildTree(std::move(tree));
}

std::vector<Node> PointStore::Impl::PrepareTree(int groupCount) const {
    if (groupCount <= leaves) {
        return {};
    }
    return std::vector<Node>(4 * static_cast<std::size_t>(leaves));
}

void PointStore::Impl::ReserveGroup() {
    const std::size_t needed = groups.size() + 1;
    if (needed > groups.capacity()) {
        groups.reserve(needed + needed / 8 + 4); // an eighth of slack, not a doubling
    }
}

void PointStore::Impl::RebuildTree(std::vector<Node>&& grown) noexcept {
    if (!grown.empty()) {
        tree = std::move(grown);
        leaves = static_cast<int>(tree.size() / 2);
    }
    const int n = static_cast<int>(groups.size());
    for (int g = 0; g < leaves; ++g) {
        tree[leaves + g] = g < n ? Leaf(g) : Node{};
    }
    for (int i = leaves - 1; i >= 1; --i) {
        tree[i] = Combine(tree[2 * i], tree[2 * i + 1]);
    }
}

// After one more point in group g: every node above it has one more point, and may now have
// g as its extreme group, a non-finite y or a second colour. Only a point that is a new extreme
// of g can make g a node's extreme group: otherwise g compares with the other groups as it did
// before, and the nodes' extreme groups stand.
void PointStore::Impl::UpdateLeaf(int g, NewExtremes taken) noexcept {
    const Node leaf = Leaf(g);
    tree[leaves + g] = leaf;
    for (int i = (leaves + g) / 2; i >= 1; i /= 2) {
        Node& n = tree[i];
        ++n.count;
        n.minGroup = taken.min ? Lower(n.minGroup, g) : n.minGroup;
        n.maxGroup = taken.max ? Higher(n.maxGroup, g) : n.maxGroup;
        n.allFinite = n.allFinite && leaf.allFinite;
        n.uniform = n.uniform && leaf.uniform && leaf.colour == n.colour;
    }
}

Node PointStore::Impl::Leaf(int g) const noexcept {
    const Group& grp = groups[g];
    Node n;
    n.count = grp.size;
    n.minGroup = n.maxGroup = grp.HasFinite() ? g : -1;
    n.colour = grp.colour;
    n.allFinite = grp.nonFinite == 0;
    n.uniform = grp.Uniform();
    return n;
}

int PointStore::Impl::Lower(int a, int b) const noexcept {
    return b >= 0 && (a < 0 || groups[b].minY < groups[a].minY) ? b : a;
}

int PointStore::Impl::Higher(int a, int b) const noexcept {
    return b >= 0 && (a < 0 || groups[b].maxY > groups[a].maxY) ? b : a;
}

Node PointStore::Impl::Combine(const Node& a, const Node& b) const noexcept {
    if (a.count == 0) {
        return b;
    }
    if (b.count == 0) {
        return a;
    }
    Node n;
    n.count = a.count + b.count;
    n.minGroup = Lower(a.minGroup, b.minGroup);
    n.maxGroup = Higher(a.maxGroup, b.maxGroup);
    n.colour = a.colour;
    n.allFinite = a.allFinite && b.allFinite;
    n.uniform = a.uniform && b.uniform && a.colour == b.colour;
    return n;
}

Node PointStore::Impl::Query(int first, int last) const noexcept {
    Node acc;
    for (int lo = first + leaves, hi = last + leaves; lo < hi; lo /= 2, hi /= 2) {
        if (lo & 1) {
            acc = Combine(acc, tree[lo++]);
        }
        if (hi & 1) {
            acc = Combine(acc, tree[--hi]);
        }
    }
    return acc;
}

std::pair<int, int> PointStore::Impl::Locate(int pos) const noexcept {
    int i = 1;
    while (i < leaves) {
        const int leftCount = tree[2 * i].count;
        i = 2 * i + (pos < leftCount ? 0 : 1);
        pos -= pos < leftCount ? 0 : leftCount;
    }
    return {i - leaves, pos};
}

int PointStore::Impl::GroupStart(int g) const noexcept {
    int start = 0;
    for (int i = leaves + g; i > 1; i /= 2) {
        if (i & 1) {
            start += tree[i - 1].count;
        }
    }
    return start;
}

} // namespace toolkit
