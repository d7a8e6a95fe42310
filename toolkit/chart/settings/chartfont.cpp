/*
 * Overwrites a font's name and height with one shared default.
 */
#include "toolkit/chart/settings/chartfont.h"

namespace toolkit {

void UseDefaultChartFont(TFont& font) {
    font.SetName(QStringLiteral("Arial"));
    font.SetHeight(-11);
}

} // namespace toolkit
