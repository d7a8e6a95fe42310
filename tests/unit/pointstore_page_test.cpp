// A page of the point store under what groups do to it: points handed on through it (the last
// one leaves, a new one comes in at the front) and points inserted after one left, at the end
// or in the middle. With y that rise (the largest always about to leave), fall, tie, change sign
// at zero or are not finite, the page must hold the points a plain list holds, count its
// non-finite y, and give the true extremes from what it keeps and its loose back.
#include "support/named.h"
#include "toolkit/points/page.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using testing_named::PrintTo;
using namespace toolkit::points;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct YCase {
    const char* name;
    double (*y)(int i); // the y of the i-th point that enters the page
};

const YCase kYs[] = {
    {"rising",
     [](int i) {
         return 0.5 * i;
     }},
    {"falling",
     [](int i) {
         return -0.5 * i;
     }},
    {"ties_and_signed_zeros",
     [](int i) {
         return i % 3 == 0 ? 0.0 : i % 3 == 1 ? -0.0 : 1.0;
     }},
    {"nan_and_infinities",
     [](int i) {
         return i % 4 == 0 ? kNaN : i % 4 == 1 ? kInf : i % 4 == 2 ? -kInf : i * 0.1;
     }},
    {"nothing_finite",
     [](int i) {
         return i % 2 == 0 ? kNaN : kInf;
     }},
    {"new_extreme_at_every_point",
     [](int i) {
         return i % 2 == 0 ? 1.0 * i : -1.0 * i;
     }},
    {"wave",
     [](int i) {
         return std::sin(i * 0.05);
     }},
};

// What each step does to the full page once its last point has left: where the next point goes.
struct WorkCase {
    const char* name;
    int (*offset)(int step); // offset of the insertion into the page's 255 points
};

const WorkCase kWork[] = {
    {"handed_on_at_the_front",
     [](int) {
         return 0;
     }},
    {"inserted_at_the_end",
     [](int) {
         return kPagePoints - 1;
     }},
    {"inserted_in_the_middle",
     [](int step) {
         return 100 + step % 50;
     }},
    {"inserted_near_the_end",
     [](int step) {
         return kPagePoints - 1 - step % 40;
     }},
    {"anywhere",
     [](int step) {
         return step * 97 % kPagePoints;
     }},
};

// The page against the list: points, non-finite count and extremes.
void ExpectPage(const Page& p, const std::deque<std::pair<double, double>>& model) {
    const int count = static_cast<int>(model.size());
    int nonFinite = 0;
    bool any = false;
    double minY = 0;
    double maxY = 0;
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(std::bit_cast<std::uint64_t>(p.X(i)),
                  std::bit_cast<std::uint64_t>(model[i].first))
            << "x at " << i;
        const double y = p.Y(i);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(y), std::bit_cast<std::uint64_t>(model[i].second))
            << "y at " << i;
        if (!std::isfinite(y)) {
            ++nonFinite;
            continue;
        }
        minY = any ? std::min(minY, y) : y;
        maxY = any ? std::max(maxY, y) : y;
        any = true;
    }
    EXPECT_EQ(p.firstX, model.front().first);
    EXPECT_EQ(p.nonFinite, nonFinite);
    EXPECT_LE(p.back, kLooseBack + 1);
    const Extremes e = PageExtremes(p, count);
    ASSERT_EQ(e.any, any);
    if (any) {
        EXPECT_EQ(e.minY, minY);
        EXPECT_EQ(e.maxY, maxY);
        EXPECT_EQ(p.Y(e.minOffset), minY);
        EXPECT_EQ(p.Y(e.maxOffset), maxY);
    }
}

class PageCase : public ::testing::TestWithParam<std::tuple<YCase, WorkCase>> {};

TEST_P(PageCase, KeepsItsPointsAndTheirExtremes) {
    const auto& [ys, work] = GetParam();
    Page page;
    page.data = std::make_unique<double[]>(2 * kPagePoints);
    std::deque<std::pair<double, double>> model;
    int entered = 0;
    // Filled at the end, as the last page of a group is.
    for (; entered < kPagePoints; ++entered) {
        const int count = static_cast<int>(model.size());
        InsertIntoPage(page, count, count, entered, ys.y(entered));
        model.emplace_back(entered, ys.y(entered));
    }
    ASSERT_NO_FATAL_FAILURE(ExpectPage(page, model));
    // Three times round the ring: every point leaves, wherever the extremes were.
    for (int step = 0; step < 3 * kPagePoints; ++step, ++entered) {
        const std::pair<double, double> last = PopBack(page, kPagePoints);
        ASSERT_EQ(last.first, model.back().first) << "step " << step;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(last.second),
                  std::bit_cast<std::uint64_t>(model.back().second))
            << "step " << step;
        model.pop_back();
        const int i = work.offset(step);
        const double x = i == 0 ? model.front().first - 1 : model[i - 1].first;
        InsertIntoPage(page, kPagePoints - 1, i, x, ys.y(entered));
        model.insert(model.begin() + i, {x, ys.y(entered)});
        SCOPED_TRACE("step " + std::to_string(step) + ", inserted at " + std::to_string(i));
        ASSERT_NO_FATAL_FAILURE(ExpectPage(page, model));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PageCase,
                         ::testing::Combine(::testing::ValuesIn(kYs), ::testing::ValuesIn(kWork)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

} // namespace
