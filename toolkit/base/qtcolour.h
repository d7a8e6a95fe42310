#pragma once
// TColor to and from Qt, and the colour names of stored descriptions.

#include "toolkit/base/colour.h"

#include <QColor>
#include <QPalette>
#include <QString>

#include <optional>

namespace toolkit {

// The colour to draw with. System colours resolve against `palette`: clBtnFace to the button
// face (QPalette::Button), clWindowText to the window text, clHighlight to the highlight,
// clWindow to the base colour; an unknown system colour resolves to black.
QColor ToQColor(TColor colour, const QPalette& palette);
// Same, against the application's palette.
QColor ToQColor(TColor colour);

// The value of a colour name (clRed, clBtnFace, ...), or nothing if the name is unknown.
std::optional<TColor> ColourFromName(const QString& name);

} // namespace toolkit
