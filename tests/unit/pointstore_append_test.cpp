// A point put after a page's last one by AppendToPage, the store's short way for ascending runs,
// against the general insertion at the same offset: from pages in every state the store leaves
// (points loose at the front, covered, a loose back, nothing finite, a wrapped ring) and with y
// that tie, change sign at zero, are not finite or are new extremes at every point, the two
// pages must agree in their points and in everything their summaries are made of.
#include "support/named.h"
#include "toolkit/points/page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using testing_named::PrintTo;
using namespace toolkit::points;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

Page NewPage() {
    Page p;
    p.data = std::make_unique<double[]>(2 * kPagePoints);
    return p;
}

// ---- the pages before the appends

struct StartCase {
    const char* name;
    int (*build)(Page& p); // fills a new page, returns its count
    int room;              // appends it can take (the loose back may grow to kRecoveredBack + 1)
};

// `n` points put at the end by the general insertion.
int InsertAtEnd(Page& p, int count, int n, double (*y)(int)) {
    for (int i = 0; i < n; ++i, ++count) {
        InsertIntoPage(p, count, count, count, y(i));
    }
    return count;
}

const StartCase kStarts[] = {
    {"one_point", [](Page& p) { return InsertAtEnd(p, 0, 1, [](int) { return 2.0; }); },
     kPagePoints - 1},
    // Fewer than the loose front holds: every point is still loose there.
    {"all_loose_at_the_front",
     [](Page& p) { return InsertAtEnd(p, 0, kLooseFront - 3, [](int i) { return 0.5 * i; }); },
     kPagePoints - kLooseFront + 3},
    {"covered_up_to_the_end",
     [](Page& p) { return InsertAtEnd(p, 0, 100, [](int i) { return std::sin(i * 0.3); }); },
     kPagePoints - 100},
    // Folded in with no finite y: nothing is covered.
    {"nothing_finite_covered",
     [](Page& p) { return InsertAtEnd(p, 0, kLooseFront + 5, [](int) { return kNaN; }); },
     kPagePoints - kLooseFront - 5},
    // A full page that gave up points from its end: the extremes recovered, a loose back left.
    {"loose_back_after_pops",
     [](Page& p) {
         int count = InsertAtEnd(p, 0, kPagePoints, [](int i) { return std::cos(i * 0.1); });
         for (int i = 0; i < 12; ++i) {
             PopBack(p, count--);
         }
         return count;
     },
     12}, // the loose back, kRecoveredBack less 11 after the pops, grows back to its bound
    // Points put first, one before another: the ring's head has moved back past its start, so
    // appends run across the ring's end.
    {"ring_wrapped_by_inserts_at_the_front",
     [](Page& p) {
         int count = 0;
         for (int i = 0; i < 40; ++i, ++count) {
             InsertIntoPage(p, count, 0, -i, std::sin(i * 0.7));
         }
         return count;
     },
     kPagePoints - 40},
    // Points handed on through a full page, which joined its loose front.
    {"full_page_handed_points_then_popped",
     [](Page& p) {
         int count = InsertAtEnd(p, 0, kPagePoints, [](int i) { return 1.0 * (i % 7); });
         for (int i = 0; i < 5; ++i) {
             PassOn(p, -1.0 - i, i % 2 == 0 ? -3.0 : kInf);
         }
         PopBack(p, count--);
         return count;
     },
     1},
};

// ---- the y appended

struct YCase {
    const char* name;
    std::vector<double> ys;
};

std::vector<double> Repeated(std::vector<double> pattern, int n) {
    std::vector<double> ys;
    for (int i = 0; i < n; ++i) {
        ys.push_back(pattern[i % pattern.size()]);
    }
    return ys;
}

const YCase kYs[] = {
    {"ties_and_signed_zeros", Repeated({0.0, -0.0, 0.0, 1.0, 1.0, -1.0, -1.0, -0.0}, 300)},
    {"nan_and_infinities", Repeated({kNaN, kInf, -kInf, 5.0, kNaN, -5.0, kInf, 5.0}, 300)},
    {"new_extreme_at_every_point",
     [] {
         std::vector<double> ys;
         for (int i = 0; i < 300; ++i) {
             ys.push_back(i % 2 == 0 ? 10.0 + i : -10.0 - i);
         }
         return ys;
     }()},
    {"first_finite_after_non_finite", Repeated({kNaN, kNaN, -kInf, kNaN, 3.0, 3.0, 2.0, 4.0}, 300)},
};

// ---- the comparison

// What a page's state means: its points, counts, loose ends and, while it has them, its
// covered extremes (their offsets mean nothing while nothing is covered).
void ExpectSamePage(const Page& a, const Page& b, int count) {
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(std::bit_cast<std::uint64_t>(a.X(i)), std::bit_cast<std::uint64_t>(b.X(i)))
            << "x at " << i;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(a.Y(i)), std::bit_cast<std::uint64_t>(b.Y(i)))
            << "y at " << i;
    }
    EXPECT_EQ(a.firstX, b.firstX);
    EXPECT_EQ(a.nonFinite, b.nonFinite);
    EXPECT_EQ(a.head, b.head);
    EXPECT_EQ(a.front, b.front);
    EXPECT_EQ(a.back, b.back);
    ASSERT_EQ(a.covered, b.covered);
    if (a.covered) {
        EXPECT_EQ(a.minOffset, b.minOffset);
        EXPECT_EQ(a.maxOffset, b.maxOffset);
    }
}

// The smallest and largest finite y of a page's points, and how many are not finite, read
// point by point.
void ExpectTrueExtremes(const Page& p, int count) {
    int nonFinite = 0;
    bool any = false;
    double minY = 0;
    double maxY = 0;
    for (int i = 0; i < count; ++i) {
        const double y = p.Y(i);
        if (!std::isfinite(y)) {
            ++nonFinite;
            continue;
        }
        minY = any ? std::min(minY, y) : y;
        maxY = any ? std::max(maxY, y) : y;
        any = true;
    }
    EXPECT_EQ(p.nonFinite, nonFinite);
    const Extremes e = PageExtremes(p, count);
    ASSERT_EQ(e.any, any);
    if (any) {
        EXPECT_EQ(p.Y(e.minOffset), minY);
        EXPECT_EQ(p.Y(e.maxOffset), maxY);
    }
}

class AppendToPageCase : public ::testing::TestWithParam<std::tuple<StartCase, YCase>> {};

TEST_P(AppendToPageCase, LeavesThePageAsTheGeneralInsertionAtTheEnd) {
    const auto& [start, ys] = GetParam();
    Page appended = NewPage();
    Page inserted = NewPage();
    const int first = start.build(appended);
    ASSERT_EQ(start.build(inserted), first);
    ASSERT_LE(start.room, kPagePoints - first);
    ASSERT_NO_FATAL_FAILURE(ExpectSamePage(appended, inserted, first));
    const int n = std::min<int>(start.room, static_cast<int>(ys.ys.size()));
    for (int k = 0; k < n; ++k) {
        const int count = first + k;
        const double x = 1000.0 + k;
        AppendToPage(appended, count, x, ys.ys[k]);
        InsertIntoPage(inserted, count, count, x, ys.ys[k]);
        SCOPED_TRACE("append " + std::to_string(k) + " onto " + std::to_string(count) + " points");
        ASSERT_NO_FATAL_FAILURE(ExpectSamePage(appended, inserted, count + 1));
        ASSERT_NO_FATAL_FAILURE(ExpectTrueExtremes(appended, count + 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AppendToPageCase,
                         ::testing::Combine(::testing::ValuesIn(kStarts), ::testing::ValuesIn(kYs)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_then_" +
                                    std::get<1>(info.param).name;
                         });

} // namespace
