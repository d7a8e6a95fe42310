/*
 * Fits a requested axis range to limits derived from the data and the present view. Fit() settles
 * the width first, about the fixed value, and only then the position, since the shift must work on
 * the final width. The functions keep no state.
 */
#include "toolkit/chart/interaction/viewlimits.h"

#include <algorithm>
#include <cmath>

namespace toolkit {
namespace {

// Inside what an axis accepts (QCPRange::maxRange is 1e250).
constexpr double kLargest = 1e249;

} // namespace

double ViewLimits::Narrowest(double centre) {
    // About 5000 the limit is 5e-6; for centres nearer zero than 0.001 the absolute floor takes
    // over.
    return std::max(kFinest * std::abs(centre), kFinestAbsolute);
}

QCPRange ViewLimits::Outermost(const QCPRange& data) {
    const double half = std::min(data.size() * kWidest / 2, kLargest);
    const double centre = std::clamp(data.center(), -kLargest, kLargest);
    return QCPRange(std::max(centre - half, -kLargest), std::min(centre + half, kLargest));
}

QCPRange ViewLimits::Fit(const QCPRange& wanted, const QCPRange& current, const QCPRange& data,
                         double fixed) {
    QCPRange range = wanted;
    range.normalize();
    if (!std::isfinite(range.lower) || !std::isfinite(range.upper)) {
        return current;
    }
    const QCPRange outer = Outermost(data);
    const double size = range.size();
    const double narrowest = std::min(Narrowest(range.center()), current.size());
    const double widest = std::max(outer.size(), current.size());
    const double fitted = std::clamp(size, narrowest, widest);
    if (fitted != size) {
        // With 0 to 10 wanted, 2.5 fixed and a width of 20 required, the share is 0.25 and the
        // range becomes -2.5 to 17.5. A range of no width grows evenly about its centre.
        const double share = size > 0 ? std::clamp((fixed - range.lower) / size, 0.0, 1.0) : 0.5;
        const double anchor = size > 0 ? fixed : range.center();
        range = QCPRange(anchor - share * fitted, anchor + (1 - share) * fitted);
    }
    constexpr double kRounding = 1e-9; // what the arithmetic above may add to a width
    if (range.size() >= outer.size()) {
        // Anything wider still comes from a current view already beyond the limit, and stays where
        // it is.
        if (range.size() <= outer.size() * (1 + kRounding)) {
            range = outer; // zoomed out all the way
        }
    } else {
        if (range.lower < outer.lower) {
            range += outer.lower - range.lower;
        } else if (range.upper > outer.upper) {
            range -= range.upper - outer.upper;
        }
    }
    return range;
}

} // namespace toolkit
