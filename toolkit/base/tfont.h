#pragma once
// A font as stored descriptions give it: name, height in pixels or size in points, style,
// colour and character set.

#include "toolkit/base/colour.h"

#include <QFont>
#include <QObject>
#include <QString>

namespace toolkit {

class TFont : public QObject {
    Q_OBJECT
    Q_PROPERTY(TFontCharset Charset READ Charset WRITE SetCharset)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TFontStyles Style READ Style WRITE SetStyle)

public:
    enum TFontCharset {
        ANSI_CHARSET = 0,
        DEFAULT_CHARSET = 1,
        SYMBOL_CHARSET = 2,
        RUSSIAN_CHARSET = 204,
        OEM_CHARSET = 255,
    };
    Q_ENUM(TFontCharset)
    enum TFontStyle { fsBold = 0x1, fsItalic = 0x2, fsUnderline = 0x4, fsStrikeOut = 0x8 };
    Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
    Q_FLAG(TFontStyles)

    // The font is for a screen of `pixelsPerInch` (96 unless told otherwise); Height and Size
    // convert through it.
    Q_INVOKABLE explicit TFont(QObject* owner = nullptr);

    // getters:
    TFontCharset Charset() const { return m_charset; }
    TColor Color() const { return m_color; }
    // Negative: the character height in pixels without internal leading; positive: the cell
    // height including it.
    int Height() const { return m_height; }
    // In points, rounded; from Height and the resolution.
    int Size() const;
    QString Name() const { return m_name; }
    TFontStyles Style() const { return m_style; }
    int PixelsPerInch() const { return m_pixelsPerInch; }

    // setters (each emits Changed() when the value differs):
    void SetCharset(TFontCharset charset);
    void SetColor(TColor color);
    void SetHeight(int height);
    void SetSize(int points);
    void SetName(const QString& name);
    void SetStyle(TFontStyles style);
    void SetPixelsPerInch(int pixelsPerInch);

    // The Qt font for drawing: family Name, or where no installed face has that name, its
    // metric-compatible free face (Arial, MS Sans Serif: Liberation Sans; Times New Roman:
    // Liberation Serif; Courier New: Liberation Mono), else the system's choice; pixel size
    // from Height.
    QFont ToQFont() const;

signals:
    void Changed();

private:
    TFontCharset m_charset = DEFAULT_CHARSET;
    TColor m_color = clWindowText;
    int m_height = -11;
    QString m_name = QStringLiteral("MS Sans Serif");
    TFontStyles m_style;
    int m_pixelsPerInch = 96;
};

// The CSS font-family list for text drawn in `family`, for vector files read elsewhere: the face
// itself, the Windows face it stands in for where it is one of the free substitutes above, and
// the generic family, so that a reader without the face still picks a like one:
// "Liberation Sans" gives `"Liberation Sans", Arial, sans-serif`, "Courier New" gives
// `"Courier New", monospace`, Qt's default "Sans Serif" gives `sans-serif`.
QString CssFontFamilies(const QString& family);

} // namespace toolkit

Q_DECLARE_OPERATORS_FOR_FLAGS(toolkit::TFont::TFontStyles)
