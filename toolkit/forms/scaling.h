#pragma once
// Rescaling a stored layout for a screen of another resolution than the one it was made for.
// A form's font grows with the resolution; its controls grow with the font's text height, so
// that text keeps fitting the controls it was laid out in. And a window's stored frame brought
// onto the screen.

#include <QRect>

namespace toolkit {

// number * numerator / denominator with a 64-bit intermediate, rounded to the nearest integer,
// halves away from zero. `denominator` must not be 0.
int MulDiv(int number, int numerator, int denominator);

// A font height (negative: pixels without internal leading, positive: cell height) made for
// `designDpi` pixels per inch, for a screen of `screenDpi`.
int ScaledFontHeight(int height, int screenDpi, int designDpi);

// A control's bounds scaled by newTextHeight / designTextHeight. The edges are scaled rather than
// the sizes, so controls that touched still touch: left and top scale, then width and height
// follow from the scaled right and bottom edges.
QRect ScaledBounds(const QRect& bounds, int newTextHeight, int designTextHeight);

// `bounds` inside `area`: where it fits, as it is; else its size cut to the area's first, then
// moved the least that puts it inside.
QRect FittedBounds(const QRect& bounds, const QRect& area);

} // namespace toolkit
