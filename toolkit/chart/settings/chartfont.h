#pragma once
// The face a chart draws its text in unless told otherwise: 8-point Arial, 11 pixels high at
// 96 dpi. The title, the legend rows and the axes' tick labels all start in it.

#include "toolkit/base/tfont.h"

namespace toolkit {

// Gives `font` the chart's default name and height, leaving its colour and style as they are.
void UseDefaultChartFont(TFont& font);

} // namespace toolkit
