#pragma once
// Colour values as the form and chart toolkit stores them. Qt-free, so that plain C++ code can
// name colours without linking the toolkit.

#include <cstdint>

// A colour laid out 0x00BBGGRR. Values with the top bit set name a system colour: the toolkit
// resolves them against the palette when it draws.
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x00000000;
inline constexpr TColor clRed = 0x000000FF;
inline constexpr TColor clGreen = 0x00008000;
inline constexpr TColor clBlue = 0x00FF0000;
inline constexpr TColor clWhite = 0x00FFFFFF;

// System colours: 0x80000000 | the system colour index.
inline constexpr TColor clSystemColor = 0x80000000;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clWindow = clSystemColor | 5;

namespace toolkit {
// The colour of a chart series' point that has none of its own: it is drawn in the series' colour.
inline constexpr TColor clTeeColor = 0x20000000;
} // namespace toolkit

constexpr bool IsSystemColor(TColor c) {
    return (c & clSystemColor) != 0;
}
constexpr std::uint8_t RedOf(TColor c) {
    return static_cast<std::uint8_t>(c & 0xFF);
}
constexpr std::uint8_t GreenOf(TColor c) {
    return static_cast<std::uint8_t>((c >> 8) & 0xFF);
}
constexpr std::uint8_t BlueOf(TColor c) {
    return static_cast<std::uint8_t>((c >> 16) & 0xFF);
}
constexpr TColor RGBColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return TColor{r} | (TColor{g} << 8) | (TColor{b} << 16);
}
