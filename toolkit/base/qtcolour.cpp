/*
 * Translates stored colour values into QColor and stored colour names into values. A value with
 * the system bit set is looked up in a palette, while any other is split into its red, green and
 * blue bytes. Names go through a fixed table that yields the TColor itself, so a system colour
 * found by name stays symbolic until ToQColor() resolves it.
 */
#include "toolkit/base/qtcolour.h"

#include <QApplication>

#include <array>

namespace toolkit {
namespace {

struct NamedColour {
    const char* name;
    TColor value;
};

// Literals are in 0x00BBGGRR order, the reverse of the usual web notation: clMaroon, a dark red,
// is 0x000080 and clNavy is 0x800000.
constexpr std::array kNamedColours = {
    NamedColour{"clBlack", clBlack},         NamedColour{"clRed", clRed},
    NamedColour{"clGreen", clGreen},         NamedColour{"clBlue", clBlue},
    NamedColour{"clWhite", clWhite},         NamedColour{"clMaroon", 0x000080},
    NamedColour{"clOlive", 0x008080},        NamedColour{"clNavy", 0x800000},
    NamedColour{"clPurple", 0x800080},       NamedColour{"clTeal", 0x808000},
    NamedColour{"clGray", 0x808080},         NamedColour{"clSilver", 0xC0C0C0},
    NamedColour{"clLime", 0x00FF00},         NamedColour{"clYellow", 0x00FFFF},
    NamedColour{"clFuchsia", 0xFF00FF},      NamedColour{"clAqua", 0xFFFF00},
    NamedColour{"clBtnFace", clBtnFace},     NamedColour{"clWindowText", clWindowText},
    NamedColour{"clHighlight", clHighlight}, NamedColour{"clWindow", clWindow},
};

} // namespace

QColor ToQColor(TColor colour, const QPalette& palette) {
    if (IsSystemColor(colour)) {
        switch (colour) {
        case clBtnFace:
            return palette.color(QPalette::Button);
        case clWindowText:
            return palette.color(QPalette::WindowText);
        case clHighlight:
            return palette.color(QPalette::Highlight);
        case clWindow:
            return palette.color(QPalette::Base);
        default:
            return QColor(Qt::black);
        }
    }
    return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

// The palette is fetched on each call, so a later conversion follows a changed application
// palette.
QColor ToQColor(TColor colour) {
    return ToQColor(colour, QApplication::palette());
}

// The match is exact and case-sensitive. The optional is needed because 0 is a real result, that
// of clBlack.
std::optional<TColor> ColourFromName(const QString& name) {
    for (const auto& named : kNamedColours) {
        if (name == QLatin1String(named.name)) {
            return named.value;
        }
    }
    return std::nullopt;
}

} // namespace toolkit
