// The positions of a point store's points of finite x: the ones the axes, the readout and the
// key range of a series work from, with the infinite x kept at the two ends.
#include "support/named.h"
#include "toolkit/points/pointstore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using testing_named::PrintTo;

using toolkit::PointStore;

constexpr double kInf = std::numeric_limits<double>::infinity();

struct FiniteCase {
    const char* name;
    std::vector<double> xs; // added in this order
    int first;
    int last;
};

class PointStoreFiniteX : public ::testing::TestWithParam<FiniteCase> {};

TEST_P(PointStoreFiniteX, AreThePositionsBetweenTheInfiniteEnds) {
    PointStore store;
    for (const double x : GetParam().xs) {
        store.Add(x, 0, {}, 0);
    }
    const PointStore::Positions finite = store.FiniteX();
    EXPECT_EQ(finite.first, GetParam().first);
    EXPECT_EQ(finite.last, GetParam().last);
    EXPECT_EQ(finite.Empty(), GetParam().first >= GetParam().last);
    for (int pos = 0; pos < store.Count(); ++pos) {
        const bool inside = pos >= finite.first && pos < finite.last;
        EXPECT_EQ(inside, std::isfinite(store.X(pos))) << "position " << pos;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointStoreFiniteX,
    ::testing::Values(FiniteCase{"empty", {}, 0, 0}, FiniteCase{"all_finite", {3, 1, 2}, 0, 3},
                      FiniteCase{"minus_infinity_first", {1, -kInf, 2, -kInf}, 2, 4},
                      FiniteCase{"plus_infinity_last", {kInf, 1, kInf, 2}, 0, 2},
                      FiniteCase{"both_ends", {kInf, 0, -kInf, -kInf, 5, kInf}, 2, 4},
                      FiniteCase{"only_infinities", {kInf, -kInf, kInf}, 1, 1},
                      FiniteCase{"only_minus_infinity", {-kInf, -kInf}, 2, 2},
                      FiniteCase{"only_plus_infinity", {kInf}, 0, 0},
                      FiniteCase{"largest_finite_values",
                                 {kInf, 1.7976931348623157e308, -1.7976931348623157e308, -kInf},
                                 1,
                                 3}),
    testing_named::CaseName());

} // namespace
