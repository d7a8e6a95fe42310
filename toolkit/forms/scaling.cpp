/*
 * Integer arithmetic for layouts: font and bounds scaling both go through MulDiv and so round
 * alike, while fitting only cuts and moves.
 */
#include "toolkit/forms/scaling.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace toolkit {

int MulDiv(int number, int numerator, int denominator) {
    Q_ASSERT_X(denominator != 0, "MulDiv", "division by zero");
    const std::int64_t product = std::int64_t{number} * numerator;
    // Adding half the divisor makes the truncating division round: 5 * 1 / 2 gives (5 + 1) / 2 =
    // 3, and -5 gives -3.
    const std::int64_t magnitude =
        (std::llabs(product) + std::llabs(denominator) / 2) / std::llabs(denominator);
    const bool negative = (product < 0) != (denominator < 0);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

int ScaledFontHeight(int height, int screenDpi, int designDpi) {
    return MulDiv(height, screenDpi, designDpi);
}

QRect ScaledBounds(const QRect& bounds, int newTextHeight, int designTextHeight) {
    const int left = MulDiv(bounds.x(), newTextHeight, designTextHeight);
    const int top = MulDiv(bounds.y(), newTextHeight, designTextHeight);
    // At 3 / 2, x 5 and width 5 give edges 8 and 15, so width 7; a width scaled to 8 would overlap
    // a neighbour at 10.
    const int right = MulDiv(bounds.x() + bounds.width(), newTextHeight, designTextHeight);
    const int bottom = MulDiv(bounds.y() + bounds.height(), newTextHeight, designTextHeight);
    return {left, top, right - left, bottom - top};
}

QRect FittedBounds(const QRect& bounds, const QRect& area) {
    const QSize size = bounds.size().boundedTo(area.size());
    // The size is cut first because std::clamp needs a lower bound no greater than the upper.
    const int left = std::clamp(bounds.x(), area.x(), area.x() + area.width() - size.width());
    const int top = std::clamp(bounds.y(), area.y(), area.y() + area.height() - size.height());
    return {QPoint(left, top), size};
}

} // namespace toolkit
