// CurvePoint, the sampling run's shared evaluation of both curves at one abscissa, against Func
// and Deriv computed each on its own: the same bits everywhere, the same faults under the same
// name.
#include "curves/curves.h"
#include "support/named.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::uint64_t Bits(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

void ExpectSameBits(double x) {
    const CurvePoint point(x);
    EXPECT_EQ(Bits(point.Func()), Bits(Func(x))) << "Func at x = " << x;
    EXPECT_EQ(Bits(point.Deriv()), Bits(Deriv(x))) << "Deriv at x = " << x;
}

TEST(CurvePoint, GivesFuncsAndDerivsBitsAtEverySampledAbscissa) {
    InitRange();
    int count = 0;
    for (double x = XMin; x <= XMax; x = static_cast<double>(static_cast<Extended>(x) + XStep)) {
        ExpectSameBits(x);
        ++count;
    }
    EXPECT_EQ(count, 629);
}

// Where the argument reduction changes quadrant or method, and far outside the run's range.
struct Abscissa {
    const char* name;
    double x;
};

using testing_named::PrintTo;

class CurvePointAt : public ::testing::TestWithParam<Abscissa> {};

TEST_P(CurvePointAt, GivesFuncsAndDerivsBits) {
    ExpectSameBits(GetParam().x);
    ExpectSameBits(-GetParam().x);
}

constexpr double kPi = std::numbers::pi;

INSTANTIATE_TEST_SUITE_P(
    Curves, CurvePointAt,
    ::testing::Values(Abscissa{"zero", 0.0}, Abscissa{"denormal", 4.9e-324},
                      Abscissa{"tiny", 1e-300}, Abscissa{"pi_over_eight", kPi / 8},
                      Abscissa{"just_above_pi_over_eight", std::nextafter(kPi / 8, 1.0)},
                      Abscissa{"pi_over_four", kPi / 4}, Abscissa{"pi_over_two", kPi / 2},
                      Abscissa{"three_pi_over_four", 3 * kPi / 4}, Abscissa{"pi", kPi},
                      Abscissa{"two_pi", 2 * kPi}, Abscissa{"thousand", 1000.0},
                      Abscissa{"huge", 1e22}, Abscissa{"largest", 1.7976931348623157e308}),
    testing_named::CaseName());

TEST(CurvePoint, GivesFuncsAndDerivsBitsAcrossAWideRandomSample) {
    std::mt19937_64 random(12345);
    std::uniform_real_distribution<double> nearRange(-20.0, 20.0);
    std::uniform_int_distribution<std::uint64_t> anyBits;
    for (int i = 0; i < 2000; ++i) {
        ExpectSameBits(nearRange(random));
        const double wild = std::bit_cast<double>(anyBits(random));
        if (std::isfinite(wild)) {
            ExpectSameBits(wild);
        }
    }
}

// A fault in the shared steps is Func's, as it is when Func runs first on its own; none is
// left raised afterwards.
TEST(CurvePoint, AFaultIsReportedAsFuncsAndLeavesNoFlag) {
    for (double x :
         {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::signaling_NaN()}) {
        try {
            const CurvePoint point(x);
            ADD_FAILURE() << "no exception for x = " << x;
        } catch (const std::domain_error& e) {
            EXPECT_THAT(e.what(),
                        ::testing::HasSubstr("Invalid floating point operation in Func("));
        }
        EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0);
    }
}

TEST(CurvePoint, QuietNanPassesThroughAsNan) {
    const CurvePoint point(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(std::isnan(point.Func()));
    EXPECT_TRUE(std::isnan(point.Deriv()));
}

TEST(CurvePoint, FlagsRaisedBeforeAreKept) {
    std::feclearexcept(FE_ALL_EXCEPT);
    std::feraiseexcept(FE_OVERFLOW);
    const CurvePoint point(0.5);
    (void)point.Deriv();
    EXPECT_NE(std::fetestexcept(FE_OVERFLOW), 0);
    std::feclearexcept(FE_ALL_EXCEPT);
}

} // namespace
