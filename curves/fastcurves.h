#pragma once
// The curves' usual case in double-double arithmetic: e^sin(2x), cos(2x) and 2 cos(2x) e^sin(2x)
// to some 62 bits, about four times faster than the extended computation, and the test that
// tells when such an approximation fixes the double that the extended computation rounds to.
//
// Why the test decides: the extended computation rounds sin 2x, cos 2x, e^sin 2x and the
// product to 64-bit significands, and its sine and cosine (SinCos) and the runtime's extended
// exponential are each within a unit or two of their last place. All told, Func's extended
// result is within a relative 2^-61 of the exact e^sin(2x), and Deriv's within 2^-60.5 of the
// exact derivative (over three million abscissae the largest errors were 2^-63.1 and 2^-62.4).
// The approximations below are within 2^-62 of the exact values (2^-63.5 at most, measured).
// So where every value within a relative kDecisionMargin (2^-58, four times the sum) of an
// approximation rounds to the same double, Func's and Deriv's results round to that double as
// well. Elsewhere, near the midpoint between two doubles, only the extended computation itself
// can tell.

namespace fastcurves {

// hi + lo, the pair's value; |lo| <= ulp(hi) / 2.
struct DoubleDouble {
    double hi = 0;
    double lo = 0;
};

// What both curves need at one abscissa.
struct Shared {
    DoubleDouble expSin; // e^sin(2x)
    DoubleDouble cos;    // cos(2x)
};

// The abscissae the approximation covers: 2^-30 <= |x| <= 3.5, the whole sampling range but
// its point at 0 (which it does not sample), where long double has the 64-bit significand of
// the x86 extended format and double arithmetic is evaluated in double; none elsewhere.
bool Covers(double x);

// The shared values at x, each within a relative 2^-62 of the exact ones; x must be covered.
// Raises no floating-point exception but inexact.
Shared Approximate(double x);

// 2 cos(2x) e^sin(2x) from the shared values, within a relative 2^-62 of the exact value.
DoubleDouble Derivative(const Shared& shared);

inline constexpr double kDecisionMargin = 0x1p-58;

// When every value within a relative kDecisionMargin of v rounds to one double, true and that
// double in `rounded`; otherwise false. v must be a normal number's pair.
bool RoundsSurely(DoubleDouble v, double& rounded);

} // namespace fastcurves
