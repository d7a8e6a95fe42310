/*
 * Inserts one point into a group of pages and cuts a full group into two parts. PrepareInsert
 * plans the colour runs and gathers new storage in an InsertStorage, and CommitInsert uses that
 * storage to edit runs, then labels, then coordinates. The storage fits only the group and offset
 * it was prepared for, so neither may change in between. For a split, CopyPart builds each half
 * from a group it leaves intact, and MovePageStorage then hands over the coordinates and label
 * texts, after which the halves can take insertions.
 */
#include "toolkit/points/group.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace toolkit::points {

ColourEdit PlanColour(const Group& g, int off, TColor c) {
    if (g.size == 0 || (g.Uniform() && c == g.colour)) {
        return {0, 0};
    }
    // The run before the point is tried first, so a point on the boundary of two runs extends the
    // left one if the colours match, and the right one is considered only after that.
    if (off > 0) {
        const int p = g.RunAt(off - 1);
        if (g.RunColour(p) == c) {
            return {0, p};
        }
    }
    // Handled before RunAt(off) because no run begins at or holds the offset past the end. A
    // uniform group counts as one run here, so the new run gets index 1.
    if (off == g.size) {
        return {1, g.Uniform() ? 1 : g.runCount};
    }
    const int r = g.RunAt(off);
    if (g.RunStart(r) != off) {
        return {2, r + 1}; // inside run r: it is cut in two around the new point
    }
    return g.RunColour(r) == c ? ColourEdit{0, r} : ColourEdit{1, r};
}

InsertStorage PrepareInsert(const Group& g, int off, std::string_view label, TColor c) {
    InsertStorage s;
    s.colour = PlanColour(g, off, c);
    // An empty group counts as full, since 0 points equal 0 pages, so the first page is allocated
    // here too. The caller splits a group of kMaxPages full pages instead of coming here, which
    // the assertion relies on.
    if (g.Full()) {
        assert(g.pageCount < kMaxPages);
        s.page.reset(new double[2 * kPagePoints]);
        if (g.pageCount == g.pageCapacity) {
            s.pageCapacity = std::min(g.pageCapacity + kListStep, kMaxPages);
            s.pages.reset(new Page[s.pageCapacity]);
        }
    }
    if (s.colour.added > 0) {
        // A uniform group stores no runs, yet its single implied run needs a slot once a second
        // colour arrives, hence at least 1.
        const int needed = std::max<int>(g.runCount, 1) + s.colour.added;
        if (needed > g.runCapacity) {
            s.runCapacity = needed + kListStep;
            s.runs.reset(new Run[s.runCapacity]);
        }
    }
    // An empty label leaves `text` null, which CommitLabel takes to mean that the point has no
    // label.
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
    // Going through RunStart and RunColour also writes out the implied run of a uniform group, as
    // start 0 with the group's colour.
    if (s.runs) {
        for (int r = 0; r < k; ++r) {
            s.runs[r] = {static_cast<std::uint16_t>(g.RunStart(r)), g.RunColour(r)};
        }
        g.runs = std::move(s.runs);
        g.runCapacity = static_cast<std::uint16_t>(s.runCapacity);
    }
    Run* runs = g.runs.get();
    // A joined run keeps its start and only later runs shift. With runs added, the run at `index`
    // lies after the point and shifts as well.
    for (int r = e.added == 0 ? e.index + 1 : e.index; r < k; ++r) {
        ++runs[r].start; // these runs lie after the new point
    }
    if (e.added > 0) {
        // With runs starting at 0 and 5, a third colour at offset 3 gives the edit {2, 1}: 5 has
        // become 6, that run moves to slot 3, and slots 1 and 2 get starts 3 and 4. The starts are
        // then 0, 3, 4, 6, and the run at 4 takes the colour of the run that was cut.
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
    // The label of the point now at `off` moves up with it, even when the new point has none. With
    // labels at 2 and 5, a labelled point at 5 gives 2, 5, 6, so the list stays sorted.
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
    // The group's size is still the old one, so PageSize gives 0 for the new page, and CommitPoint
    // finds room there.
    ++g.pageCount;
}

NewExtremes CommitPoint(Group& g, int off, double x, double y, InsertStorage& s) noexcept {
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
            carried = PassOn(g.pages[p], carried.first, carried.second);
        }
        InsertIntoPage(g.pages[p], count, 0, carried.first, carried.second);
    }
    // Offsets shift before NoteGroupArrival, which may store `off` itself as an extreme's place;
    // shifting afterwards would push that one up too. That call also raises the size, which the
    // PageSize calls above need unchanged.
    g.minOffset += g.minOffset >= off ? 1 : 0;
    g.maxOffset += g.maxOffset >= off ? 1 : 0;
    const NewExtremes taken = NoteGroupArrival(g, off, y);
    g.firstX = g.pages[0].X(0);
    return taken;
}

// Colours and labels first: they read the group's size before the point.
NewExtremes CommitInsert(Group& g, int off, double x, double y, TColor c,
                         InsertStorage& s) noexcept {
    CommitColour(g, off, c, s);
    CommitLabel(g, off, s);
    return CommitPoint(g, off, x, y, s);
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
        // A page without a finite y adds only to the non-finite count. The strict comparisons
        // below keep the earlier page when two share an extreme.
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
    // Read from `src` because the new pages have no coordinates until MovePageStorage runs.
    h.firstX = src.pages[from].X(0);
    const int r0 = src.RunAt(first);
    const int r1 = src.RunAt(last - 1);
    h.colour = src.RunColour(r0);
    // A part lying within one run keeps runCount at 0, the uniform form, even if `src` has several
    // runs.
    if (r1 > r0) {
        h.runCount = h.runCapacity = static_cast<std::uint16_t>(r1 - r0 + 1);
        h.runs.reset(new Run[h.runCount]);
        for (int r = r0; r <= r1; ++r) {
            // The first run may begin before the part: one starting 10 points earlier gets 0, not
            // -10, which would wrap in the unsigned field.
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
    // The halves must be adjacent, start at page 0 and still have the counts CopyPart gave them,
    // since those counts decide where each page and label goes. An insertion into either half
    // therefore has to wait until this is done.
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

} // namespace toolkit::points
