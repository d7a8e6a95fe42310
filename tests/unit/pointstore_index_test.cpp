// One point inserted into a group in the middle of a store of many: whatever it changes of its
// group (a second colour, a first non-finite y, a new extreme) must show in the summaries of
// ranges that take that group whole, which read the index over the groups, and whatever it does
// not change must stay. Each summary is held against one computed point by point.
#include "support/named.h"
#include "toolkit/points/page.h"
#include "toolkit/points/pointstore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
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
// An ascending run of this many points leaves about eight groups.
constexpr int kPoints = 4 * kMaxPages * kPagePoints;

struct MiddleInsertCase {
    const char* name;
    double y;
    const char* label;
    TColor colour;
};

const MiddleInsertCase kCases[] = {
    {"same_colour_within_the_extremes", 0.25, "", clRed},
    {"other_colour_within_the_extremes", 0.25, "", clBlue},
    {"labelled_within_the_extremes", 0.25, "mark", clRed},
    {"same_colour_new_largest_y", 7.0, "", clRed},
    {"same_colour_new_smallest_y", -7.0, "", clRed},
    {"other_colour_new_largest_y", 7.0, "", clBlue},
    {"same_colour_nan", kNaN, "", clRed},
    {"same_colour_infinity", -kInf, "", clRed},
    {"other_colour_nan", kNaN, "", clGreen},
};

// The summary of [first, last) point by point.
void ExpectSummary(const PointStore& store, int first, int last) {
    bool allFinite = true;
    bool uniform = true;
    bool any = false;
    double minY = 0;
    double maxY = 0;
    const TColor firstColour = store.Colour(first);
    store.ForEach(first, last, [&](int, double, double y, TColor colour) {
        uniform = uniform && colour == firstColour;
        if (!std::isfinite(y)) {
            allFinite = false;
            return;
        }
        minY = any ? std::min(minY, y) : y;
        maxY = any ? std::max(maxY, y) : y;
        any = true;
    });
    SCOPED_TRACE("range " + std::to_string(first) + ".." + std::to_string(last));
    const PointStore::Summary s = store.Summarize(first, last);
    EXPECT_EQ(s.allFinite, allFinite);
    EXPECT_EQ(s.uniformColour, uniform);
    ASSERT_EQ(s.minYPos >= 0, any);
    if (any) {
        EXPECT_EQ(store.Y(s.minYPos), minY);
        EXPECT_EQ(store.Y(s.maxYPos), maxY);
    }
}

class MiddleInsert : public ::testing::TestWithParam<MiddleInsertCase> {};

TEST_P(MiddleInsert, ShowsInTheSummariesOfRangesOverManyGroups) {
    const MiddleInsertCase& c = GetParam();
    PointStore store;
    for (int i = 0; i < kPoints; ++i) {
        store.Add(i, 0.5 + 0.5 * std::sin(i * 0.01), "", clRed);
    }
    const int pos = store.Add(kPoints / 2 + 0.5, c.y, c.label, c.colour);
    ASSERT_EQ(pos, kPoints / 2 + 1);
    const int n = store.Count();
    // The whole store, ranges around the point reaching a few groups either way, and ranges
    // that just miss it.
    const std::pair<int, int> ranges[] = {
        {0, n},
        {1, n - 1},
        {pos - kPoints / 4, pos + kPoints / 4},
        {pos - kPoints / 3, pos + 1},
        {pos, pos + kPoints / 3},
        {0, pos},
        {pos + 1, n},
    };
    for (const auto& [first, last] : ranges) {
        ASSERT_NO_FATAL_FAILURE(ExpectSummary(store, first, last));
    }
    EXPECT_EQ(store.Label(pos), c.label);
    EXPECT_EQ(store.Colour(pos), c.colour);
}

INSTANTIATE_TEST_SUITE_P(Cases, MiddleInsert, ::testing::ValuesIn(kCases),
                         testing_named::CaseName());

} // namespace
