#pragma once
// The two plotted curves, y = e^sin(2x) and y' = 2*cos(2x)*e^sin(2x), and the sampling run that
// feeds them to two line series. Plain C++: the series are any objects that accept points.

#include "toolkit/base/colour.h"

#include <concepts>
#include <string_view>

// Intermediates are carried in long double: on x86-64 the 80-bit extended format with a 64-bit
// significand. A value is rounded to double only where it is stored, passed or returned as one.
using Extended = long double;

// Sampling bounds. 0 until InitRange() sets them to -pi and pi, which it does once, while the
// main form is created.
extern double XMin;
extern double XMax;

// The sampling step: the extended value nearest 0.01.
inline constexpr Extended XStep = 0.01L;

// e^sin(2x), rounded once to double.
double Func(double x);
// 2*cos(2x)*e^sin(2x), rounded once to double.
double Deriv(double x);

// XMin := -pi, XMax := pi (the doubles nearest them).
void InitRange();

// Func(x) and Deriv(x) at one abscissa, bit for bit as those two compute them, with what they
// have in common computed once: t = 2x, sin t and cos t from one argument reduction, and e^sin t.
// The constructor runs Func's steps and reports a fault as Func's; Deriv() runs the steps Deriv
// has beyond them, 2 cos t and the product, when called.
class CurvePoint {
public:
    explicit CurvePoint(double x);
    // getters:
    double Func() const { return m_func; }
    double Deriv() const;

private:
    double m_x;
    Extended m_expSin = 0; // e^sin(2x)
    Extended m_cos = 0;    // cos(2x)
    double m_func = 0;
};

// A target of the sampling run: anything that takes a point and returns its new position.
template <typename T>
concept PointTarget = requires(T& target, double x, double y, std::string_view label, TColor c) {
    { target.AddPoint(x, y, label, c) } -> std::convertible_to<int>;
};

// One sampling run: for x from XMin while x <= XMax, adds (x, Func(x)) in red to `function` and
// then (x, Deriv(x)) in blue to `derivative`, each with an empty label, and advances x by XStep
// (an extended sum rounded to double). The values come from CurvePoint: the same bits, and
// Deriv's own steps still run only once the function's point has been added. With the bounds of
// InitRange that is 629 points each. An exception thrown by a target or by the curves stops the run
// where it is; the points already added stay.
template <PointTarget F, PointTarget D> void SampleCurves(F& function, D& derivative) {
    double x = XMin;
    while (x <= XMax) {
        const CurvePoint point(x); // Func(x), and what Deriv(x) shares with it
        function.AddPoint(x, point.Func(), std::string_view{}, clRed);
        const double dy = point.Deriv();
        derivative.AddPoint(x, dy, std::string_view{}, clBlue);
        x = static_cast<double>(static_cast<Extended>(x) + XStep);
    }
}
