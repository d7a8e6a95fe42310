#include "toolkit/points/group.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <iterator>
#include <limits>
#include <stdexcept>

namespace toolkit::points {

namespace {

// Storage for `list` and `more` entries after them, allocated ahead: empty while it has room.
// (A page list grows from 0 or kMinPages in steps that reach kMaxPages exactly.)
static_assert(kMinPages % kListStep == 0);
template <typename T> std::vector<T> Room(const std::vector<T>& list, std::size_t more) {
    std::vector<T> room;
    if (list.size() + more > list.capacity()) {
        room.reserve(list.size() + more + kListStep - 1);
    }
    return room;
}

// Moves `list` into the storage Room() allocated for it, if any.
template <typename T> void MoveInto(std::vector<T>& list, std::vector<T>& room) noexcept {
    if (room.capacity() > 0) {
        std::move(list.begin(), list.end(), std::back_inserter(room));
        list.swap(room);
    }
}

ColourEdit PlanColour(const Group& g, int off, TColor c) {
    if (g.size == 0 || (g.Uniform() && g.colour == c)) {
        return {0, 0};
    }
    if (off > 0) {
        const int p = g.RunAt(off - 1);
        if (g.RunColour(p) == c) {
            return {0, p}; // the point joins the run before it
        }
    }
    if (off == g.size) {
        return {1, std::max(static_cast<int>(g.runs.size()), 1)};
    }
    const int r = g.RunAt(off);
    if (g.RunStart(r) != off) {
        return {2, r + 1}; // inside run r: it is cut in two around the new point
    }
    return g.RunColour(r) == c ? ColourEdit{0, r} : ColourEdit{1, r};
}

void CommitColour(Group& g, int off, TColor c, InsertStorage& s) noexcept {
    const ColourEdit e = s.colour;
    if (g.size == 0) {
        g.colour = c;
        return;
    }
    if (g.Uniform() && e.added == 0) {
        return;
    }
    MoveInto(g.runs, s.runs);
    if (g.Uniform()) {
        g.runs.push_back({0, g.colour});
    }
    for (auto r = g.runs.begin() + e.index + (e.added == 0 ? 1 : 0); r < g.runs.end(); ++r) {
        ++r->start; // these runs lie after the new point
    }
    if (e.added > 0) {
        const auto at =
            g.runs.insert(g.runs.begin() + e.index, {static_cast<std::uint16_t>(off), c});
        if (e.added == 2) {
            g.runs.insert(at + 1, {static_cast<std::uint16_t>(off + 1), at[-1].colour});
        }
    }
    g.colour = g.runs[0].colour;
}

void CommitLabel(Group& g, int off, InsertStorage& s) noexcept {
    const int first = g.LabelFrom(off);
    for (auto l = g.labels.begin() + first; l < g.labels.end(); ++l) {
        ++l->offset;
    }
    if (s.text) {
        MoveInto(g.labels, s.labels);
        g.labels.insert(g.labels.begin() + first,
                        {static_cast<std::uint16_t>(off), s.textLength, std::move(s.text)});
    }
}

// The group's extremes, non-finite count and size after a point with `y` arrived at offset `off`,
// which its pages already hold, the offsets of the points after it already moved up.
NewExtremes NoteArrival(Group& g, int off, double y) noexcept {
    NewExtremes taken;
    g.minOffset += g.minOffset >= off ? 1 : 0;
    g.maxOffset += g.maxOffset >= off ? 1 : 0;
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
    if (off == 0) {
        g.firstX = g.pages[0].firstX;
    }
    return taken;
}

} // namespace

InsertStorage PrepareInsert(const Group& g, int off, std::string_view label, TColor c) {
    InsertStorage s;
    s.colour = PlanColour(g, off, c);
    if (g.Full()) {
        assert(g.PageCount() < kMaxPages);
        s.page.reset(new double[2 * kPagePoints]);
        s.pages = Room(g.pages, 1);
    }
    if (s.colour.added > 0) {
        s.runs = Room(g.runs, s.colour.added + (g.Uniform() ? 1 : 0));
    }
    if (!label.empty()) {
        if (label.size() > std::numeric_limits<std::uint32_t>::max()) {
            throw std::length_error("PointStore::Add: label too long");
        }
        s.textLength = static_cast<std::uint32_t>(label.size());
        s.text.reset(new char[label.size()]);
        std::memcpy(s.text.get(), label.data(), label.size());
        s.labels = Room(g.labels, 1);
    }
    return s;
}

// Colours and labels first: they read the group's size before the point.
NewExtremes CommitInsert(Group& g, int off, double x, double y, TColor c,
                         InsertStorage& s) noexcept {
    CommitColour(g, off, c, s);
    CommitLabel(g, off, s);
    if (s.page) {
        MoveInto(g.pages, s.pages);
        g.pages.emplace_back().data = std::move(s.page);
    }
    // Into its page; when that is full, its last point moves on to the front of the next, and
    // so on to the last page, the one with room. A page is a ring, so handing a point on through
    // it moves nothing else. Those pages are touched at the slot before their first point, where
    // the point arrives (and their last leaves): asked for together rather than one cache miss
    // after another.
    const int last = g.PageCount() - 1;
    for (int p = off / kPagePoints + 1; p <= last; ++p) {
        __builtin_prefetch(g.pages[p].Pair(-1), 1);
    }
    std::pair<double, double> point{x, y};
    int i = off & kPageMask;
    for (int p = off / kPagePoints; p < last; ++p, i = 0) {
        const std::pair<double, double> handedOn = PopBack(g.pages[p], kPagePoints);
        InsertIntoPage(g.pages[p], kPagePoints - 1, i, point.first, point.second);
        point = handedOn;
    }
    InsertIntoPage(g.pages[last], g.size - last * kPagePoints, i, point.first, point.second);
    return NoteArrival(g, off, y);
}

Group CopyPart(const Group& src, int from, int to, int pageCapacity) {
    Group h;
    const int first = from * kPagePoints;
    const int last = to * kPagePoints;
    h.size = last - first;
    h.pages.reserve(pageCapacity);
    bool anyFinite = false;
    for (int p = from; p < to; ++p) {
        const Page& sp = src.pages[p];
        Page& hp = h.pages.emplace_back();
        hp.firstX = sp.firstX;
        hp.nonFinite = sp.nonFinite;
        hp.head = sp.head;
        hp.back = sp.back;
        hp.minOffset = sp.minOffset;
        hp.maxOffset = sp.maxOffset;
        hp.covered = sp.covered;
        h.nonFinite = static_cast<std::uint16_t>(h.nonFinite + sp.nonFinite);
        const Extremes e = PageExtremes(sp, kPagePoints);
        const int base = (p - from) * kPagePoints;
        if (e.any && (!anyFinite || e.minY < h.minY)) {
            h.minY = e.minY;
            h.minOffset = static_cast<std::uint16_t>(base + e.minOffset);
        }
        if (e.any && (!anyFinite || e.maxY > h.maxY)) {
            h.maxY = e.maxY;
            h.maxOffset = static_cast<std::uint16_t>(base + e.maxOffset);
        }
        anyFinite = anyFinite || e.any;
    }
    h.firstX = h.pages[0].firstX;
    const int r0 = src.RunAt(first);
    const int r1 = src.RunAt(last - 1);
    h.colour = src.RunColour(r0);
    if (r1 > r0) {
        h.runs.reserve(r1 - r0 + 1);
        for (int r = r0; r <= r1; ++r) {
            h.runs.push_back({static_cast<std::uint16_t>(std::max(src.runs[r].start - first, 0)),
                              src.runs[r].colour});
        }
    }
    const int l0 = src.LabelFrom(first);
    const int l1 = src.LabelFrom(last);
    h.labels.reserve(l1 - l0);
    for (int i = l0; i < l1; ++i) {
        h.labels.push_back({static_cast<std::uint16_t>(src.labels[i].offset - first),
                            src.labels[i].length, nullptr});
    }
    return h;
}

void MoveStorage(Group& src, Group& left, Group& right) noexcept {
    const int leftPages = left.PageCount();
    for (int p = 0; p < src.PageCount(); ++p) {
        (p < leftPages ? left.pages[p] : right.pages[p - leftPages]).data =
            std::move(src.pages[p].data);
    }
    const int leftLabels = static_cast<int>(left.labels.size());
    for (int i = 0; i < static_cast<int>(src.labels.size()); ++i) {
        (i < leftLabels ? left.labels[i] : right.labels[i - leftLabels]).text =
            std::move(src.labels[i].text);
    }
}

} // namespace toolkit::points
