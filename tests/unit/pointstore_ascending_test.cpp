// Runs of ascending x, the pattern of every sampling run: points at or beyond the last x, which
// go at the very end; points that land right after the one added before (the equal x of an
// earlier run); and what follows when x goes back down. Every case is checked against a plain
// sorted vector: each Add's position, and at checkpoints everything the store shows, with
// summaries of the ranges around each of the store's page boundaries.
#include "support/named.h"
#include "support/pointreference.h"
#include "toolkit/points/faultinjection.h"
#include "toolkit/points/page.h"
#include "toolkit/points/pointstore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using testing_named::PrintTo;
using toolkit::PointStore;
using toolkit::points::kMaxPages;
using toolkit::points::kPagePoints;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = 3.141592653589793;
// Points in a full group of pages: an ascending run longer than this splits groups.
constexpr int kGroupPoints = kMaxPages * kPagePoints;

using testing_points::Point;

// A point of the series' own colour, without a label.
Point Plain(double x, double y) {
    return {x, y, "", clRed};
}

using testing_points::Reference;

// Positions, points, extremes and summaries of the store against the model's.
void ExpectSame(const PointStore& store, const Reference& model) {
    const int n = model.Count();
    ASSERT_EQ(store.Count(), n);
    int expected = 0;
    store.ForEach(0, n, [&](int pos, double x, double y, TColor colour) {
        ASSERT_EQ(pos, expected++);
        ASSERT_EQ((Point{x, y, std::string(store.Label(pos)), colour}), model.At(pos))
            << "at " << pos;
    });
    for (int pos = 0; pos < n; pos += 61) {
        ASSERT_EQ(
            (Point{store.X(pos), store.Y(pos), std::string(store.Label(pos)), store.Colour(pos)}),
            model.At(pos))
            << "at " << pos;
    }
    if (n == 0) {
        return;
    }
    EXPECT_EQ(store.MinX(), model.At(0).x);
    EXPECT_EQ(store.MaxX(), model.At(n - 1).x);

    // The range [first, last) as the model sees it.
    const auto check = [&](int first, int last) {
        first = std::clamp(first, 0, n);
        last = std::clamp(last, first, n);
        bool anyFinite = false;
        bool allFinite = true;
        bool uniform = true;
        double minY = kInf;
        double maxY = -kInf;
        for (int pos = first; pos < last; ++pos) {
            const Point& p = model.At(pos);
            allFinite = allFinite && std::isfinite(p.y);
            uniform = uniform && p.colour == model.At(first).colour;
            if (std::isfinite(p.y)) {
                anyFinite = true;
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
        }
        SCOPED_TRACE("range " + std::to_string(first) + ".." + std::to_string(last));
        const PointStore::Summary s = store.Summarize(first, last);
        EXPECT_EQ(s.allFinite, allFinite);
        EXPECT_EQ(s.uniformColour, uniform);
        ASSERT_EQ(s.minYPos >= 0, anyFinite);
        ASSERT_EQ(s.maxYPos >= 0, anyFinite);
        if (anyFinite) {
            ASSERT_GE(s.minYPos, first);
            ASSERT_LT(s.minYPos, last);
            ASSERT_GE(s.maxYPos, first);
            ASSERT_LT(s.maxYPos, last);
            EXPECT_EQ(store.Y(s.minYPos), minY);
            EXPECT_EQ(store.Y(s.maxYPos), maxY);
        }
    };
    check(0, n);
    const PointStore::Summary all = store.Summarize(0, n);
    ASSERT_EQ(store.HasFiniteY(), all.minYPos >= 0);
    if (store.HasFiniteY()) {
        EXPECT_EQ(store.MinY(), store.Y(all.minYPos));
        EXPECT_EQ(store.MaxY(), store.Y(all.maxYPos));
    }
    // Around each page boundary the store would have if its pages were all full, and from there
    // over whole pages and groups: wherever its pages lie, these ranges cut them every way.
    for (int edge = kPagePoints; edge < n + kPagePoints; edge += kPagePoints) {
        check(edge - 1, edge + 1);
        check(edge - kPagePoints, edge);
        check(edge - 3, edge + kPagePoints + 3);
        check(edge, edge + kGroupPoints / 2 + 5);
    }
    check(n / 3, 2 * n / 3);
}

// ---- the cases

struct AscendingCase {
    const char* name;
    std::vector<Point> (*points)();
};

// Sampling runs of the program's shape: x from -pi in steps of 0.01 while x <= pi; y of the
// k-th point of a run.
std::vector<Point> SamplingRuns(int runs, double (*y)(int k, double x)) {
    std::vector<Point> points;
    for (int r = 0; r < runs; ++r) {
        int k = 0;
        for (double x = -kPi; x <= kPi; x += 0.01, ++k) {
            points.push_back(Plain(x, y(k, x)));
        }
    }
    return points;
}

const AscendingCase kCases[] = {
    // Every point at the end, across pages, new pages and the splits of full groups.
    {"ascending_across_pages_and_groups",
     [] {
         std::vector<Point> points;
         for (int i = 0; i < 3 * kGroupPoints + 300; ++i) {
             points.push_back(Plain(i * 0.5, 100 * std::sin(i * 0.37)));
         }
         return points;
     }},
    // Each x five times: an equal x goes after its equals, at the end.
    {"equal_x_at_the_end",
     [] {
         std::vector<Point> points;
         for (int i = 0; i < 2 * kGroupPoints; ++i) {
             points.push_back(Plain(static_cast<double>(i / 5), std::cos(i * 0.11)));
         }
         return points;
     }},
    // Each point a new largest y, then each a new smallest: the extremes are always the last.
    {"every_y_a_new_extreme",
     [] {
         std::vector<Point> points;
         for (int i = 0; i < kGroupPoints + 1000; ++i) {
             points.push_back(Plain(static_cast<double>(i), static_cast<double>(i)));
         }
         for (int i = 0; i < kGroupPoints + 1000; ++i) {
             points.push_back(Plain(static_cast<double>(kGroupPoints + 1000 + i), -1.0 * i));
         }
         return points;
     }},
    // NaN and infinite y at the first, middle and last point of each page's worth, and whole
    // pages and a group of NaN before finite y come back.
    {"non_finite_y_at_page_edges",
     [] {
         std::vector<Point> points;
         for (int i = 0; i < 2 * kGroupPoints + 2000; ++i) {
             const int inPage = i % kPagePoints;
             double y = std::sin(i * 0.05);
             if (inPage == 0) {
                 y = kNaN;
             } else if (inPage == kPagePoints - 1) {
                 y = kInf;
             } else if (inPage == kPagePoints / 2) {
                 y = -kInf;
             }
             if (i >= kGroupPoints / 2 && i < kGroupPoints / 2 + kGroupPoints + 700) {
                 y = kNaN;
             }
             points.push_back(Plain(static_cast<double>(i), y));
         }
         return points;
     }},
    // -inf first; +inf at the end, after which finite x no longer go at the end but before it.
    {"infinite_x_at_both_ends",
     [] {
         std::vector<Point> points{Plain(-kInf, 1), Plain(-kInf, 2), Plain(-kInf, 3)};
         for (int i = 0; i < 1500; ++i) {
             points.push_back(Plain(static_cast<double>(i), std::sin(i * 0.2)));
         }
         points.push_back(Plain(kInf, 4));
         points.push_back(Plain(kInf, 5));
         for (int i = 1500; i < 2000; ++i) {
             points.push_back(Plain(static_cast<double>(i), std::sin(i * 0.2)));
         }
         points.push_back(Plain(kInf, 6));
         points.push_back(Plain(-kInf, 7));
         for (int i = 2000; i < 2300; ++i) {
             points.push_back(Plain(static_cast<double>(i), std::sin(i * 0.2)));
         }
         return points;
     }},
    // Ascending x whose colour changes in stretches and now and then for a single point, and
    // with a label here and there: each such point needs a new colour run or a label.
    {"colour_and_label_changes",
     [] {
         constexpr TColor palette[] = {clRed, clBlue, clGreen};
         std::vector<Point> points;
         for (int i = 0; i < kGroupPoints + 3000; ++i) {
             Point p{static_cast<double>(i), std::sin(i * 0.01), "", palette[i / 300 % 3]};
             if (i % 1000 == 999) {
                 p.colour = clWhite;
             }
             if (i % 701 == 700) {
                 p.label = "label " + std::to_string(i);
             }
             points.push_back(std::move(p));
         }
         return points;
     }},
    // An ascending run, then x back down into it and ascending again over equal x, then below
    // everything, then ascending on from there beyond the end.
    {"back_down_after_a_run",
     [] {
         std::vector<Point> points;
         for (int i = 0; i < 4000; ++i) {
             points.push_back(Plain(static_cast<double>(i), std::sin(i * 0.3)));
         }
         for (int i = 1000; i < 3000; ++i) {
             points.push_back(Plain(static_cast<double>(i), std::cos(i * 0.3)));
         }
         for (int i = -5; i < 6000; i += 2) {
             points.push_back(Plain(static_cast<double>(i), std::sin(i * 0.7)));
         }
         for (int i = 3000; i > 2000; --i) {
             points.push_back(Plain(static_cast<double>(i), 0.5));
         }
         return points;
     }},
    // The program's pattern: each run's points land right after their twins of earlier runs,
    // through full pages and splits of full groups.
    {"twin_runs",
     [] {
         return SamplingRuns(24, [](int, double x) { return std::exp(std::sin(2 * x)); });
     }},
    // The same with y rising along each run, so that a page's last point is its largest y.
    {"twin_runs_rising_y",
     [] {
         return SamplingRuns(16, [](int, double x) { return x; });
     }},
    // The same with NaN and infinite y at some abscissae, handed on through full pages.
    {"twin_runs_non_finite_y",
     [] {
         return SamplingRuns(16, [](int k, double x) {
             return k % 37 == 5 ? kNaN : (k % 53 == 7 ? -kInf : std::sin(x));
         });
     }},
    // A single infinite y in the middle of groups of finite ones, away from any page's start.
    {"one_infinite_y",
     [] {
         std::vector<Point> points;
         for (int i = 0; i < 3 * kGroupPoints; ++i) {
             const bool odd = i == 3 * kGroupPoints / 2 + 17;
             points.push_back(Plain(static_cast<double>(i), odd ? kInf : std::sin(i * 0.01)));
         }
         return points;
     }},
    // Ascending x with y that tie, are zeros of either sign, or hold still for whole pages: no
    // such y is a new extreme of its page, group or store.
    {"equal_y_and_signed_zeros",
     [] {
         constexpr double pattern[] = {0.0, -0.0, 1.0, 1.0, -0.0, -1.0, -1.0, 0.0};
         std::vector<Point> points;
         for (int i = 0; i < kGroupPoints + 2 * kPagePoints; ++i) {
             const bool still = i / kPagePoints % 3 == 1;
             points.push_back(Plain(static_cast<double>(i), still ? 0.5 : pattern[i % 8]));
         }
         return points;
     }},
    // New smallest and largest y at the first and last point of pages and at the points where
    // the groups of an ascending run split, each followed by a NaN or an infinity.
    {"new_extremes_at_page_and_group_edges",
     [] {
         std::vector<Point> points;
         double record = 1;
         for (int i = 0; i < 3 * kGroupPoints; ++i) {
             const int inPage = i % kPagePoints;
             double y = std::sin(i * 0.2);
             if (inPage == 0 || inPage == kPagePoints - 1 || i % (kGroupPoints / 2) == 0) {
                 record *= 1.5;
                 y = i % 2 == 0 ? record : -record;
             } else if (inPage == 1) {
                 y = i % 3 == 0 ? kNaN : -kInf;
             }
             points.push_back(Plain(static_cast<double>(i), y));
         }
         return points;
     }},
    // Twin runs in which every 50th point goes back three steps before the run goes on.
    {"twin_runs_stepping_back",
     [] {
         std::vector<Point> points;
         for (int r = 0; r < 12; ++r) {
             int k = 0;
             for (double x = -kPi; x <= kPi; x += 0.01, ++k) {
                 points.push_back(Plain(x, std::sin(x)));
                 if (k % 50 == 49) {
                     points.push_back(Plain(x - 0.03, std::cos(x)));
                 }
             }
         }
         return points;
     }},
};

class AscendingRun : public ::testing::TestWithParam<AscendingCase> {};

TEST_P(AscendingRun, PlacesEveryPointAsASortedVectorDoes) {
    PointStore store;
    Reference model;
    const std::vector<Point> points = GetParam().points();
    double minY = kInf; // of the finite y added so far
    double maxY = -kInf;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point& p = points[i];
        if (i % 500 == 250) {
            // A refused Add in the middle of a run changes nothing; the run goes on after it.
            EXPECT_THROW(store.Add(kNaN, p.y, p.label, p.colour), std::invalid_argument);
            toolkit::testing::FailAddAfter(0);
            EXPECT_THROW(store.Add(p.x, p.y, p.label, p.colour), std::bad_alloc);
            ASSERT_EQ(store.Count(), model.Count());
        }
        ASSERT_EQ(store.Add(p.x, p.y, p.label, p.colour), model.Add(p))
            << "add " << i << " of x " << p.x;
        // The store's extremes and those of the whole range, from its index, after every Add.
        if (std::isfinite(p.y)) {
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        ASSERT_EQ(store.HasFiniteY(), minY <= maxY) << "add " << i;
        const PointStore::Summary all = store.Summarize(0, store.Count());
        ASSERT_EQ(all.minYPos >= 0, minY <= maxY) << "add " << i;
        if (minY <= maxY) {
            ASSERT_EQ(store.MinY(), minY) << "add " << i;
            ASSERT_EQ(store.MaxY(), maxY) << "add " << i;
            ASSERT_EQ(store.Y(all.minYPos), minY) << "add " << i;
            ASSERT_EQ(store.Y(all.maxYPos), maxY) << "add " << i;
        }
        if (i % 1999 == 0) {
            SCOPED_TRACE("after " + std::to_string(i + 1) + " adds");
            ExpectSame(store, model);
        }
    }
    SCOPED_TRACE("at the end");
    ExpectSame(store, model);
}

INSTANTIATE_TEST_SUITE_P(Cases, AscendingRun, ::testing::ValuesIn(kCases),
                         testing_named::CaseName());

} // namespace
