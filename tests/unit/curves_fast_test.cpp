// The double-double curves: their accuracy against binary128 values, the rounding test that
// decides when they fix a double, the abscissae they cover, and the decisions over a sampling
// run against the independent high-precision evaluation.
#include "curves/curves.h"
#include "curves/fastcurves.h"
#include "curves/sincos.h"
#include "oracle/curve_oracle.h"
#include "support/named.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#if DERIVPLOT_HAVE_QUADMATH
#include <quadmath.h>
#endif

namespace {

using fastcurves::DoubleDouble;
using testing_named::PrintTo;

constexpr int kFaults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
constexpr double kPi = std::numbers::pi;
constexpr double kLn2 = std::numbers::ln2;

std::uint64_t Bits(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

// Abscissae around the places where the approximation changes its way: where 2x crosses an odd
// multiple of pi/4 (the quadrant), where 2x - k pi/2 crosses an odd multiple of 1/32 (the table
// of sixteenths), where sin 2x crosses an odd multiple of ln2/64 (the table of powers of two),
// and the ends of the covered range; each with its neighbours `spread` doubles either way.
std::vector<double> Seams(int spread) {
    std::vector<double> centres = {0x1p-30, 3.5};
    for (int k = -9; k <= 9; k += 2) {
        centres.push_back(k * kPi / 8);
    }
    for (int k = -4; k <= 4; ++k) {
        for (int j = -13; j <= 12; ++j) {
            centres.push_back((k * kPi / 2 + (j + 0.5) / 16) / 2);
        }
    }
    for (int m = -47; m <= 46; ++m) {
        const double s = (m + 0.5) * kLn2 / 32;
        if (std::fabs(s) < 1) {
            const double t = std::asin(s);
            for (const double u : {t, kPi - t, t - 2 * kPi, -kPi - t}) {
                centres.push_back(u / 2);
            }
        }
    }
    std::vector<double> xs;
    for (const double centre : centres) {
        double up = centre;
        double down = centre;
        for (int i = 0; i <= spread; ++i) {
            for (const double x : {up, down, -up, -down}) {
                if (fastcurves::Covers(x)) {
                    xs.push_back(x);
                }
            }
            up = std::nextafter(up, 10.0);
            down = std::nextafter(down, -10.0);
        }
    }
    return xs;
}

// Whether this build uses the approximation at all: only where long double is the 80-bit
// extended format and double arithmetic is done in double.
bool InUse() {
    return fastcurves::Covers(1.0);
}

constexpr const char* kNotInUse = "the approximation is not used with this long double or double";

std::vector<double> RandomCovered(int count) {
    std::mt19937_64 random(20261223);
    std::uniform_real_distribution<double> inRange(-3.5, 3.5);
    std::vector<double> xs;
    for (int i = 0; i < count; ++i) {
        xs.push_back(inRange(random));
    }
    return xs;
}

#if DERIVPLOT_HAVE_QUADMATH
double RelativeError(DoubleDouble v, __float128 exact) {
    const __float128 value = static_cast<__float128>(v.hi) + static_cast<__float128>(v.lo);
    return static_cast<double>(fabsq((value - exact) / exact));
}
#endif

TEST(FastCurves, AreWithinTwoToTheMinus62OfBinary128Values) {
    if (!InUse()) {
        GTEST_SKIP() << kNotInUse;
    }
#if DERIVPLOT_HAVE_QUADMATH
    std::vector<double> xs = Seams(3);
    const std::vector<double> random = RandomCovered(40000);
    xs.insert(xs.end(), random.begin(), random.end());
    double worst = 0;
    for (const double x : xs) {
        const fastcurves::Shared shared = fastcurves::Approximate(x);
        const __float128 t = 2 * static_cast<__float128>(x);
        const __float128 expSin = expq(sinq(t));
        const __float128 cos = cosq(t);
        const double errors[] = {RelativeError(shared.expSin, expSin),
                                 RelativeError(shared.cos, cos),
                                 RelativeError(fastcurves::Derivative(shared), 2 * cos * expSin)};
        for (const double error : errors) {
            ASSERT_LE(error, 0x1p-62) << std::hexfloat << "x = " << x;
            worst = std::max(worst, error);
        }
        // Results are normalised pairs: the rounding test relies on it.
        for (const DoubleDouble& v : {shared.expSin, shared.cos, fastcurves::Derivative(shared)}) {
            EXPECT_EQ(v.hi + v.lo, v.hi) << std::hexfloat << "x = " << x;
        }
    }
    RecordProperty("worst_relative_error_log2", std::to_string(std::log2(worst)));
#else
    GTEST_SKIP() << "no binary128 arithmetic (libquadmath) to compare with";
#endif
}

// The rounding test's margin rests on the extended computation's own error: under 2^-61 for
// e^sin(2x) and 2^-60.5 for the derivative, of which these are its steps.
TEST(FastCurves, LeaveTheExtendedComputationsErrorWithinTheMarginsAllowance) {
#if DERIVPLOT_HAVE_QUADMATH
    if (std::numeric_limits<Extended>::digits != 64) {
        GTEST_SKIP() << "long double is not the 80-bit extended format here";
    }
    std::vector<double> xs = Seams(3);
    const std::vector<double> random = RandomCovered(40000);
    xs.insert(xs.end(), random.begin(), random.end());
    for (const double x : xs) {
        const Extended t = 2 * static_cast<Extended>(x);
        Extended s = 0;
        Extended c = 0;
        SinCos(t, &s, &c);
        const Extended expSin = std::exp(s);
        const Extended derivative = expSin * (c * 2);
        const __float128 exactT = 2 * static_cast<__float128>(x);
        const __float128 exactExpSin = expq(sinq(exactT));
        const __float128 exactDerivative = 2 * cosq(exactT) * exactExpSin;
        ASSERT_LE(static_cast<double>(fabsq((expSin - exactExpSin) / exactExpSin)), 0x1p-61)
            << std::hexfloat << "x = " << x;
        ASSERT_LE(static_cast<double>(fabsq((derivative - exactDerivative) / exactDerivative)),
                  0x1.6a09e667f3bcdp-61) // 2^-60.5
            << std::hexfloat << "x = " << x;
    }
#else
    GTEST_SKIP() << "no binary128 arithmetic (libquadmath) to compare with";
#endif
}

TEST(FastCurves, RaiseNoFault) {
    std::feclearexcept(kFaults);
    for (const double x : Seams(1)) {
        const fastcurves::Shared shared = fastcurves::Approximate(x);
        double rounded = 0;
        (void)fastcurves::RoundsSurely(shared.expSin, rounded);
        (void)fastcurves::RoundsSurely(fastcurves::Derivative(shared), rounded);
        ASSERT_EQ(std::fetestexcept(kFaults), 0) << std::hexfloat << "x = " << x;
    }
}

struct CoverCase {
    const char* name;
    double x;
    bool covered;
};

class Covers : public ::testing::TestWithParam<CoverCase> {};

TEST_P(Covers, TheSamplingRangeButZeroAndNothingElse) {
    if (!InUse()) {
        GTEST_SKIP() << kNotInUse;
    }
    const CoverCase& c = GetParam();
    std::feclearexcept(kFaults);
    EXPECT_EQ(fastcurves::Covers(c.x), c.covered);
    EXPECT_EQ(fastcurves::Covers(-c.x), c.covered);
    EXPECT_EQ(std::fetestexcept(kFaults), 0) << "a signalling NaN is only looked at, in bits";
}

INSTANTIATE_TEST_SUITE_P(
    FastCurves, Covers,
    ::testing::Values(CoverCase{"zero", 0.0, false},
                      CoverCase{"below_the_lower_end", std::nextafter(0x1p-30, 0.0), false},
                      CoverCase{"lower_end", 0x1p-30, true}, CoverCase{"pi", kPi, true},
                      CoverCase{"upper_end", 3.5, true},
                      CoverCase{"above_the_upper_end", std::nextafter(3.5, 4.0), false},
                      CoverCase{"infinity", std::numeric_limits<double>::infinity(), false},
                      CoverCase{"quiet_nan", std::numeric_limits<double>::quiet_NaN(), false},
                      CoverCase{"signalling_nan", std::numeric_limits<double>::signaling_NaN(),
                                false}),
    testing_named::CaseName());

// The margin as an absolute distance at v.
double Margin(double v) {
    return std::fabs(v) * fastcurves::kDecisionMargin;
}

struct RoundingCase {
    const char* name;
    double hi;
    double lo;
    bool decided;
};

class RoundsSurely : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(RoundsSurely, OnlyWhereTheMarginHoldsNoMidpoint) {
    const RoundingCase& c = GetParam();
    double rounded = 0;
    ASSERT_EQ(fastcurves::RoundsSurely({c.hi, c.lo}, rounded), c.decided);
    if (c.decided) {
        EXPECT_EQ(Bits(rounded), Bits(c.hi));
    }
    // A value and its negation are decided alike.
    double negated = 0;
    ASSERT_EQ(fastcurves::RoundsSurely({-c.hi, -c.lo}, negated), c.decided);
    if (c.decided) {
        EXPECT_EQ(Bits(negated), Bits(-c.hi));
    }
}

// 1.5 has neighbours 2^-52 away on both sides, so its midpoints are 2^-53 away; 2 has its upper
// neighbour 2^-51 away but its lower one 2^-52 away, so its lower midpoint is only 2^-53 away.
INSTANTIATE_TEST_SUITE_P(
    FastCurves, RoundsSurely,
    ::testing::Values(
        RoundingCase{"a_double", 1.5, 0, true}, RoundingCase{"small_tail_up", 1.5, 0x1p-60, true},
        RoundingCase{"small_tail_down", 1.5, -0x1p-60, true},
        RoundingCase{"clear_of_the_upper_midpoint", 1.5, 0x1p-53 - 2 * Margin(1.5), true},
        RoundingCase{"margin_reaches_the_upper_midpoint", 1.5, 0x1p-53 - Margin(1.5) / 2, false},
        RoundingCase{"margin_reaches_the_lower_midpoint", 1.5, -0x1p-53 + Margin(1.5) / 2, false},
        RoundingCase{"on_the_midpoint", 1.5, 0x1p-53, false},
        RoundingCase{"power_of_two_tail_up_past_the_lower_gap", 2.0, 0x1p-53, true},
        RoundingCase{"power_of_two_clear_of_the_near_midpoint", 2.0, -0x1p-53 + 2 * Margin(2.0),
                     true},
        RoundingCase{"power_of_two_margin_reaches_the_near_midpoint", 2.0,
                     -0x1p-53 + Margin(2.0) / 2, false},
        RoundingCase{"power_of_two_on_the_near_midpoint", 2.0, -0x1p-53, false},
        RoundingCase{"small_value", 0x1.8p-55, 0x1p-109, true},
        RoundingCase{"small_value_near_its_midpoint", 0x1.8p-55, 0x1p-108 - 0x1p-115, false}),
    testing_named::CaseName());

// Where the approximation settles a value and where it leaves it to the extended computation,
// CurvePoint gives what Func and Deriv give on their own.
TEST(FastCurves, LeaveCurvePointWithFuncsAndDerivsBitsAtTheSeamsAndAcrossTheRange) {
    std::vector<double> xs = Seams(20);
    const std::vector<double> random = RandomCovered(100000);
    xs.insert(xs.end(), random.begin(), random.end());
    int differing = 0;
    for (const double x : xs) {
        const CurvePoint point(x);
        if (Bits(point.Func()) != Bits(Func(x)) || Bits(point.Deriv()) != Bits(Deriv(x))) {
            if (++differing <= 5) {
                ADD_FAILURE() << std::hexfloat << "x = " << x << ": " << point.Func() << " "
                              << point.Deriv() << " against " << Func(x) << " " << Deriv(x);
            }
        }
    }
    EXPECT_EQ(differing, 0) << "of " << xs.size() << " abscissae";
}

// Over a sampling run, the rounding test settles most values, and every value it settles is the
// high-precision evaluation's, bit for bit.
TEST(FastCurves, SettleMostOfTheRunAndOnlyAsTheOracleRounds) {
    if (!InUse()) {
        GTEST_SKIP() << kNotInUse;
    }
    int settledFunc = 0;
    int settledDeriv = 0;
    for (const OracleSample& sample : kOracle) {
        ASSERT_TRUE(fastcurves::Covers(sample.x));
        const fastcurves::Shared shared = fastcurves::Approximate(sample.x);
        double y = 0;
        if (fastcurves::RoundsSurely(shared.expSin, y)) {
            ++settledFunc;
            EXPECT_EQ(Bits(y), Bits(sample.y)) << std::hexfloat << "x = " << sample.x;
        }
        double dy = 0;
        if (fastcurves::RoundsSurely(fastcurves::Derivative(shared), dy)) {
            ++settledDeriv;
            EXPECT_EQ(Bits(dy), Bits(sample.dy)) << std::hexfloat << "x = " << sample.x;
        }
    }
    // The margin, 2^-58 either way, covers some 3% to 6% of the doubles' spacing.
    constexpr int kAtLeast = 9 * std::size(kOracle) / 10;
    EXPECT_GE(settledFunc, kAtLeast);
    EXPECT_GE(settledDeriv, kAtLeast);
}

} // namespace
