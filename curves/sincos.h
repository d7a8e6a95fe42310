#pragma once
// The extended sine and cosine of the curves, computed together.

#include "curves/curves.h"

// *s = sin t and *c = cos t in extended precision, each within one unit in the last place of
// the runtime's sincosl. Arguments with
// |t| <= kSinCosBound are reduced here, without the runtime's general argument reduction;
// every other argument, infinities and NaNs included, goes to the runtime's sincosl unchanged,
// with its results and its floating-point exceptions. No finite argument within the bound
// raises an invalid-operation, division-by-zero or overflow exception.
void SinCos(Extended t, Extended* s, Extended* c);

// The largest |t| that SinCos reduces itself: 7, a little past 2 pi, so that the whole sampling
// run (t = 2x for x in [-pi, pi]) is covered.
inline constexpr Extended kSinCosBound = 7.0L;
