// Tick labels are plain decimal numbers with the digits their step needs.
#include "support/named.h"
#include "toolkit/chart/render/plainticker.h"

#include <gtest/gtest.h>

namespace {

using testing_named::PrintTo;

using toolkit::PlainTicker;

// Follows a tick label from its step to the finished text: the number of decimals a step calls
// for, a value written with that many, and a whole axis range put through generate(). The first
// two are tables of cases fed to parameterised tests, and the third checks the labels and minor
// ticks that come out together.
struct DecimalsCase {
    const char* name;
    double step;
    int decimals;
};

class TickerDecimals : public ::testing::TestWithParam<DecimalsCase> {};

TEST_P(TickerDecimals, AreWhatTheStepNeeds) {
    EXPECT_EQ(PlainTicker::DecimalsFor(GetParam().step), GetParam().decimals);
}

// The count is of digits after the point needed to write the step itself: 2.5 needs one although
// it is above 1, and 2e-7 needs seven. A step of 0 gives 0.
INSTANTIATE_TEST_SUITE_P(
    Steps, TickerDecimals,
    ::testing::Values(DecimalsCase{"one", 1, 0}, DecimalsCase{"half", 0.5, 1},
                      DecimalsCase{"quarter", 0.25, 2}, DecimalsCase{"two_and_a_half", 2.5, 1},
                      DecimalsCase{"thousand", 1000, 0}, DecimalsCase{"thousandth", 0.001, 3},
                      DecimalsCase{"tiny", 2e-7, 7}, DecimalsCase{"zero", 0, 0}),
    testing_named::CaseName());

struct LabelCase {
    const char* name;
    double value;
    // An upper limit, not a fixed width: 0.3 with two decimals is "0.3", and 3 with one is "3".
    int decimals;
    const char* label;
};

class TickerLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(TickerLabels, ArePlainNumbers) {
    EXPECT_EQ(PlainTicker::Label(GetParam().value, GetParam().decimals).toStdString(),
              GetParam().label);
}

// -1e-17 rounds to a negative zero at two decimals and must lose its minus sign. 1e20 is beyond
// the range of a 64-bit integer, so its digits cannot come by way of one.
INSTANTIATE_TEST_SUITE_P(Values, TickerLabels,
                         ::testing::Values(LabelCase{"negative_half", -2.5, 1, "-2.5"},
                                           LabelCase{"whole_at_half_step", 3, 1, "3"},
                                           LabelCase{"negative_zero", -0.0, 1, "0"},
                                           LabelCase{"rounding_noise_to_zero", -1e-17, 2, "0"},
                                           LabelCase{"trailing_zero_dropped", 0.3, 2, "0.3"},
                                           LabelCase{"million", 1e6, 0, "1000000"},
                                           LabelCase{"small", 2e-7, 7, "0.0000002"},
                                           LabelCase{"large_whole", 1e20, 0,
                                                     "100000000000000000000"}),
                         testing_named::CaseName());

TEST(PlainTickerOnAnAxis, LabelsTheCurveRangesWithoutExponents) {
    PlainTicker ticker;
    QVector<double> ticks;
    QVector<double> subTicks;
    QVector<QString> labels;
    ticker.setTickCount(12);
    // The ends of the range are not round, yet 0 and both 2.5s must be labelled. The 'g' format
    // passed in allows exponents, and the labels must still have none.
    ticker.generate(QCPRange(-2.91705, 2.91693), QLocale::c(), QLatin1Char('g'), 6, ticks,
                    &subTicks, &labels);
    // With no labels the loop below would pass without checking anything.
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_TRUE(labels.contains(QStringLiteral("0")));
    EXPECT_TRUE(labels.contains(QStringLiteral("-2.5")));
    EXPECT_TRUE(labels.contains(QStringLiteral("2.5")));
    for (const QString& label : labels) {
        EXPECT_FALSE(label.contains(QLatin1Char('e'))) << label.toStdString();
    }
    // Minor ticks also fill the gaps before the first tick and after the last, so n ticks have n +
    // 1 gaps: 11 ticks would give 3 * 12 = 36.
    EXPECT_EQ(subTicks.size(), 3 * (ticks.size() + 1)) << "three minor ticks between labels";
}

} // namespace
