// The x range a line series reports to QCustomPlot (rescaling, the axes' own range queries): the
// first and last finite x in the sign domain asked for, found by position in the sorted store.
#include "support/named.h"
#include "toolkit/chart/plot/tlineseries.h"
#include "toolkit/chart/tchart.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace {

using testing_named::PrintTo;

using toolkit::TChart;
using toolkit::TLineSeries;

constexpr double kInf = std::numeric_limits<double>::infinity();

struct KeyRangeCase {
    const char* name;
    std::vector<double> xs;
    QCP::SignDomain domain;
    std::optional<QCPRange> range; // nothing: no range found
};

// Each case fills a fresh series and asks it for its range in one sign domain.
class SeriesKeyRange : public ::testing::TestWithParam<KeyRangeCase> {};

TEST_P(SeriesKeyRange, IsTheFiniteXInTheDomain) {
    const auto chart = std::make_unique<TChart>(nullptr);
    auto* series = new TLineSeries(chart.get());
    // Added in the order of the case, often unsorted, so the result also depends on the store
    // sorting them. Only x matters here; y is always 1.
    for (const double x : GetParam().xs) {
        series->AddPoint(x, 1.0, {}, clRed);
    }
    // Starts as true, so that an empty result must clear it explicitly.
    bool found = true;
    const QCPRange range = series->getKeyRange(found, GetParam().domain);
    // Stops on a mismatch, because the lines below read the expected range and may do so only if
    // there is one.
    ASSERT_EQ(found, GetParam().range.has_value());
    if (found) {
        EXPECT_EQ(range.lower, GetParam().range->lower);
        EXPECT_EQ(range.upper, GetParam().range->upper);
    }
}

// Sorted, this is -inf, -5, -2, two zeros, 3, 7, inf, inf: the infinities lie at the ends and the
// zeros between the signs, so each domain must skip something.
const std::vector<double> kMixed = {3, -kInf, -2, 0.0, kInf, -0.0, -5, 7, kInf};

// Zero belongs to neither sign, even as -0.0, and an infinity never serves as a limit: {-inf, 1}
// has no negative range.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeriesKeyRange,
    ::testing::Values(
        KeyRangeCase{"empty", {}, QCP::sdBoth, std::nullopt},
        KeyRangeCase{"all_finite", {2, -1, 4}, QCP::sdBoth, QCPRange(-1, 4)},
        KeyRangeCase{"both_signs", kMixed, QCP::sdBoth, QCPRange(-5, 7)},
        KeyRangeCase{"negative", kMixed, QCP::sdNegative, QCPRange(-5, -2)},
        KeyRangeCase{"positive", kMixed, QCP::sdPositive, QCPRange(3, 7)},
        KeyRangeCase{"zeros_are_neither", {-0.0, 0.0}, QCP::sdPositive, std::nullopt},
        KeyRangeCase{"zeros_are_not_negative", {-0.0, 0.0, 1}, QCP::sdNegative, std::nullopt},
        KeyRangeCase{"only_infinities", {kInf, -kInf}, QCP::sdBoth, std::nullopt},
        KeyRangeCase{"negative_infinity_only", {-kInf, 1}, QCP::sdNegative, std::nullopt}),
    testing_named::CaseName());

} // namespace
