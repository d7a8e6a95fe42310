// The form of an axis' tick labels: plain numbers with the digits that tell neighbours apart,
// a compact scientific form, for the whole axis, where plain labels would grow long, and an
// offset where both would.
#include "support/named.h"
#include "toolkit/chart/render/plainticker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using testing_named::PrintTo;

using toolkit::PlainTicker;

// One row of the tick table: count ticks at first, first + step and so on, and the text that
// PlainTicker::Labels must give for them. All labels are compared as one joined string, so a
// missing or extra label fails as surely as a wrong one.
struct FormCase {
    const char* name;
    double first; // the first tick
    double step;
    int count;
    const char* labels; // joined by spaces
};

class TickLabelForm : public ::testing::TestWithParam<FormCase> {};

TEST_P(TickLabelForm, IsPlainOrCompactScientificForTheWholeAxis) {
    const FormCase& c = GetParam();
    QVector<double> ticks;
    for (int i = 0; i < c.count; ++i) {
        // Each tick is worked out from its index, not from the tick before, so rounding errors do
        // not add up along the axis.
        ticks.append(c.first + i * c.step);
    }
    // Called without an Offset, so the labels must carry the whole value: ticks from 100000000
    // keep nine digits here, while the same ticks give "0 1 2" with "+1e8" in the offset table
    // below.
    EXPECT_EQ(PlainTicker::Labels(ticks, c.step).join(QLatin1Char(' ')).toStdString(), c.labels);
}

// The form turns on the longest plain label. 10000000 has eight characters and stays plain, but
// 1e-7 would need nine as 0.0000001, so that axis goes scientific. Near pi and at 100000000 the
// scientific form would be longer still, as in 1.00000001e8, so those stay plain.
INSTANTIATE_TEST_SUITE_P(
    Axes, TickLabelForm,
    ::testing::Values(
        FormCase{"curve_values", -2.5, 0.5, 11, "-2.5 -2 -1.5 -1 -0.5 0 0.5 1 1.5 2 2.5"},
        FormCase{"whole_numbers", -3, 1, 7, "-3 -2 -1 0 1 2 3"},
        FormCase{"plain_up_to_eight_characters", 0, 2500000, 5,
                 "0 2500000 5000000 7500000 10000000"},
        FormCase{"huge", 0, 5e31, 3, "0 5e31 1e32"},
        FormCase{"huge_negative", -2e32, 1e32, 3, "-2e32 -1e32 0"},
        FormCase{"tiny", 0, 1e-7, 3, "0 1e-7 2e-7"},
        FormCase{"tiny_quarter_steps", 2.5e-13, 2.5e-13, 3, "2.5e-13 5e-13 7.5e-13"},
        FormCase{"deep_zoom_near_pi", 3.1415926535, 5e-10, 3,
                 "3.1415926535 3.141592654 3.1415926545"},
        FormCase{"deep_zoom_near_a_large_value", 100000000, 1, 3, "100000000 100000001 100000002"},
        FormCase{"far_out", -3e6, 1e6, 7, "-3000000 -2000000 -1000000 0 1000000 2000000 3000000"},
        FormCase{"zero_amid_rounding_noise", -0.1, 0.1, 3, "-0.1 0 0.1"},
        FormCase{"far_beyond_plain_decimals", 1e-30, 1e-30, 2, "1e-30 2e-30"}),
    testing_named::CaseName());

// Asked for an offset: where plain and scientific labels would both be long, the roundest tick
// value once, and short labels for what each tick adds to it, in units of a power of ten where
// needed.
struct OffsetCase {
    const char* name;
    double first;
    double step;
    int count;
    const char* labels;
    // Empty when the ticks need no offset, otherwise a number that always starts with its sign,
    // such as "+1e8".
    const char* added;
    // The labels count in units of ten to this power: "5" with -10 stands for 5e-10. It is 0 when
    // they are not scaled.
    int power;
};

class TickLabelOffset : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(TickLabelOffset, LeavesOutWhatTheTicksShare) {
    const OffsetCase& c = GetParam();
    QVector<double> ticks;
    for (int i = 0; i < c.count; ++i) {
        ticks.append(c.first + i * c.step);
    }
    // Starts with leftover values, so the cases that expect an empty text and power 0 fail unless
    // Labels clears both.
    PlainTicker::Offset offset{QStringLiteral("stale"), 7};
    const QVector<QString> labels = PlainTicker::Labels(ticks, c.step, &offset);
    EXPECT_EQ(labels.join(QLatin1Char(' ')).toStdString(), c.labels);
    EXPECT_EQ(offset.added.toStdString(), c.added);
    EXPECT_EQ(offset.power, c.power);
    // Each label, times the power of ten and plus the offset, is its tick.
    for (int i = 0; i < labels.size(); ++i) {
        const double added = offset.added.isEmpty() ? 0.0 : offset.added.toDouble();
        // Near pi, label "-5" with power -10 and offset +3.141592654 gives back 3.1415926535. The
        // tolerance there is 5e-16, about the gap between neighbouring doubles of that size.
        EXPECT_NEAR(labels.at(i).toDouble() * std::pow(10.0, offset.power) + added, ticks.at(i),
                    c.step * 1e-6)
            << labels.at(i).toStdString();
        // A lone tick has no neighbour to share anything with and keeps all twelve characters of
        // 3.1415926535, so the length limit holds only for several ticks.
        if (c.count > 1) {
            EXPECT_LE(labels.at(i).size(), PlainTicker::kPlainLength);
        }
    }
}

// The offset need not be the first tick: from 0.0999999999 in steps of 1e-10 it is the middle one,
// 0.1, which leaves -1, 0 and 1. Around zero the ticks share no value, so only the power is taken
// out.
INSTANTIATE_TEST_SUITE_P(
    Axes, TickLabelOffset,
    ::testing::Values(
        OffsetCase{"plain_needs_none", -2.5, 0.5, 11, "-2.5 -2 -1.5 -1 -0.5 0 0.5 1 1.5 2 2.5", "",
                   0},
        OffsetCase{"short_scientific_needs_none", 0, 1e-7, 3, "0 1e-7 2e-7", "", 0},
        OffsetCase{"large_value", 100000000, 1, 3, "0 1 2", "+1e8", 0},
        OffsetCase{"large_negative_value", -100000002, 1, 3, "-2 -1 0", "-1e8", 0},
        OffsetCase{"deep_zoom_near_pi", 3.1415926535, 5e-10, 3, "-5 0 5", "+3.141592654", -10},
        OffsetCase{"deep_zoom_by_the_keys", -0.0015926536, 5e-12, 6, "0 0.5 1 1.5 2 2.5",
                   "-0.0015926536", -11},
        OffsetCase{"across_a_round_number", 0.0999999999, 1e-10, 3, "-1 0 1", "+0.1", -10},
        OffsetCase{"around_zero_the_power_alone", -1.25e-11, 2.5e-12, 12,
                   "-1.25 -1 -0.75 -0.5 -0.25 0 0.25 0.5 0.75 1 1.25 1.5", "", -11},
        OffsetCase{"one_tick_keeps_its_label", 3.1415926535, 5e-10, 1, "3.1415926535", "", 0}),
    testing_named::CaseName());

struct ScientificCase {
    const char* name;
    double value;
    // The power of ten of the last digit kept: 2.5e-7 with -8 keeps one decimal of the mantissa.
    int lastDigit;
    const char* label;
};

class TickScientificLabel : public ::testing::TestWithParam<ScientificCase> {};

TEST_P(TickScientificLabel, HasNoPlusSignLeadingZerosOrTrailingZeros) {
    EXPECT_EQ(PlainTicker::ScientificLabel(GetParam().value, GetParam().lastDigit).toStdString(),
              GetParam().label);
}

// Rounding can carry into the exponent: 9.99e5 rounded to whole 1e4 is 100e4, which must read 1e6
// and not 10e5. 3e20 with 19 has room for a decimal, but the zero is dropped.
INSTANTIATE_TEST_SUITE_P(
    Values, TickScientificLabel,
    ::testing::Values(ScientificCase{"quarter", 2.5e-7, -8, "2.5e-7"},
                      ScientificCase{"whole_mantissa", 3e20, 19, "3e20"},
                      ScientificCase{"rounds_up_to_the_next_power", 9.99e5, 4, "1e6"},
                      ScientificCase{"many_digits", 100000001, 0, "1.00000001e8"},
                      ScientificCase{"negative", -1.5e-3, -4, "-1.5e-3"},
                      ScientificCase{"zero", 0, -5, "0"},
                      ScientificCase{"largest_double", 1.7976931348623157e308, 300,
                                     "1.79769313e308"}),
    testing_named::CaseName());

} // namespace
