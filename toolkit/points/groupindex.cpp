#include "toolkit/points/groupindex.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace toolkit {

using namespace points;

int PointStore::Impl::Insert(double x, double y, std::string_view label, TColor colour) {
    if (groups.empty()) {
        InsertFirst(x, y, label, colour);
        MoveFinger(0, x, 0, 0, false);
        return 0;
    }
    int g = 0;
    int off = 0;
    int start = 0;
    const bool followed = x >= finger.x && FindFromFinger(x, g, off, start);
    if (followed) {
        Prefetch(groups[g], std::min(off, groups[g].size - 1) / kPagePoints);
    } else {
        std::tie(g, off) = Find([x](double v) { return v <= x; }, true);
        start = GroupStart(g);
    }
    const int pos = start + off;
    if (groups[g].Full() && groups[g].pageCount == kMaxPages) {
        SplitAndInsert(g, off, x, y, label, colour);
    } else {
        InsertInGroup(g, off, x, y, label, colour);
    }
    MoveFinger(pos, x, g, start, followed);
    return pos;
}

// Ahead of their callers and inline: they run for every point Add places.
inline void PointStore::Impl::CountAdded(int g) noexcept {
    for (int i = leaves + g; i >= 1; i /= 2) {
        ++tree[i].count;
    }
}

inline void PointStore::Impl::IndexArrival(int g, double y, NewExtremes taken,
                                           bool coloursKept) noexcept {
    if (coloursKept && IsFinite(y) && !taken.min && !taken.max) {
        CountAdded(g);
        return;
    }
    UpdateLeaf(g, taken.min, taken.max);
    NoteY(y);
}

int PointStore::Impl::Append(double x, double y) noexcept {
    const int g = static_cast<int>(groups.size()) - 1;
    Group& grp = groups[g];
    // Into the last page, after its points: the same as CommitInsert at the group's end, less
    // what an insertion there never needs.
    const int off = grp.size;
    AppendToPage(grp.pages[grp.pageCount - 1], off - (grp.pageCount - 1) * kPagePoints, x, y);
    const NewExtremes taken = NoteGroupArrival(grp, off, y);
    const int pos = count++;
    IndexArrival(g, y, taken, true); // the point has the last run's colour
    // The finger's x is not above the last x, so an Add here follows on from it.
    finger.step = pos - finger.pos;
    finger.pos = pos;
    finger.x = x;
    finger.group = g;
    finger.start = pos - off;
    return pos;
}

bool PointStore::Impl::FindFromFinger(double x, int& g, int& off, int& start) const {
    // The window: the finger's group and the next one, positions [first, end).
    const int g0 = finger.group;
    const int start0 = finger.start;
    const int start1 = start0 + groups[g0].size;
    const bool hasNext = g0 + 1 < static_cast<int>(groups.size());
    const int end = hasNext ? start1 + groups[g0 + 1].size : start1;
    const auto xAt = [&](int pos) {
        return pos < start1 ? groups[g0].X(pos - start0) : groups[g0 + 1].X(pos - start1);
    };
    // Every position up to the finger's holds an x not above x; the place is the first one in
    // (finger, end] whose x is above it, or end.
    int lo = finger.pos + 1; // x(lo - 1) <= x
    int hi = end;            // the place is in [lo, hi]
    const int guess = std::clamp(finger.pos + finger.step, lo, hi);
    if (guess > lo && xAt(guess - 1) > x) {
        hi = guess - 1;
    } else {
        // Gallop on from the guess, 1, 2, 4, ... positions at a time, to a stretch that holds
        // the place.
        lo = guess;
        for (int stride = 1; lo < hi; stride *= 2) {
            if (xAt(lo) > x) {
                hi = lo;
                break;
            }
            const int next = std::min(lo + stride, hi);
            if (next < hi && xAt(next) <= x) {
                lo = next + 1;
                continue;
            }
            lo += 1;
            hi = next;
            break;
        }
    }
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (xAt(mid) <= x) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (lo == end && hasNext && end < count) {
        return false; // the place may lie further on
    }
    // At the boundary between the two groups the point ends the first, as Find places it.
    if (lo <= start1) {
        g = g0;
        start = start0;
        off = lo - start0;
    } else {
        g = g0 + 1;
        start = start1;
        off = lo - start1;
    }
    return true;
}

void PointStore::Impl::MoveFinger(int pos, double x, int g, int start, bool followed) noexcept {
    // After a split, group g holds the first half and the point may lie in the second.
    if (pos - start >= groups[g].size) {
        start += groups[g].size;
        ++g;
    }
    if (followed) {
        finger.step = pos - finger.pos;
    }
    finger.pos = pos;
    finger.x = x;
    finger.group = g;
    finger.start = start;
}

void PointStore::Impl::InsertInGroup(int g, int off, double x, double y, std::string_view label,
                                     TColor c) {
    const Group& grp = groups[g];
    // The common case, a series of one colour without labels: no page, run or label to allocate
    // or edit, only the point to place; the group stays of that one colour.
    const bool plain =
        label.empty() && !grp.Full() && grp.Uniform() && grp.colour == c && grp.labelCount == 0;
    NewExtremes taken;
    if (plain) {
        InsertStorage none;
        taken = CommitPoint(groups[g], off, x, y, none);
    } else {
        InsertStorage s = PrepareInsert(grp, off, label, c);
        taken = CommitInsert(groups[g], off, x, y, c, s);
    }
    ++count;
    IndexArrival(g, y, taken, plain);
}

void PointStore::Impl::InsertFirst(double x, double y, std::string_view label, TColor c) {
    Group first;
    InsertStorage s = PrepareInsert(first, 0, label, c);
    std::vector<Node> tree = PrepareTree(1);
    ReserveGroup();
    CommitInsert(first, 0, x, y, c, s);
    groups.push_back(std::move(first));
    count = 1;
    RebuildTree(std::move(tree));
    NoteY(y);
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
    MovePageStorage(groups[g], left, right);
    CommitInsert(target, targetOff, x, y, c, s);
    groups[g] = std::move(left);
    groups.insert(groups.begin() + g + 1, std::move(right));
    ++count;
    RebuildTree(std::move(tree));
    NoteY(y);
}

std::vector<Node> PointStore::Impl::PrepareTree(int groupCount) const {
    if (groupCount <= leaves) {
        return {};
    }
    const int grown = std::max(1, leaves * 2);
    return std::vector<Node>(2 * static_cast<std::size_t>(grown));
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
// of g (newMin, newMax) can make g a node's extreme group: otherwise g compares with the other
// groups as it did before, and the nodes' extreme groups stand.
void PointStore::Impl::UpdateLeaf(int g, bool newMin, bool newMax) noexcept {
    const Node leaf = Leaf(g);
    const Group& grp = groups[g];
    tree[leaves + g] = leaf;
    for (int i = (leaves + g) / 2; i >= 1; i /= 2) {
        Node& n = tree[i];
        ++n.count;
        if (newMin && (n.minGroup < 0 || grp.minY < groups[n.minGroup].minY)) {
            n.minGroup = g;
        }
        if (newMax && (n.maxGroup < 0 || grp.maxY > groups[n.maxGroup].maxY)) {
            n.maxGroup = g;
        }
        n.allFinite = n.allFinite && leaf.allFinite;
        n.uniform = n.uniform && leaf.uniform && leaf.colour == n.colour;
    }
}

void PointStore::Impl::NoteY(double y) noexcept {
    if (!IsFinite(y)) {
        return;
    }
    minY = hasFiniteY ? std::min(minY, y) : y;
    maxY = hasFiniteY ? std::max(maxY, y) : y;
    hasFiniteY = true;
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

Node PointStore::Impl::Combine(const Node& a, const Node& b) const noexcept {
    if (a.count == 0) {
        return b;
    }
    if (b.count == 0) {
        return a;
    }
    Node n;
    n.count = a.count + b.count;
    n.minGroup = a.minGroup;
    if (b.minGroup >= 0 && (a.minGroup < 0 || groups[b.minGroup].minY < groups[a.minGroup].minY)) {
        n.minGroup = b.minGroup;
    }
    n.maxGroup = a.maxGroup;
    if (b.maxGroup >= 0 && (a.maxGroup < 0 || groups[b.maxGroup].maxY > groups[a.maxGroup].maxY)) {
        n.maxGroup = b.maxGroup;
    }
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

int PointStore::Impl::GroupOf(int pos) const noexcept {
    int i = 1;
    while (i < leaves) {
        const int leftCount = tree[2 * i].count;
        if (pos < leftCount) {
            i = 2 * i;
        } else {
            pos -= leftCount;
            i = 2 * i + 1;
        }
    }
    return i - leaves;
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
