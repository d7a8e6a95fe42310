#include "toolkit/chart/pointstore.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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
//
// Memory. Pages are never resized, moved or freed while the store lives, and they are all the
// same size: the allocator reuses nothing and leaves no gaps between them, so the resident cost
// is what the store counts. The only slack is in each group's last page: under 1/17 of a group
// with at least 16 full pages.
//
// Every Add first allocates what it may need (a page, a longer page, run or label list, split
// halves, a bigger tree) without touching the store, then commits with operations that cannot
// throw: the strong guarantee.

namespace chart {

namespace {

// 256 points make a 4 KiB page (x and y): a ring index fits a byte, inserting shifts at most
// 128 points of one page, and the page's own extremes let Summarize() skip whole pages.
constexpr int kPagePoints = 256;
constexpr int kPageMask = kPagePoints - 1;
// A group's pages but the last are full; with at least 16 of them the last page's unused part
// stays under 1/16 of the group. Up to 32 bounds the pages a point passes on through.
constexpr int kMinPages = 16;
constexpr int kMaxPages = 2 * kMinPages;
// Page, run and label lists grow by this many entries at a time.
constexpr int kListStep = 4;

#ifdef DERIVPLOT_FAULT_INJECTION
thread_local int t_addsBeforeFailure = -1;
#endif

bool IsFinite(double v) {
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
    double minY = 0;
    double maxY = 0;

    // Takes in offsets [from, to) of the page, walking the ring in its one or two contiguous
    // stretches.
    void Take(const Page& p, int from, int to) noexcept {
        while (from < to) {
            const int ring = (p.head + from) & kPageMask;
            const int n = std::min(to - from, kPagePoints - ring);
            const double* pair = p.data.get() + 2 * ring;
            for (int k = 0; k < n; ++k) {
                Take(pair[2 * k + 1], from + k);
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

Extremes CoveredExtremes(const Page& p) noexcept {
    Extremes e;
    if (p.covered) {
        e = {true, p.minOffset, p.maxOffset, p.Y(p.minOffset), p.Y(p.maxOffset)};
    }
    return e;
}

void SetCovered(Page& p, const Extremes& e) noexcept {
    p.covered = e.any;
    p.minOffset = static_cast<std::uint8_t>(e.minOffset);
    p.maxOffset = static_cast<std::uint8_t>(e.maxOffset);
}

// Makes the extremes cover offsets [from, to) as well.
void Cover(Page& p, int from, int to) noexcept {
    Extremes e = CoveredExtremes(p);
    e.Take(p, from, to);
    SetCovered(p, e);
}

// Recomputes the extremes over all of `count` points but the last `back`.
void Recover(Page& p, int count, int back) noexcept {
    Extremes e;
    e.Take(p, 0, count - back);
    SetCovered(p, e);
    p.front = 0;
    p.back = static_cast<std::uint8_t>(back);
}

// Brings the page up to date after a point arrived at offset i of a page that held `count`
// points before.
void NoteArrival(Page& p, int count, int i) noexcept {
    if (!IsFinite(p.Y(i))) {
        ++p.nonFinite;
    }
    if (i <= p.front) {
        ++p.front; // the covered points all move up one
        p.minOffset = static_cast<std::uint8_t>(p.minOffset + 1);
        p.maxOffset = static_cast<std::uint8_t>(p.maxOffset + 1);
    } else if (i > count - p.back) {
        ++p.back;
        assert(p.back <= kRecoveredBack + 1);
    } else {
        p.minOffset += p.minOffset >= i ? 1 : 0;
        p.maxOffset += p.maxOffset >= i ? 1 : 0;
        Cover(p, i, i + 1);
    }
    if (p.front > kLooseFront) {
        Cover(p, 0, p.front);
        p.front = 0;
    }
}

// A smallest and a largest finite y of the page's `count` points.
Extremes PageExtremes(const Page& p, int count) noexcept {
    Extremes e = CoveredExtremes(p);
    e.Take(p, 0, p.front);
    e.Take(p, count - p.back, count);
    return e;
}

// Moves ring pairs [a, b), counted from `head`, one place towards the back, in at most three
// memmoves (the ring wraps at most once under a range and once between source and target).
void ShiftBack(double* ring, int head, int a, int b) noexcept {
    for (int end = b; end > a;) {
        const int from = (head + end - 1) & kPageMask; // last pair still to move
        const int to = (from + 1) & kPageMask;
        const int n = std::min({end - a, from + 1, to + 1});
        std::memmove(ring + 2 * (to - n + 1), ring + 2 * (from - n + 1), n * 2 * sizeof(double));
        end -= n;
    }
}

// Moves ring pairs [a, b) one place towards the front.
void ShiftFront(double* ring, int head, int a, int b) noexcept {
    for (int start = a; start < b;) {
        const int from = (head + start) & kPageMask;
        const int to = (from - 1) & kPageMask;
        const int n = std::min({b - start, kPagePoints - from, kPagePoints - to});
        std::memmove(ring + 2 * to, ring + 2 * from, n * 2 * sizeof(double));
        start += n;
    }
}

// Inserts at offset i of a page holding count < kPagePoints points, moving the shorter side.
void InsertIntoPage(Page& p, int count, int i, double x, double y) noexcept {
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

// Takes the last of `count` points off the page.
std::pair<double, double> PopBack(Page& p, int count) noexcept {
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
void Prefetch(const Group& g, int p) noexcept {
    const char* page = reinterpret_cast<const char*>(g.pages[p].data.get());
    for (int line = 0; line < 2 * kPagePoints * static_cast<int>(sizeof(double)); line += 64) {
        __builtin_prefetch(page + line, 1);
    }
    for (int q = p + 1; q < g.pageCount; ++q) {
        __builtin_prefetch(g.pages[q].Pair(g.PageSize(q) - 1), 1);
        __builtin_prefetch(g.pages[q].Pair(-1), 1);
    }
}

// How one insertion changes a group's colour runs.
struct ColourEdit {
    int added = 0; // runs added: 0 (the point joins run `index`), 1 or 2
    int index = 0; // with runs added, where the first new run goes
};

ColourEdit PlanColour(const Group& g, int off, TColor c) {
    if (g.size == 0 || (g.Uniform() && c == g.colour)) {
        return {0, 0};
    }
    if (off > 0) {
        const int p = g.RunAt(off - 1);
        if (g.RunColour(p) == c) {
            return {0, p};
        }
    }
    if (off == g.size) {
        return {1, g.Uniform() ? 1 : g.runCount};
    }
    const int r = g.RunAt(off);
    if (g.RunStart(r) != off) {
        return {2, r + 1}; // inside run r: it is cut in two around the new point
    }
    return g.RunColour(r) == c ? ColourEdit{0, r} : ColourEdit{1, r};
}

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

InsertStorage PrepareInsert(const Group& g, int off, std::string_view label, TColor c) {
    InsertStorage s;
    s.colour = PlanColour(g, off, c);
    if (g.Full()) {
        assert(g.pageCount < kMaxPages);
        s.page.reset(new double[2 * kPagePoints]);
        if (g.pageCount == g.pageCapacity) {
            s.pageCapacity = std::min(g.pageCapacity + kListStep, kMaxPages);
            s.pages.reset(new Page[s.pageCapacity]);
        }
    }
    if (s.colour.added > 0) {
        const int needed = std::max<int>(g.runCount, 1) + s.colour.added;
        if (needed > g.runCapacity) {
            s.runCapacity = needed + kListStep;
            s.runs.reset(new Run[s.runCapacity]);
        }
    }
    if (!label.empty()) {
        if (label.size() > std::numeric_limits<std::uint32_t>::max()) {
            throw std::length_error("PointStore::Add: label too long");
        }
        s.textLength = static_cast<std::uint32_t>(label.size());
        s.text.reset(new char[label.size()]);
        std::memcpy(s.text.get(), label.data(), label.size());
        if (g.labelCount == g.labelCapacity) {
            s.labelCapacity = g.labelCapacity + kListStep;
            s.labels.reset(new LabelEntry[s.labelCapacity]);
        }
    }
    return s;
}

void CommitColour(Group& g, int off, TColor c, InsertStorage& s) noexcept {
    if (g.size == 0) {
        g.colour = c;
        return;
    }
    const ColourEdit e = s.colour;
    if (g.Uniform() && e.added == 0) {
        return;
    }
    const int k = std::max<int>(g.runCount, 1);
    if (s.runs) {
        for (int r = 0; r < k; ++r) {
            s.runs[r] = {static_cast<std::uint16_t>(g.RunStart(r)), g.RunColour(r)};
        }
        g.runs = std::move(s.runs);
        g.runCapacity = static_cast<std::uint16_t>(s.runCapacity);
    }
    Run* runs = g.runs.get();
    for (int r = e.added == 0 ? e.index + 1 : e.index; r < k; ++r) {
        ++runs[r].start; // these runs lie after the new point
    }
    if (e.added > 0) {
        std::memmove(runs + e.index + e.added, runs + e.index, (k - e.index) * sizeof(Run));
        runs[e.index] = {static_cast<std::uint16_t>(off), c};
        if (e.added == 2) {
            runs[e.index + 1] = {static_cast<std::uint16_t>(off + 1), runs[e.index - 1].colour};
        }
    }
    g.runCount = static_cast<std::uint16_t>(k + e.added);
    g.colour = runs[0].colour;
}

void CommitLabel(Group& g, int off, InsertStorage& s) noexcept {
    const int first = g.LabelFrom(off);
    for (int i = first; i < g.labelCount; ++i) {
        ++g.labels[i].offset;
    }
    if (!s.text) {
        return;
    }
    if (s.labels) {
        std::move(g.labels.get(), g.labels.get() + g.labelCount, s.labels.get());
        g.labels = std::move(s.labels);
        g.labelCapacity = static_cast<std::uint16_t>(s.labelCapacity);
    }
    LabelEntry* labels = g.labels.get();
    std::move_backward(labels + first, labels + g.labelCount, labels + g.labelCount + 1);
    labels[first] = {static_cast<std::uint16_t>(off), s.textLength, std::move(s.text)};
    ++g.labelCount;
}

void AddPage(Group& g, InsertStorage& s) noexcept {
    if (s.pages) {
        std::move(g.pages.get(), g.pages.get() + g.pageCount, s.pages.get());
        g.pages = std::move(s.pages);
        g.pageCapacity = static_cast<std::uint16_t>(s.pageCapacity);
    }
    g.pages[g.pageCount] = Page{};
    g.pages[g.pageCount].data = std::move(s.page);
    ++g.pageCount;
}

void CommitPoint(Group& g, int off, double x, double y, InsertStorage& s) noexcept {
    if (s.page) {
        AddPage(g, s);
    }
    // Into its page; when that is full, its last point moves on to the front of the next, and
    // so on until a page with room: the group's last page.
    int p = off / kPagePoints;
    int count = g.PageSize(p);
    if (count < kPagePoints) {
        InsertIntoPage(g.pages[p], count, off & kPageMask, x, y);
    } else {
        auto carried = PopBack(g.pages[p], count);
        InsertIntoPage(g.pages[p], count - 1, off & kPageMask, x, y);
        for (++p; (count = g.PageSize(p)) == kPagePoints; ++p) {
            const auto next = PopBack(g.pages[p], count);
            InsertIntoPage(g.pages[p], count - 1, 0, carried.first, carried.second);
            carried = next;
        }
        InsertIntoPage(g.pages[p], count, 0, carried.first, carried.second);
    }
    const bool hadFinite = g.HasFinite();
    g.minOffset += g.minOffset >= off ? 1 : 0;
    g.maxOffset += g.maxOffset >= off ? 1 : 0;
    if (!IsFinite(y)) {
        ++g.nonFinite;
    } else {
        if (!hadFinite || y < g.minY) {
            g.minY = y;
            g.minOffset = static_cast<std::uint16_t>(off);
        }
        if (!hadFinite || y > g.maxY) {
            g.maxY = y;
            g.maxOffset = static_cast<std::uint16_t>(off);
        }
    }
    ++g.size;
    g.firstX = g.pages[0].X(0);
}

// Colours and labels first: they read the group's size before the point.
void CommitInsert(Group& g, int off, double x, double y, TColor c, InsertStorage& s) noexcept {
    CommitColour(g, off, c, s);
    CommitLabel(g, off, s);
    CommitPoint(g, off, x, y, s);
}

// The group made of pages [from, to) of `src`, all full, with room for `pageCapacity` pages.
// Page and label storage stay with `src` so that building it leaves `src` untouched; see
// MovePageStorage().
Group CopyPart(const Group& src, int from, int to, int pageCapacity) {
    Group h;
    const int first = from * kPagePoints;
    const int last = to * kPagePoints;
    h.size = last - first;
    h.pageCount = static_cast<std::uint16_t>(to - from);
    h.pageCapacity = static_cast<std::uint16_t>(pageCapacity);
    h.pages.reset(new Page[pageCapacity]);
    bool anyFinite = false;
    for (int p = from; p < to; ++p) {
        const Page& sp = src.pages[p];
        Page& hp = h.pages[p - from];
        hp.nonFinite = sp.nonFinite;
        hp.head = sp.head;
        hp.firstX = sp.firstX;
        hp.front = sp.front;
        hp.back = sp.back;
        hp.minOffset = sp.minOffset;
        hp.maxOffset = sp.maxOffset;
        hp.covered = sp.covered;
        h.nonFinite = static_cast<std::uint16_t>(h.nonFinite + sp.nonFinite);
        const Extremes e = PageExtremes(sp, kPagePoints);
        if (!e.any) {
            continue;
        }
        const int base = (p - from) * kPagePoints;
        if (!anyFinite || e.minY < h.minY) {
            h.minY = e.minY;
            h.minOffset = static_cast<std::uint16_t>(base + e.minOffset);
        }
        if (!anyFinite || e.maxY > h.maxY) {
            h.maxY = e.maxY;
            h.maxOffset = static_cast<std::uint16_t>(base + e.maxOffset);
        }
        anyFinite = true;
    }
    h.firstX = src.pages[from].X(0);
    const int r0 = src.RunAt(first);
    const int r1 = src.RunAt(last - 1);
    h.colour = src.RunColour(r0);
    if (r1 > r0) {
        h.runCount = h.runCapacity = static_cast<std::uint16_t>(r1 - r0 + 1);
        h.runs.reset(new Run[h.runCount]);
        for (int r = r0; r <= r1; ++r) {
            const int start = std::max(src.RunStart(r) - first, 0);
            h.runs[r - r0] = {static_cast<std::uint16_t>(start), src.RunColour(r)};
        }
    }
    const int l0 = src.LabelFrom(first);
    const int l1 = src.LabelFrom(last);
    if (l1 > l0) {
        h.labelCount = h.labelCapacity = static_cast<std::uint16_t>(l1 - l0);
        h.labels.reset(new LabelEntry[h.labelCount]);
        for (int i = l0; i < l1; ++i) {
            h.labels[i - l0].offset = static_cast<std::uint16_t>(src.labels[i].offset - first);
            h.labels[i - l0].length = src.labels[i].length;
        }
    }
    return h;
}

// Hands the pages' coordinates and the label texts of `src` to the halves CopyPart() made.
void MovePageStorage(Group& src, Group& left, Group& right) noexcept {
    for (int p = 0; p < src.pageCount; ++p) {
        Group& half = p < left.pageCount ? left : right;
        half.pages[p < left.pageCount ? p : p - left.pageCount].data = std::move(src.pages[p].data);
    }
    for (int i = 0; i < src.labelCount; ++i) {
        Group& half = i < left.labelCount ? left : right;
        half.labels[i < left.labelCount ? i : i - left.labelCount].text =
            std::move(src.labels[i].text);
    }
}

// What the index keeps for a run of groups.
struct Node {
    int count = 0;     // points
    int minGroup = -1; // a group holding the smallest finite y, -1 if none
    int maxGroup = -1;
    TColor colour = 0;     // the colour of every point, when uniform
    bool allFinite = true; // every y finite
    bool uniform = true;   // one colour throughout
};

} // namespace

struct PointStore::Impl {
    std::vector<Group> groups;
    std::vector<Node> tree; // leaves at [leaves, 2 leaves), root at 1
    int leaves = 0;         // a power of two, at least the number of groups
    int count = 0;
    bool hasFiniteY = false;
    double minY = 0;
    double maxY = 0;

    int Insert(double x, double y, std::string_view label, TColor colour);
    void InsertInGroup(int g, int off, double x, double y, std::string_view label, TColor c);
    void InsertFirst(double x, double y, std::string_view label, TColor c);
    void SplitAndInsert(int g, int off, double x, double y, std::string_view label, TColor c);

    // The group and offset of the first position whose x is not `before`; with `prefetch`, the
    // memory an insertion there touches is requested on the way.
    template <typename Before> std::pair<int, int> Find(Before before, bool prefetch = false) const;

    // Storage for an index over `groupCount` groups: empty when the current one is big enough.
    std::vector<Node> PrepareTree(int groupCount) const;
    // Room in `groups` for one more; the last step of an Add that may throw.
    void ReserveGroup();
    void RebuildTree(std::vector<Node>&& grown) noexcept;
    void UpdateLeaf(int g) noexcept;
    void NoteY(double y) noexcept;

    Node Leaf(int g) const noexcept;
    Node Combine(const Node& a, const Node& b) const noexcept;
    Node Query(int first, int last) const noexcept; // groups [first, last)
    int GroupOf(int pos) const noexcept;
    int GroupStart(int g) const noexcept;
};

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
    const Group& g = groups[lo - 1];
    const int p = PageOf(g, before);
    if (prefetch) {
        Prefetch(g, p);
    }
    return {lo - 1, PartitionPage(g, p, before)};
}

int PointStore::Impl::Insert(double x, double y, std::string_view label, TColor colour) {
    if (groups.empty()) {
        InsertFirst(x, y, label, colour);
        return 0;
    }
    const auto [g, off] = Find([x](double v) { return v <= x; }, true);
    const int pos = GroupStart(g) + off;
    if (groups[g].Full() && groups[g].pageCount == kMaxPages) {
        SplitAndInsert(g, off, x, y, label, colour);
    } else {
        InsertInGroup(g, off, x, y, label, colour);
    }
    return pos;
}

void PointStore::Impl::InsertInGroup(int g, int off, double x, double y, std::string_view label,
                                     TColor c) {
    InsertStorage s = PrepareInsert(groups[g], off, label, c);
    CommitInsert(groups[g], off, x, y, c, s);
    ++count;
    UpdateLeaf(g);
    NoteY(y);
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
// g as its extreme group, a non-finite y or a second colour.
void PointStore::Impl::UpdateLeaf(int g) noexcept {
    const Node leaf = Leaf(g);
    const Group& grp = groups[g];
    tree[leaves + g] = leaf;
    for (int i = (leaves + g) / 2; i >= 1; i /= 2) {
        Node& n = tree[i];
        ++n.count;
        if (leaf.minGroup >= 0) {
            if (n.minGroup < 0 || grp.minY < groups[n.minGroup].minY) {
                n.minGroup = g;
            }
            if (n.maxGroup < 0 || grp.maxY > groups[n.maxGroup].maxY) {
                n.maxGroup = g;
            }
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
    const int g = m_impl->GroupOf(pos);
    return m_impl->groups[g].X(pos - m_impl->GroupStart(g));
}

double PointStore::Y(int pos) const {
    CheckPosition(pos, Count());
    const int g = m_impl->GroupOf(pos);
    return m_impl->groups[g].Y(pos - m_impl->GroupStart(g));
}

std::string_view PointStore::Label(int pos) const {
    CheckPosition(pos, Count());
    const int g = m_impl->GroupOf(pos);
    const int off = pos - m_impl->GroupStart(g);
    const Group& grp = m_impl->groups[g];
    const int i = grp.LabelFrom(off);
    if (i == grp.labelCount || grp.labels[i].offset != off) {
        return {};
    }
    return {grp.labels[i].text.get(), grp.labels[i].length};
}

TColor PointStore::Colour(int pos) const {
    CheckPosition(pos, Count());
    const int g = m_impl->GroupOf(pos);
    const Group& grp = m_impl->groups[g];
    return grp.RunColour(grp.RunAt(pos - m_impl->GroupStart(g)));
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
    return m_impl && m_impl->hasFiniteY;
}

double PointStore::MinY() const noexcept {
    assert(HasFiniteY());
    return HasFiniteY() ? m_impl->minY : std::numeric_limits<double>::quiet_NaN();
}

double PointStore::MaxY() const noexcept {
    assert(HasFiniteY());
    return HasFiniteY() ? m_impl->maxY : std::numeric_limits<double>::quiet_NaN();
}

int PointStore::LowerBound(double value) const {
    return PartitionPoint([value](double x) { return x < value; });
}

int PointStore::UpperBound(double value) const {
    return PartitionPoint([value](double x) { return x <= value; });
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

// Offsets [from, to) of page p of `g`, whose first point is at position `start`.
void SummarizePage(const Group& g, int p, int start, int from, int to, SummaryBuilder& out) {
    const Page& page = g.pages[p];
    const int count = g.PageSize(p);
    if (from == 0 && to == count) {
        const Extremes e = PageExtremes(page, count);
        if (e.any) {
            out.AddMin(e.minY, start + e.minOffset);
            out.AddMax(e.maxY, start + e.maxOffset);
        }
        out.AddFinite(page.nonFinite == 0);
        return;
    }
    Extremes e;
    e.Take(page, from, to);
    if (e.any) {
        out.AddMin(e.minY, start + e.minOffset);
        out.AddMax(e.maxY, start + e.maxOffset);
    }
    out.AddFinite(page.nonFinite == 0 || AllFinite(page, from, to));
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
    const int gf = impl.GroupOf(first);
    const int gl = impl.GroupOf(last - 1);
    const int startF = impl.GroupStart(gf);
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
    const int startL = impl.GroupStart(gl);
    SummarizeGroup(impl.groups[gl], startL, 0, last - startL, out);
    return out.summary;
}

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
        bytes += g.pageCount * 2 * kPagePoints * sizeof(double) + g.pageCapacity * sizeof(Page) +
                 g.runCapacity * sizeof(Run) + g.labelCapacity * sizeof(LabelEntry);
        for (int i = 0; i < g.labelCount; ++i) {
            bytes += g.labels[i].length;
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
    const int g = m_impl->GroupOf(pos);
    const Group& grp = m_impl->groups[g];
    const int off = pos - m_impl->GroupStart(g);
    const int p = off / kPagePoints;
    const Page& page = grp.pages[p];
    const int i = off & kPageMask;
    const int ring = (page.head + i) & kPageMask;
    const int run = grp.RunAt(off);
    const int count =
        std::min({limit, grp.PageSize(p) - i, kPagePoints - ring, grp.RunEnd(run) - off});
    return {page.data.get() + 2 * ring, count, grp.RunColour(run)};
}

} // namespace chart

#ifdef DERIVPLOT_FAULT_INJECTION
namespace chart::testing {

void FailAddAfter(int n) {
    assert(n >= 0);
    t_addsBeforeFailure = n;
}

void ClearAddFailure() {
    t_addsBeforeFailure = -1;
}

} // namespace chart::testing
#endif
