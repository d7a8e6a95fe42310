#include "toolkit/base/tfont.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>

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
    const char* generic; // the CSS generic family of all of them
};

constexpr Faces kSans = {"Liberation Sans", "Arimo"};

constexpr std::array kSubstitutes = {
    Substitute{"Arial", kSans, "sans-serif"},
    Substitute{"MS Sans Serif", kSans, "sans-serif"},
    Substitute{"Microsoft Sans Serif", kSans, "sans-serif"},
    Substitute{"MS Shell Dlg", kSans, "sans-serif"},
    Substitute{"MS Shell Dlg 2", kSans, "sans-serif"},
    Substitute{"Arial Narrow", {"Liberation Sans Narrow", nullptr}, "sans-serif"},
    Substitute{"Times New Roman", {"Liberation Serif", "Tinos"}, "serif"},
    Substitute{"Courier New", {"Liberation Mono", "Cousine"}, "monospace"},
};

bool Named(const QString& name, const char* family) {
    return family != nullptr && name.compare(QLatin1String(family), Qt::CaseInsensitive) == 0;
}

// A family name as CSS writes it: quoted unless it is a single word.
QString CssName(const QString& family) {
    static const QRegularExpression word(QStringLiteral("^[A-Za-z][A-Za-z0-9-]*$"));
    if (word.match(family).hasMatch()) {
        return family;
    }
    QString escaped = family;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Whether a face of this very name is installed. Unlike QFontDatabase::hasFamily(), which
// first runs the name through fontconfig's substitution rules (about a million instructions a
// name), this only reads the list of installed families.
bool Installed(const QString& face) {
    return QFontDatabase::families().contains(face, Qt::CaseInsensitive);
}

QString ResolveFamily(const QString& name) {
    const auto substitute =
        std::find_if(kSubstitutes.begin(), kSubstitutes.end(),
                     [&name](const Substitute& s) { return Named(name, s.family); });
    // A name without a substitute is drawn as it is, whether the system has it or picks another.
    // One with a substitute keeps its own face where that is installed, or else is drawn in its
    // metric-compatible face even where fontconfig would alias the name to another: the text was
    // laid out for those metrics. (Asking fontconfig, as QFontDatabase::hasFamily() does, runs
    // the name through every substitution rule: 0.2-0.35 ms a name at every start.)
    if (substitute == kSubstitutes.end() || Installed(name)) {
        return name;
    }
    for (const char* face : substitute->faces) {
        if (face != nullptr && Installed(QLatin1String(face))) {
            return QLatin1String(face);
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

QString CssFontFamilies(const QString& family) {
    QStringList names{CssName(family)};
    QString generic = QStringLiteral("sans-serif"); // as ToQFont's style hint
    for (const Substitute& substitute : kSubstitutes) {
        const bool drawnFor =
            Named(family, substitute.faces[0]) || Named(family, substitute.faces[1]);
        if (drawnFor || Named(family, substitute.family)) {
            if (drawnFor) {
                names.append(CssName(QLatin1String(substitute.family)));
            }
            generic = QLatin1String(substitute.generic);
            break;
        }
    }
    if (family.compare(generic, Qt::CaseInsensitive) == 0 ||
        family.compare(QLatin1String("Sans Serif"), Qt::CaseInsensitive) == 0) {
        return generic; // Qt's own name for the default face
    }
    names.append(generic);
    return names.join(QStringLiteral(", "));
}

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
