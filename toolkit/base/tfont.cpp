#include "toolkit/base/tfont.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>

#include <algorithm>
#include <array>
#include <cmath>

namespace toolkit {

namespace {

// Windows faces that descriptions name, and the free faces drawn in their place where the
// system has no face of that name: metric-compatible ones, so that text keeps the width it was
// laid out for (MS Sans Serif has none; Arial's is the nearest in shape and width). Resolving a
// missing family here, rather than leaving it to Qt, spares a fontconfig fallback query per
// family, the larger part of a cold start's font work, and lets the form's 11-pixel MS Sans
// Serif and the chart's 8-point Arial share one loaded face.
using Faces = std::array<const char*, 2>; // in order of preference; nullptr: none

struct Substitute {
    const char* family;
    Faces faces;
};

constexpr Faces kSans = {"Liberation Sans", "Arimo"};

constexpr std::array kSubstitutes = {
    Substitute{"Arial", kSans},
    Substitute{"MS Sans Serif", kSans},
    Substitute{"Microsoft Sans Serif", kSans},
    Substitute{"MS Shell Dlg", kSans},
    Substitute{"MS Shell Dlg 2", kSans},
    Substitute{"Arial Narrow", {"Liberation Sans Narrow", nullptr}},
    Substitute{"Times New Roman", {"Liberation Serif", "Tinos"}},
    Substitute{"Courier New", {"Liberation Mono", "Cousine"}},
};

QString ResolveFamily(const QString& name) {
    if (QFontDatabase::hasFamily(name)) {
        return name;
    }
    for (const Substitute& substitute : kSubstitutes) {
        if (name.compare(QLatin1String(substitute.family), Qt::CaseInsensitive) != 0) {
            continue;
        }
        for (const char* face : substitute.faces) {
            if (face != nullptr && QFontDatabase::hasFamily(QLatin1String(face))) {
                return QLatin1String(face);
            }
        }
    }
    return name; // Qt's own fallback picks a face
}

// The family to draw a font named `name` in, looked up once per name for each set of installed
// fonts (GUI thread only, like every QFont).
QString DrawnFamily(const QString& name) {
    static QHash<QString, QString> resolved;
    static QPointer<QGuiApplication> watched;
    if (qGuiApp == nullptr) {
        return name;
    }
    if (watched != qGuiApp) {
        resolved.clear();
        watched = qGuiApp;
        QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp,
                         [] { resolved.clear(); });
    }
    auto found = resolved.constFind(name);
    if (found == resolved.constEnd()) {
        found = resolved.insert(name, ResolveFamily(name));
    }
    return *found;
}

} // namespace

TFont::TFont(QObject* owner)
    : QObject(owner) {}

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

void TFont::SetPixelsPerInch(int pixelsPerInch) {
    if (pixelsPerInch > 0) {
        m_pixelsPerInch = pixelsPerInch;
    }
}

QFont TFont::ToQFont() const {
    QFont font(DrawnFamily(m_name));
    font.setStyleHint(QFont::SansSerif);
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
