#include "curves/curves.h"

#include <math.h> // sincosl

#include <cfenv>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>

#if !defined(__LDBL_MANT_DIG__) || __LDBL_MANT_DIG__ != 64
#warning "long double has no 64-bit significand: the curves are computed in double precision"
#endif

double XMin = 0.0;
double XMax = 0.0;

namespace {

// The faults that stop a computation. Underflow, denormal operands and inexact results are
// ordinary and pass silently.
constexpr int kFaults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// The factor 2 of the argument 2x and of the derivative: exactly representable, so the
// products with it are exact in extended precision.
constexpr float kTwo = 2.0f;

// Runs `compute` with the fault flags cleared and throws, naming the fault and the function,
// when it raised one. The flags that were already raised before the call are put back, so a
// caller that reads them sees no difference. Testing the flags is cheap, changing them is not:
// the usual path, no flag before and none after, only tests them.
template <typename Compute> double Checked(const char* name, double x, Compute compute) {
    const int before = std::fetestexcept(kFaults);
    std::fexcept_t saved{};
    if (before != 0) {
        std::fegetexceptflag(&saved, kFaults);
        std::feclearexcept(kFaults);
    }
    const Extended result = compute();
    const double rounded = static_cast<double>(result);
    const int raised = std::fetestexcept(kFaults);
    if (raised == 0 && before == 0) {
        return rounded;
    }
    std::string message;
    if (raised != 0) {
        const char* fault = (raised & FE_INVALID)     ? "Invalid floating point operation"
                            : (raised & FE_DIVBYZERO) ? "Floating point division by zero"
                                                      : "Floating point overflow";
        message = std::string(fault) + " in " + name + "(" + std::to_string(x) + ")";
    }
    // Formatting a signalling NaN raises a flag of its own: restore the caller's flags last.
    std::feclearexcept(kFaults);
    if (before != 0) {
        std::fesetexceptflag(&saved, kFaults);
    }
    if (raised != 0) {
        throw std::domain_error(message);
    }
    return rounded;
}

} // namespace

double Func(double x) {
    return Checked("Func", x, [x] {
        const Extended t = kTwo * static_cast<Extended>(x);
        return std::exp(std::sin(t));
    });
}

double Deriv(double x) {
    return Checked("Deriv", x, [x] {
        const Extended t = kTwo * static_cast<Extended>(x);
        const Extended q = std::cos(t) * kTwo;
        const Extended r = std::exp(std::sin(t));
        return r * q;
    });
}

CurvePoint::CurvePoint(double x)
    : m_x(x) {
    m_func = Checked("Func", x, [this, x] {
        const Extended t = kTwo * static_cast<Extended>(x);
        Extended s = 0;
        ::sincosl(t, &s, &m_cos); // the C library's extended sine and cosine, one reduction
        m_expSin = std::exp(s);
        return m_expSin;
    });
}

double CurvePoint::Deriv() const {
    return Checked("Deriv", m_x, [this] {
        const Extended q = m_cos * kTwo;
        return m_expSin * q;
    });
}

void InitRange() {
    XMin = -std::numbers::pi;
    XMax = std::numbers::pi;
}
