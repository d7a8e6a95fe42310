#include "toolkit/points/pointstore.h"

#include "toolkit/points/faultinjection.h"
#include "toolkit/points/groupindex.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

// Layout. Coordinates live in pages of kPagePoints points: one 4 KiB allocation per page, a
// ring of (x, y) pairs, each page with the extremes of its y. Consecutive pages form a group of
// kMinPages to kMaxPages pages in which every page but the last is full, so a position inside
// a group names its page directly. A group also holds the colours of its points as runs of equal
// colour (nothing while it has one colour), its non-empty labels as a sorted list, and the
// extremes of its y. The groups sit in one array in position order, with a segment tree over
// them holding, per node, the points below it, the group holding their smallest and largest
// finite y, and whether they are all finite and all of one colour.
//
// Adding a point finds its group and page by binary search, inserts it into the page's ring and
// lets each later page of the group pass its last point on to the front of the next, O(1) per
// page since they are rings. When the group's last page is full a new page is added; a group
// that would exceed kMaxPages splits into two by handing over page pointers, with no copying.
// Before searching from the root, an Add tries the place as far on from the previous Add's point
// as that one was from the point before it (the finger in groupindex.h): the distance at which a
// sampling run merges into earlier ones, and 1 for a run that goes at the end.
//
// Memory. Pages are never resized, moved or freed while the store lives, and they are all the
// same size: the allocator leaves no gaps between them, so the resident cost stays near what the
// store counts (the small lists freed as they grow leave the only holes). The only slack is in each
// group's last page: under 1/12 of a group with at least 12 full pages.
//
// Every Add first allocates what it may need (a page, a longer page, run or label list, split
// halves, a bigger tree) without touching the store, then commits with operations that cannot
// throw: the strong guarantee.

namespace toolkit {

using namespace points;

// ---- PointStore

PointStore::PointStore() = default;
PointStore::~PointStore() = default;
PointStore::PointStore(PointStore&&) noexcept = default;
PointStore& PointStore::operator=(PointStore&&) noexcept = default;

int PointStore::Count() const noexcept {
    return m_impl ? m_impl->count : 0;
}

namespace {

void CheckPosition(int pos, int count) {
    if (pos < 0 || pos >= count) {
        throw std::out_of_range("PointStore: position " + std::to_string(pos) + " is outside 0.." +
                                std::to_string(count - 1));
    }
}

} // namespace

double PointStore::X(int pos) const {
    CheckPosition(pos, Count());
    const auto [g, off] = m_impl->Locate(pos);
    return m_impl->groups[g].X(off);
}

double PointStore::Y(int pos) const {
    CheckPosition(pos, Count());
    const auto [g, off] = m_impl->Locate(pos);
    return m_impl->groups[g].Y(off);
}

std::string_view PointStore::Label(int pos) const {
    CheckPosition(pos, Count());
    const auto [g, off] = m_impl->Locate(pos);
    const Group& grp = m_impl->groups[g];
    const int i = grp.LabelFrom(off);
    if (i == static_cast<int>(grp.labels.size()) || grp.labels[i].offset != off) {
        return {};
    }
    return {grp.labels[i].text.get(), grp.labels[i].length};
}

TColor PointStore::Colour(int pos) const {
    CheckPosition(pos, Count());
    const auto [g, off] = m_impl->Locate(pos);
    const Group& grp = m_impl->groups[g];
    return grp.RunColour(grp.RunAt(off));
}

double PointStore::MinX() const noexcept {
    assert(!Empty());
    return Empty() ? std::numeric_limits<double>::quiet_NaN() : m_impl->groups.front().firstX;
}

double PointStore::MaxX() const noexcept {
    assert(!Empty());
    if (Empty()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const Group& last = m_impl->groups.back();
    return last.X(last.size - 1);
}

bool PointStore::HasFiniteY() const noexcept {
    return m_impl && m_impl->tree[1].minGroup >= 0;
}

double PointStore::MinY() const noexcept {
    assert(HasFiniteY());
    return HasFiniteY() ? m_impl->groups[m_impl->tree[1].minGroup].minY
                        : std::numeric_limits<double>::quiet_NaN();
}

double PointStore::MaxY() const noexcept {
    assert(HasFiniteY());
    return HasFiniteY() ? m_impl->groups[m_impl->tree[1].maxGroup].maxY
                        : std::numeric_limits<double>::quiet_NaN();
}

int PointStore::LowerBound(double value) const {
    return PartitionPoint([value](double x) { return x < value; });
}

int PointStore::UpperBound(double value) const {
    return PartitionPoint([value](double x) { return x <= value; });
}

PointStore::Positions PointStore::FiniteX() const {
    if (Empty()) {
        return {};
    }
    const double inf = std::numeric_limits<double>::infinity();
    Positions finite;
    finite.first = std::isfinite(MinX()) ? 0 : UpperBound(-inf);
    finite.last = std::isfinite(MaxX()) ? Count() : LowerBound(inf);
    return finite;
}

int PointStore::PartitionPointOf(XPredicate call, const void* predicate) const {
    if (!m_impl) {
        return 0;
    }
    const auto [g, off] = m_impl->Find([&](double x) { return call(predicate, x); });
    return m_impl->GroupStart(g) + off;
}

namespace {

// Summarize()'s running result over the parts of a range, in position order.
struct SummaryBuilder {
    PointStore::Summary summary;
    double minY = 0;
    double maxY = 0;
    bool hasColour = false;
    TColor colour = 0;

    void AddMin(double y, int pos) {
        if (summary.minYPos < 0 || y < minY) {
            minY = y;
            summary.minYPos = pos;
        }
    }
    void AddMax(double y, int pos) {
        if (summary.maxYPos < 0 || y > maxY) {
            maxY = y;
            summary.maxYPos = pos;
        }
    }
    void AddFinite(bool allFinite) { summary.allFinite = summary.allFinite && allFinite; }
    void AddColours(TColor first, bool uniform) {
        summary.uniformColour = summary.uniformColour && uniform && (!hasColour || first == colour);
        colour = first;
        hasColour = true;
    }
};

bool AllFinite(const Page& p, int from, int to) noexcept {
    for (int i = from; i < to; ++i) {
        if (!IsFinite(p.Y(i))) {
            return false;
        }
    }
    return true;
}

// Offsets [from, to) of page p of `g`, whose first point is at position `start`: the whole page
// from its summary, a part of it point by point.
void SummarizePage(const Group& g, int p, int start, int from, int to, SummaryBuilder& out) {
    const Page& page = g.pages[p];
    const bool whole = from == 0 && to == g.PageSize(p);
    Extremes e;
    if (whole) {
        e = PageExtremes(page, to);
    } else {
        e.Take(page, from, to);
    }
    if (e.any) {
        out.AddMin(e.minY, start + e.minOffset);
        out.AddMax(e.maxY, start + e.maxOffset);
    }
    out.AddFinite(page.nonFinite == 0 || (!whole && AllFinite(page, from, to)));
}

// Offsets [from, to) of `g`, whose first point is at position `start`.
void SummarizeGroup(const Group& g, int start, int from, int to, SummaryBuilder& out) {
    if (from == 0 && to == g.size) {
        if (g.HasFinite()) {
            out.AddMin(g.minY, start + g.minOffset);
            out.AddMax(g.maxY, start + g.maxOffset);
        }
        out.AddFinite(g.nonFinite == 0);
        out.AddColours(g.colour, g.Uniform());
        return;
    }
    for (int p = from / kPagePoints; p * kPagePoints < to; ++p) {
        const int base = p * kPagePoints;
        SummarizePage(g, p, start + base, std::max(from - base, 0),
                      std::min(to - base, g.PageSize(p)), out);
    }
    const int run = g.RunAt(from);
    out.AddColours(g.RunColour(run), g.RunAt(to - 1) == run);
}

} // namespace

PointStore::Summary PointStore::Summarize(int first, int last) const {
    CheckRange(first, last);
    SummaryBuilder out;
    if (first >= last) {
        return out.summary;
    }
    const Impl& impl = *m_impl;
    const auto [gf, offF] = impl.Locate(first);
    const auto [gl, offL] = impl.Locate(last - 1);
    const int startF = first - offF;
    if (gf == gl) {
        SummarizeGroup(impl.groups[gf], startF, first - startF, last - startF, out);
        return out.summary;
    }
    SummarizeGroup(impl.groups[gf], startF, first - startF, impl.groups[gf].size, out);
    if (gl - gf > 1) {
        const Node mid = impl.Query(gf + 1, gl);
        if (mid.minGroup >= 0) {
            const Group& lo = impl.groups[mid.minGroup];
            const Group& hi = impl.groups[mid.maxGroup];
            out.AddMin(lo.minY, impl.GroupStart(mid.minGroup) + lo.minOffset);
            out.AddMax(hi.maxY, impl.GroupStart(mid.maxGroup) + hi.maxOffset);
        }
        out.AddFinite(mid.allFinite);
        out.AddColours(mid.colour, mid.uniform);
    }
    const int startL = last - 1 - offL;
    SummarizeGroup(impl.groups[gl], startL, 0, last - startL, out);
    return out.summary;
}

#ifdef DERIVPLOT_FAULT_INJECTION
namespace {
thread_local int t_addsBeforeFailure = -1;
} // namespace

namespace testing {

void FailAddAfter(int n) {
    assert(n >= 0);
    t_addsBeforeFailure = n;
}

void ClearAddFailure() {
    t_addsBeforeFailure = -1;
}

} // namespace testing
#endif

int PointStore::Add(double x, double y, std::string_view label, TColor colour) {
#ifdef DERIVPLOT_FAULT_INJECTION
    if (t_addsBeforeFailure >= 0 && t_addsBeforeFailure-- == 0) {
        throw std::bad_alloc();
    }
#endif
    if (std::isnan(x)) {
        throw std::invalid_argument("PointStore::Add: x is NaN");
    }
    if (Count() == INT_MAX) {
        throw std::length_error("PointStore::Add: the series already holds " +
                                std::to_string(INT_MAX) + " points");
    }
    if (m_impl) {
        return m_impl->Insert(x, y, label, colour);
    }
    auto impl = std::make_unique<Impl>();
    const int pos = impl->Insert(x, y, label, colour);
    m_impl = std::move(impl);
    return pos;
}

std::size_t PointStore::MemoryBytes() const noexcept {
    if (!m_impl) {
        return 0;
    }
    const Impl& impl = *m_impl;
    std::size_t bytes =
        sizeof(Impl) + impl.groups.capacity() * sizeof(Group) + impl.tree.capacity() * sizeof(Node);
    for (const Group& g : impl.groups) {
        bytes += g.pages.size() * 2 * kPagePoints * sizeof(double) +
                 g.pages.capacity() * sizeof(Page) + g.runs.capacity() * sizeof(Run) +
                 g.labels.capacity() * sizeof(LabelEntry);
        for (const LabelEntry& label : g.labels) {
            bytes += label.length;
        }
    }
    return bytes;
}

void PointStore::CheckRange(int first, int last) const {
    if (first < last && (first < 0 || last > Count())) {
        throw std::out_of_range("PointStore: range " + std::to_string(first) + ".." +
                                std::to_string(last) + " is outside 0.." + std::to_string(Count()));
    }
}

PointStore::Span PointStore::SpanAt(int pos, int limit) const noexcept {
    const auto [g, off] = m_impl->Locate(pos);
    const Group& grp = m_impl->groups[g];
    const int p = off / kPagePoints;
    const Page& page = grp.pages[p];
    const int i = off & kPageMask;
    const int ring = (page.head + i) & kPageMask;
    const int run = grp.RunAt(off);
    const int count =
        std::min({limit, grp.PageSize(p) - i, kPagePoints - ring, grp.RunEnd(run) - off});
    return {page.data.get() + 2 * ring, count, grp.RunColour(run)};
}

} // namespace toolkit
