// The curves and the sampling run, against an independent high-precision evaluation of the same
// algorithm (oracle/curve_oracle.h, made by oracle/make_curve_oracle.py).
#include "curves/curves.h"
#include "oracle/curve_oracle.h"
#include "support/named.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using testing_named::PrintTo;

// Decides how strict the value checks are: bit equality in ExactPoints needs the 80-bit format,
// and elsewhere the limits of one and two units in the last place apply.
constexpr bool kExtended = DERIVPLOT_HAVE_EXTENDED;

struct Point {
    double x;
    double y;
    std::string label;
    TColor colour;
};

// A plain target that records what it is given, and in which order across targets.
struct Recorder {
    // Kept in call order, so the same index in the function's and the derivative's recorder is the
    // same abscissa.
    std::vector<Point> points;
    // Not owned. Two recorders may point at one log, which then shows how their calls interleave;
    // null records no order.
    std::vector<std::string>* log = nullptr;
    std::string name;

    int AddPoint(double x, double y, std::string_view label, TColor colour) {
        if (log != nullptr) {
            log->push_back(name);
        }
        // The label arrives as a view, so its characters are copied and stay valid after the call.
        points.push_back({x, y, std::string(label), colour});
        return static_cast<int>(points.size()) - 1;
    }
};

std::uint64_t Bits(double v) {
    // Comparing bits is stricter than ==, which takes 0.0 and -0.0 for equal.
    return std::bit_cast<std::uint64_t>(v);
}

// Distance in units in the last place between two finite doubles of the same sign.
std::int64_t Ulps(double a, double b) {
    // Neighbouring doubles of one sign have neighbouring bit patterns, so the difference counts
    // the steps between them: 1.0 and 1.0000000000000002 are 0x3FF0000000000000 and
    // 0x3FF0000000000001, distance 1. With opposite signs the sign bit would enter the difference
    // and the count would mean nothing.
    return std::abs(static_cast<std::int64_t>(Bits(a)) - static_cast<std::int64_t>(Bits(b)));
}

class SampleRun : public ::testing::Test {
protected:
    // Each test gets its own fresh run. InitRange() has to come first, because both bounds are
    // zero until it has run.
    void SetUp() override {
        InitRange();
        SampleCurves(function, derivative);
    }
    Recorder function{.points = {}, .log = nullptr, .name = "function"};
    Recorder derivative{.points = {}, .log = nullptr, .name = "derivative"};
};

TEST(Range, BoundsAreZeroUntilInitRangeThenTheDoublesNearestPi) {
    // This test must run before any other in this program calls InitRange().
    EXPECT_EQ(Bits(XMin), Bits(0.0));
    EXPECT_EQ(Bits(XMax), Bits(0.0));
    InitRange();
    // The two patterns differ only in the top bit, the sign, so the range is symmetric about zero.
    EXPECT_EQ(Bits(XMin), 0xC00921FB54442D18u);
    EXPECT_EQ(Bits(XMax), 0x400921FB54442D18u);
}

TEST(Range, StepIsTheExtendedValueNearestOneHundredth) {
    if (!kExtended) {
        GTEST_SKIP() << "long double is not the 80-bit extended format here";
    }
    // An Extended may take more storage than its 10 bytes of value, so only those 10 are copied
    // and the padding is never looked at.
    unsigned char bytes[sizeof(Extended)] = {};
    const Extended step = XStep;
    std::memcpy(bytes, &step, 10);
    std::uint64_t significand = 0;
    // In memory the 64-bit significand comes first, its leading 1 stored explicitly, and the sign
    // and exponent follow in the next two bytes.
    std::memcpy(&significand, bytes, 8);
    std::uint16_t signAndExponent = 0;
    std::memcpy(&signAndExponent, bytes + 8, 2);
    // The exponent 0x3FF8 less the bias 0x3FFF is -7, and the significand over 2^63 is 1.28, so
    // the value is 1.28 / 128 = 0.01. The hexadecimal digits of 0.01 go on with 3D7, less than
    // half a unit, so the nearest value ends in 0A.
    EXPECT_EQ(significand, 0xA3D70A3D70A3D70Au);
    EXPECT_EQ(signAndExponent, 0x3FF8u);
}

TEST_F(SampleRun, MakesSixHundredTwentyNinePointsInEachSeries) {
    // 2 pi / 0.01 is about 628.3, which gives 628 whole steps and, with the starting point, 629
    // samples.
    EXPECT_EQ(function.points.size(), 629u);
    EXPECT_EQ(derivative.points.size(), 629u);
}

TEST_F(SampleRun, AbscissaeMatchTheOracleExactly) {
    // Fatal on a mismatch, since the loop indexes the points by the oracle's length.
    ASSERT_EQ(function.points.size(), std::size(kOracle));
    for (std::size_t i = 0; i < std::size(kOracle); ++i) {
        EXPECT_EQ(Bits(function.points[i].x), Bits(kOracle[i].x)) << "sample " << i;
        EXPECT_EQ(Bits(derivative.points[i].x), Bits(kOracle[i].x)) << "sample " << i;
    }
}

TEST_F(SampleRun, ValuesAreWithinOneUlpForTheFunctionAndTwoForTheDerivative) {
    ASSERT_EQ(function.points.size(), std::size(kOracle));
    int exact = 0;
    for (std::size_t i = 0; i < std::size(kOracle); ++i) {
        EXPECT_LE(Ulps(function.points[i].y, kOracle[i].y), 1) << "sample " << i;
        EXPECT_LE(Ulps(derivative.points[i].y, kOracle[i].dy), 2) << "sample " << i;
        // Each comparison adds 0 or 1, so one sample counts for up to 2 and a full run for 2 * 629
        // = 1258.
        exact += (Bits(function.points[i].y) == Bits(kOracle[i].y)) +
                 (Bits(derivative.points[i].y) == Bits(kOracle[i].dy));
    }
    RecordProperty("bit_exact_values", exact);
    std::printf("bit-exact values: %d of %zu\n", exact, 2 * std::size(kOracle));
    if (kExtended) {
        // With the C library's extended functions one value of the run, a derivative whose
        // extended product lies next to a midpoint between doubles, rounds the other way.
        EXPECT_GE(exact, static_cast<int>(2 * std::size(kOracle)) - 1);
    }
}

// Points whose values are given to the last digit: compared bit for bit.
struct ExactCase {
    const char* name;
    std::size_t index;
    double x;
    double y;
    double dy;
};

// SampleRun is already a ::testing::Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class ExactPoints : public SampleRun, public ::testing::WithParamInterface<ExactCase> {};

TEST_P(ExactPoints, MatchBitForBit) {
    const ExactCase& c = GetParam();
    ASSERT_LT(c.index, function.points.size());
    // The abscissa has to match to the bit with or without the extended format; only the values
    // are given a tolerance.
    EXPECT_EQ(Bits(function.points[c.index].x), Bits(c.x));
    if (kExtended) {
        EXPECT_EQ(Bits(function.points[c.index].y), Bits(c.y));
        EXPECT_EQ(Bits(derivative.points[c.index].y), Bits(c.dy));
    } else {
        EXPECT_LE(Ulps(function.points[c.index].y, c.y), 1);
        EXPECT_LE(Ulps(derivative.points[c.index].y, c.dy), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Run, ExactPoints,
    ::testing::Values(ExactCase{"first", 0, -3.141592653589793, 1.0000000000000002,
                                2.0000000000000004},
                      ExactCase{"second", 1, -3.1315926535897933, kOracle[1].y, kOracle[1].dy},
                      ExactCase{"last", 628, 3.1384073464101614, kOracle[628].y, kOracle[628].dy}),
    testing_named::CaseName());

// Points whose values are given to 12 significant digits.
struct ApproxCase {
    const char* name;
    // Needs to be right to 1e-9 only: it finds the sample and is not itself compared.
    double x;
    double y;
    double dy;
};

class ApproxPoints : public SampleRun, public ::testing::WithParamInterface<ApproxCase> {};

TEST_P(ApproxPoints, MatchToTwelveDigits) {
    const ApproxCase& c = GetParam();
    const Point* hit = nullptr;
    std::size_t index = 0;
    for (std::size_t i = 0; i < function.points.size(); ++i) {
        // Samples lie 0.01 apart, so a window of 1e-9 can hold one of them at most.
        if (std::abs(function.points[i].x - c.x) < 1e-9) {
            hit = &function.points[i];
            index = i;
        }
    }
    // Fatal, because hit is dereferenced next.
    ASSERT_NE(hit, nullptr) << "no sample near x = " << c.x;
    // The tolerance is relative. For 1.02019997979 it is about 1e-11, twice the 5e-12 by which
    // rounding to 12 digits can move the value.
    EXPECT_NEAR(hit->y, c.y, 1e-11 * std::abs(c.y));
    EXPECT_NEAR(derivative.points[index].y, c.dy, 1e-10 * std::abs(c.dy));
}

INSTANTIATE_TEST_SUITE_P(
    Run, ApproxPoints,
    ::testing::Values(
        ApproxCase{"near_minus_pi", -3.13159265359, 1.02019997979, 2.03999189318},
        ApproxCase{"near_minus_half_pi", -1.5715926535898, 1.00159392186, -2.00318530314},
        ApproxCase{"just_above_zero", 0.0084073464101842, 1.01695604969, 2.0336245782},
        ApproxCase{"last", 3.1384073464101614, 0.993649677799, 1.98725902873}),
    testing_named::CaseName());

// The samples on either side of zero are near -0.0016 and 0.0084, since pi is not a whole number
// of steps.
TEST_F(SampleRun, NoSampleAtExactlyZeroOrPi) {
    for (const Point& p : function.points) {
        EXPECT_NE(p.x, 0.0);
        EXPECT_LT(p.x, XMax);
    }
    // One more step from 3.1384 would give 3.1484, past XMax, so the run does not stop early
    // either.
    EXPECT_GT(function.points.back().x + static_cast<double>(XStep), XMax);
}

TEST_F(SampleRun, ExtremesLieWhereExpected) {
    auto [fmin, fmax] =
        std::minmax_element(function.points.begin(), function.points.end(),
                            [](const Point& a, const Point& b) { return a.y < b.y; });
    auto [dmin, dmax] =
        std::minmax_element(derivative.points.begin(), derivative.points.end(),
                            [](const Point& a, const Point& b) { return a.y < b.y; });
    // The expected numbers have six decimals, and 5e-7 is half a unit of the last one. For the
    // abscissae this singles out one sample, as the next is 0.01 away.
    EXPECT_NEAR(fmin->y, 0.367883, 5e-7);
    EXPECT_NEAR(fmax->y, 2.718233, 5e-7);
    EXPECT_NEAR(fmax->x, 0.788407, 5e-7);
    EXPECT_NEAR(dmin->y, -2.917050, 5e-7);
    EXPECT_NEAR(dmin->x, 1.238407, 5e-7);
    EXPECT_NEAR(dmax->y, 2.916931, 5e-7);
    EXPECT_NEAR(dmax->x, -2.811593, 5e-7);
}

TEST_F(SampleRun, ColoursAndLabels) {
    for (const Point& p : function.points) {
        EXPECT_EQ(p.colour, 0x000000FFu);
        EXPECT_TRUE(p.label.empty());
    }
    for (const Point& p : derivative.points) {
        EXPECT_EQ(p.colour, 0x00FF0000u);
        EXPECT_TRUE(p.label.empty());
    }
}

TEST(SampleOrder, FunctionIsAddedBeforeTheDerivativeIsComputedAndAdded) {
    InitRange();
    std::vector<std::string> log;
    Recorder function{.points = {}, .log = &log, .name = "function"};
    Recorder derivative{.points = {}, .log = &log, .name = "derivative"};
    SampleCurves(function, derivative);
    // Both recorders write to the same log, so it holds both series: even entries come from the
    // function and odd ones from the derivative.
    ASSERT_EQ(log.size(), 2 * 629u);
    for (std::size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i], i % 2 == 0 ? "function" : "derivative") << "call " << i;
    }
}

// A target that fails on its k-th point, as a series would when memory runs out.
struct FailingTarget {
    int failAt;
    int added = 0;
    int AddPoint(double, double, std::string_view, TColor) {
        // Counts from zero, and the failing call is not counted: with failAt = 10, calls 0 to 9
        // succeed and the eleventh throws.
        if (added == failAt) {
            throw std::bad_alloc();
        }
        return added++;
    }
};

TEST(SampleOrder, AFailingTargetStopsTheRunWithThePointsSoFarKept) {
    InitRange();
    FailingTarget function{.failAt = 10};
    Recorder derivative;
    EXPECT_THROW(SampleCurves(function, derivative), std::bad_alloc);
    EXPECT_EQ(function.added, 10);
    // The derivative of the failing abscissa is never computed or added.
    EXPECT_EQ(derivative.points.size(), 10u);
}

TEST(SampleRuns, TwoRunsGiveEachAbscissaTwiceWhenTheTargetKeepsXAscending) {
    // A minimal ordered target: inserts after the last point whose x is <= the new one.
    struct Ordered {
        std::vector<double> xs, ys;
        int AddPoint(double x, double y, std::string_view, TColor) {
            // upper_bound goes past equal values, so a point of the second run lands directly
            // behind its twin from the first.
            const auto at = std::upper_bound(xs.begin(), xs.end(), x);
            // The position is taken before the insertion, which invalidates the iterator; ys needs
            // it to stay parallel to xs.
            const auto pos = at - xs.begin();
            xs.insert(at, x);
            ys.insert(ys.begin() + pos, y);
            return static_cast<int>(pos);
        }
    };
    InitRange();
    Ordered a, b;
    SampleCurves(a, b);
    SampleCurves(a, b);
    ASSERT_EQ(a.xs.size(), 1258u);
    ASSERT_EQ(b.xs.size(), 1258u);
    // Walks the 1258 points in pairs, (0, 1), (2, 3) and so on, each pair being one abscissa from
    // both runs.
    for (std::size_t i = 0; i < a.xs.size(); i += 2) {
        EXPECT_EQ(Bits(a.xs[i]), Bits(a.xs[i + 1]));
        EXPECT_EQ(Bits(a.ys[i]), Bits(a.ys[i + 1]));
        EXPECT_EQ(Bits(b.ys[i]), Bits(b.ys[i + 1]));
        // The last pair, at 1256, has no successor to compare with. Between pairs the order is
        // strict, so no abscissa occurs a third time.
        if (i + 2 < a.xs.size()) {
            EXPECT_LT(a.xs[i + 1], a.xs[i + 2]);
        }
    }
}

// Inputs that make the curves fault, and the fault each must name.
struct FaultCase {
    const char* name;
    double x;
    const char* fault;
};

class Faults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Faults, RaiseAnExceptionNamingTheFault) {
    const FaultCase& c = GetParam();
    for (auto* curve : {&Func, &Deriv}) {
        try {
            (void)curve(c.x);
            // Not fatal, so Deriv is still tried when Func fails to throw.
            ADD_FAILURE() << "no exception for x = " << c.x;
        } catch (const std::domain_error& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.fault));
        }
    }
    // A handled fault leaves no flag behind: the next computation gives the same bits.
    EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0);
    // The same value as the first point of the run.
    EXPECT_EQ(Bits(Func(-3.141592653589793)), Bits(1.0000000000000002));
}

INSTANTIATE_TEST_SUITE_P(
    Curves, Faults,
    ::testing::Values(
        FaultCase{"plus_infinity", std::numeric_limits<double>::infinity(), "Invalid"},
        FaultCase{"minus_infinity", -std::numeric_limits<double>::infinity(), "Invalid"},
        FaultCase{"signalling_nan", std::numeric_limits<double>::signaling_NaN(), "Invalid"}),
    testing_named::CaseName());

TEST(Faults, UnderflowAndInexactPassSilently) {
    // Tiny and denormal arguments underflow inside sin(2x) without a fault.
    EXPECT_EQ(Func(std::numeric_limits<double>::denorm_min()), 1.0);
    EXPECT_EQ(Deriv(std::numeric_limits<double>::denorm_min()), 2.0);
    EXPECT_EQ(Func(1e-310), 1.0);
    // Large finite arguments are valid: sin and cos reduce them.
    EXPECT_NO_THROW((void)Func(1e300));
    EXPECT_NO_THROW((void)Deriv(-1e300));
}

TEST(Faults, QuietNanPassesThroughAsNan) {
    EXPECT_TRUE(std::isnan(Func(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_TRUE(std::isnan(Deriv(std::numeric_limits<double>::quiet_NaN())));
}

TEST(Faults, FlagsRaisedBeforeACallAreKept) {
    // Starts from no flags, so the overflow found after the call is the one raised on the next
    // line. Func(0.5) must not take it for a fault of its own either, as an exception would fail
    // the test.
    std::feclearexcept(FE_ALL_EXCEPT);
    std::feraiseexcept(FE_OVERFLOW);
    (void)Func(0.5);
    EXPECT_NE(std::fetestexcept(FE_OVERFLOW), 0);
    // The flags outlive the test, and RaiseAnExceptionNamingTheFault expects none of them to be
    // set.
    std::feclearexcept(FE_ALL_EXCEPT);
}

} // namespace
