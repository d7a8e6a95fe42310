// The extremes of a point store whose points had no finite y over whole page groups, when the
// first finite ones arrive there: the store's own extremes and those that Summarize() reads from
// its index over the groups for the groups in the middle of a range.
#include "support/named.h"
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

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Enough NaN points for several groups of pages, so that whole groups hold no finite y.
constexpr int kNanPoints = 30000;

struct ArrivalCase {
    const char* name;
    std::vector<std::pair<double, double>> points; // (x, y) added after the NaN points
};

class FirstFiniteY : public ::testing::TestWithParam<ArrivalCase> {};

TEST_P(FirstFiniteY, BecomeTheExtremesOfTheStoreAndOfEveryRangeHoldingThem) {
    PointStore store;
    for (int i = 0; i < kNanPoints; ++i) {
        store.Add(i, kNaN, {}, 0);
    }
    ASSERT_FALSE(store.HasFiniteY());
    for (const auto& [x, y] : GetParam().points) {
        store.Add(x, y, {}, 0);
    }
    const int n = store.Count();
    ASSERT_TRUE(store.HasFiniteY());
    const std::vector<std::pair<int, int>> ranges = {{0, n}, {1, n - 1}, {100, n - 100}};
    for (const auto& [first, last] : ranges) {
        double minY = std::numeric_limits<double>::infinity();
        double maxY = -minY;
        for (int pos = first; pos < last; ++pos) {
            if (std::isfinite(store.Y(pos))) {
                minY = std::min(minY, store.Y(pos));
                maxY = std::max(maxY, store.Y(pos));
            }
        }
        SCOPED_TRACE("range " + std::to_string(first) + ".." + std::to_string(last));
        const PointStore::Summary s = store.Summarize(first, last);
        ASSERT_GE(s.minYPos, first);
        ASSERT_GE(s.maxYPos, first);
        EXPECT_EQ(store.Y(s.minYPos), minY);
        EXPECT_EQ(store.Y(s.maxYPos), maxY);
        EXPECT_FALSE(s.allFinite);
        if (first == 0) {
            EXPECT_EQ(store.MinY(), minY);
            EXPECT_EQ(store.MaxY(), maxY);
        }
    }
}

// A group's extremes mean nothing while it has no finite y: values above, below and equal to
// whatever they held must all be taken, in the first, a middle and the last group.
INSTANTIATE_TEST_SUITE_P(
    Cases, FirstFiniteY,
    ::testing::Values(ArrivalCase{"positive_in_a_middle_group", {{15000.5, 7}}},
                      ArrivalCase{"negative_in_a_middle_group", {{15000.5, -3}}},
                      ArrivalCase{"zero_in_a_middle_group", {{15000.5, 0.0}}},
                      ArrivalCase{"in_the_first_group", {{200.5, 2}}},
                      ArrivalCase{"in_the_last_group", {{29800.5, -2}}},
                      ArrivalCase{"two_groups_opposite_signs", {{5000.5, 4}, {25000.5, -2}}},
                      ArrivalCase{"rising_in_one_group",
                                  {{15000.5, 1}, {15001.5, 2}, {15002.5, 3}}}),
    testing_named::CaseName());

} // namespace
