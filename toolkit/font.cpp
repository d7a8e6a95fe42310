/*
 * Holds a font's settings and builds a QFont from them on request. The size is stored only as a
 * pixel height, so Size() and SetSize() convert through m_pixelsPerInch on each call. Setters that
 * emit Changed() do so only when the value differs.
 */
#include "toolkit/font.h"

#include <algorithm>
#include <cmath>

namespace toolkit {

TFont::TFont(QObject* owner) : QObject(owner) {}

// Negative heights give positive sizes: -11 at 96 pixels per inch is 8.25 points, returned as 8.
int TFont::Size() const {
    return static_cast<int>(std::lround(-m_height * 72.0 / m_pixelsPerInch));
}

void TFont::SetCharset(TFontCharset charset) {
    if (charset != m_charset) {
        m_charset = charset;
        emit Changed();
    }
}

void TFont::SetColor(TColor color) {
    if (color != m_color) {
        m_color = color;
        emit Changed();
    }
}

void TFont::SetHeight(int height) {
    if (height != m_height) {
        m_height = height;
        emit Changed();
    }
}

void TFont::SetSize(int points) {
    SetHeight(-static_cast<int>(std::lround(points * m_pixelsPerInch / 72.0)));
}

void TFont::SetName(const QString& name) {
    if (name != m_name) {
        m_name = name;
        emit Changed();
    }
}

void TFont::SetStyle(TFontStyles style) {
    if (style != m_style) {
        m_style = style;
        emit Changed();
    }
}

// The pixel height stays, so Size() reads differently afterwards. Zero and negative values are
// ignored because Size() divides by this one.
void TFont::SetPixelsPerInch(int pixelsPerInch) {
    if (pixelsPerInch > 0) {
        m_pixelsPerInch = pixelsPerInch;
    }
}

// Emits one Changed() for the whole copy, even when nothing differs.
void TFont::Assign(const TFont& other) {
    m_charset = other.m_charset;
    m_color = other.m_color;
    m_height = other.m_height;
    m_name = other.m_name;
    m_style = other.m_style;
    m_pixelsPerInch = other.m_pixelsPerInch;
    emit Changed();
}

QFont TFont::ToQFont() const {
    QFont font(m_name);
    font.setStyleHint(QFont::SansSerif);
    // A height of 0 sets no pixel size and leaves QFont's default.
    if (m_height < 0) {
        font.setPixelSize(-m_height);
    } else if (m_height > 0) {
        // A cell height includes the internal leading, about a fifth of it for common faces.
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(m_height * 0.82))));
    }
    font.setBold(m_style.testFlag(fsBold));
    font.setItalic(m_style.testFlag(fsItalic));
    font.setUnderline(m_style.testFlag(fsUnderline));
    font.setStrikeOut(m_style.testFlag(fsStrikeOut));
    return font;
}

} // namespace toolkit
