// SinCos, the curves' extended sine and cosine, against the runtime's sincosl: within one unit
// in the last place where SinCos reduces the argument itself, bit for bit where it hands the
// argument on, and with the same floating-point exceptions.
#include "curves/sincos.h"
#include "support/named.h"

#include <gtest/gtest.h>

#include <math.h> // sincosl

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#if DERIVPLOT_HAVE_QUADMATH
#include <quadmath.h>
#endif

namespace {

using testing_named::PrintTo;
using Limits = std::numeric_limits<Extended>;

constexpr int kFaults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
constexpr Extended kPi = std::numbers::pi_v<Extended>;

// The 80 bits of an extended value (the rest of its storage is padding).
bool SameBits(Extended a, Extended b) {
    return std::memcmp(&a, &b, 10) == 0;
}

// a and b equal, or neighbours.
bool WithinOneUlp(Extended a, Extended b) {
    return a == b || std::nextafter(a, b) == b;
}

// sin t and cos t of one argument.
struct SineCosine {
    Extended sin = 0;
    Extended cos = 0;
};

SineCosine Ours(Extended t) {
    SineCosine r;
    SinCos(t, &r.sin, &r.cos);
    return r;
}

SineCosine Runtime(Extended t) {
    SineCosine r;
    sincosl(t, &r.sin, &r.cos);
    return r;
}

Extended Step(Extended t, int ulps) {
    for (; ulps > 0; --ulps) {
        t = std::nextafter(t, Limits::infinity());
    }
    for (; ulps < 0; ++ulps) {
        t = std::nextafter(t, -Limits::infinity());
    }
    return t;
}

struct Argument {
    std::string name;
    Extended t;
};

// Arguments where a reduction goes wrong first: next to multiples of pi/2, where t - k pi/2
// cancels up to 65 bits, next to odd multiples of pi/4, where k changes, the smallest and the
// signed zeros, and the bound from both sides.
std::vector<Argument> HardCases() {
    std::vector<Argument> cases;
    const struct {
        const char* name;
        Extended t;
    } centres[] = {
        {"half_pi", kPi / 2},
        {"pi", kPi},
        {"three_half_pi", 3 * kPi / 2},
        {"two_pi", 2 * kPi},
        {"half_pi_as_double", static_cast<double>(kPi / 2)},
        {"two_pi_as_double", 2 * static_cast<double>(kPi)},
        {"quarter_pi", kPi / 4},
        {"three_quarter_pi", 3 * kPi / 4},
        {"five_quarter_pi", 5 * kPi / 4},
        {"seven_quarter_pi", 7 * kPi / 4},
        {"bound", kSinCosBound},
    };
    for (const auto& centre : centres) {
        for (int ulps : {-2, -1, 0, 1, 2}) {
            for (int sign : {1, -1}) {
                cases.push_back({std::string(sign < 0 ? "minus_" : "") + centre.name +
                                     (ulps < 0 ? "_down_" : "_up_") +
                                     std::to_string(std::abs(ulps)),
                                 sign * Step(centre.t, ulps)});
            }
        }
    }
    cases.push_back({"zero", 0.0L});
    cases.push_back({"minus_zero", -0.0L});
    cases.push_back({"smallest_denormal", Limits::denorm_min()});
    cases.push_back({"minus_largest_denormal", -Step(Limits::min(), -1)});
    cases.push_back({"double_denormal", std::numeric_limits<double>::denorm_min()});
    cases.push_back({"tiny", 1e-30L});
    return cases;
}

class HardArgument : public ::testing::TestWithParam<Argument> {};

TEST_P(HardArgument, AgreesWithSincoslToOneUlpWithoutAFault) {
    const Extended t = GetParam().t;
    const auto [gs, gc] = Runtime(t);
    std::feclearexcept(kFaults);
    const auto [s, c] = Ours(t);
    EXPECT_EQ(std::fetestexcept(kFaults), 0);
    EXPECT_TRUE(WithinOneUlp(s, gs)) << std::hexfloat << "sin " << s << " vs " << gs;
    EXPECT_TRUE(WithinOneUlp(c, gc)) << std::hexfloat << "cos " << c << " vs " << gc;
    // Signed zeros and the signs near the axes come out as sincosl gives them.
    EXPECT_EQ(std::signbit(s), std::signbit(gs));
    EXPECT_EQ(std::signbit(c), std::signbit(gc));
}

INSTANTIATE_TEST_SUITE_P(SinCos, HardArgument, ::testing::ValuesIn(HardCases()),
                         testing_named::CaseName());

TEST(SinCos, AgreesWithSincoslToOneUlpAndIsOddAndEvenAcrossTheBound) {
    std::mt19937_64 random(20261222);
    std::uniform_real_distribution<Extended> inBound(-kSinCosBound, kSinCosBound);
    std::feclearexcept(kFaults);
    int exact = 0;
    constexpr int kCount = 200000;
    for (int i = 0; i < kCount; ++i) {
        const Extended t = inBound(random);
        const auto [s, c] = Ours(t);
        const auto [gs, gc] = Runtime(t);
        ASSERT_TRUE(WithinOneUlp(s, gs) && WithinOneUlp(c, gc)) << std::hexfloat << "t = " << t;
        exact += SameBits(s, gs) && SameBits(c, gc);
        // sin(-t) = -sin t and cos(-t) = cos t, bit for bit.
        const auto [ns, nc] = Ours(-t);
        ASSERT_TRUE(SameBits(ns, -s) && SameBits(nc, c)) << std::hexfloat << "t = " << t;
    }
    EXPECT_EQ(std::fetestexcept(kFaults), 0);
    // Most results are sincosl's own bits: the two differ only where the exact value lies
    // close to halfway between two extended values.
    EXPECT_GT(exact, kCount * 9 / 10);
}

#if DERIVPLOT_HAVE_QUADMATH
// The extended value nearest sin t and cos t, from binary128: 49 bits beyond the extended
// ones decide the rounding.
SineCosine Nearest(Extended t) {
    __float128 qs = 0;
    __float128 qc = 0;
    sincosq(static_cast<__float128>(t), &qs, &qc);
    return {static_cast<Extended>(qs), static_cast<Extended>(qc)};
}
#endif

TEST(SinCos, IsCorrectlyRoundedMoreOftenThanSincoslWhereItReduces) {
#if DERIVPLOT_HAVE_QUADMATH
    if (!DERIVPLOT_HAVE_EXTENDED) {
        GTEST_SKIP() << "long double is not the 80-bit extended format here";
    }
    std::mt19937_64 random(7);
    std::uniform_real_distribution<Extended> reduced(kPi / 4, kSinCosBound);
    constexpr int kCount = 100000;
    int ours = 0;
    int runtime = 0;
    for (int i = 0; i < kCount; ++i) {
        const Extended t = (i % 2 == 0 ? 1 : -1) * reduced(random);
        const auto [s, c] = Ours(t);
        const auto [gs, gc] = Runtime(t);
        const auto [ns, nc] = Nearest(t);
        ASSERT_TRUE(WithinOneUlp(s, ns) && WithinOneUlp(c, nc)) << std::hexfloat << "t = " << t;
        ours += (s == ns) + (c == nc);
        runtime += (gs == ns) + (gc == nc);
    }
    // Measured: 99.76% here, 97.2% for sincosl.
    EXPECT_GT(ours, 2 * kCount * 995 / 1000);
    EXPECT_GE(ours, runtime);
    std::printf("correctly rounded: SinCos %d, sincosl %d of %d\n", ours, runtime, 2 * kCount);
#else
    GTEST_SKIP() << "no binary128 reference (libquadmath) here";
#endif
}

struct Beyond {
    const char* name;
    Extended t;
};

class BeyondTheBound : public ::testing::TestWithParam<Beyond> {};

TEST_P(BeyondTheBound, GivesSincoslsBitsAndFlags) {
    const Extended t = GetParam().t;
    std::feclearexcept(FE_ALL_EXCEPT);
    const auto [gs, gc] = Runtime(t);
    const int glibcFaults = std::fetestexcept(kFaults);
    std::feclearexcept(FE_ALL_EXCEPT);
    const auto [s, c] = Ours(t);
    EXPECT_EQ(std::fetestexcept(kFaults), glibcFaults);
    EXPECT_TRUE(SameBits(s, gs)) << std::hexfloat << s << " vs " << gs;
    EXPECT_TRUE(SameBits(c, gc)) << std::hexfloat << c << " vs " << gc;
    std::feclearexcept(FE_ALL_EXCEPT);
}

INSTANTIATE_TEST_SUITE_P(
    SinCos, BeyondTheBound,
    ::testing::Values(Beyond{"just_past_the_bound", Step(kSinCosBound, 1)},
                      Beyond{"minus_just_past_the_bound", -Step(kSinCosBound, 1)},
                      Beyond{"five_half_pi", 5 * kPi / 2}, Beyond{"hundred", 100.0L},
                      Beyond{"huge", 1e300L}, Beyond{"largest", Limits::max()},
                      Beyond{"minus_largest", -Limits::max()}),
    testing_named::CaseName());

// Infinities and NaNs: what sincosl makes of them, NaN results, an invalid operation for the
// infinities and none for a quiet NaN.
struct NonFinite {
    const char* name;
    Extended t;
    int faults;
};

class NonFiniteArgument : public ::testing::TestWithParam<NonFinite> {};

TEST_P(NonFiniteArgument, GivesNanAndRaisesWhatSincoslRaises) {
    const NonFinite& c = GetParam();
    std::feclearexcept(FE_ALL_EXCEPT);
    const SineCosine ours = Ours(c.t);
    EXPECT_EQ(std::fetestexcept(kFaults), c.faults);
    EXPECT_TRUE(std::isnan(ours.sin));
    EXPECT_TRUE(std::isnan(ours.cos));
    std::feclearexcept(FE_ALL_EXCEPT);
    Runtime(c.t);
    EXPECT_EQ(std::fetestexcept(kFaults), c.faults) << "sincosl itself";
    std::feclearexcept(FE_ALL_EXCEPT);
}

INSTANTIATE_TEST_SUITE_P(
    SinCos, NonFiniteArgument,
    ::testing::Values(NonFinite{"plus_infinity", Limits::infinity(), FE_INVALID},
                      NonFinite{"minus_infinity", -Limits::infinity(), FE_INVALID},
                      NonFinite{"quiet_nan", Limits::quiet_NaN(), 0},
                      NonFinite{"minus_quiet_nan", -Limits::quiet_NaN(), 0},
                      NonFinite{"signalling_nan", Limits::signaling_NaN(), FE_INVALID}),
    testing_named::CaseName());

} // namespace
