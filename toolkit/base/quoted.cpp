/*
 * Builds the quoted form in one pass over the UTF-16 units. Valid surrogate pairs are copied
 * whole, then come the short escapes, escaped file name bytes, other controls and finally plain
 * characters.
 */
#include "toolkit/base/quoted.h"

#include "toolkit/base/filename.h"

namespace toolkit {
namespace {

// Code points that end a line or are invisible controls in a terminal.
bool IsControl(char16_t unit) {
    // Besides the ASCII controls this covers DEL with the range 0x80 to 0x9F, and the Unicode line
    // and paragraph separators.
    return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) || unit == 0x2028 || unit == 0x2029;
}

// Pads with zeros to at least `digits`, in lower case: Hex(0x1B, 4) is "001b".
QString Hex(unsigned value, int digits) {
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0'));
}

} // namespace

QString Quoted(const QString& text) {
    QString quoted;
    quoted.reserve(text.size() + 2);
    quoted.append(QLatin1Char('"'));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar character = text[i];
        const char16_t unit = character.unicode();
        if (character.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // A character beyond the first 65,536: its low half is no escaped byte.
            quoted.append(character);
            quoted.append(text[++i]);
            continue;
        }
        // Each `continue` goes on with the next character of the loop, so a unit escaped here
        // skips the appends below.
        switch (unit) {
        case u'\\':
            quoted.append(QLatin1String("\\\\"));
            continue;
        case u'"':
            quoted.append(QLatin1String("\\\""));
            continue;
        case u'\n':
            quoted.append(QLatin1String("\\n"));
            continue;
        case u'\r':
            quoted.append(QLatin1String("\\r"));
            continue;
        case u'\t':
            quoted.append(QLatin1String("\\t"));
            continue;
        default:
            break;
        }
        // The byte is shown rather than its surrogate: U+DCE9 reads \xe9.
        if (IsEscapedByte(unit)) {
            quoted.append(QLatin1String("\\x") + Hex(EscapedByte(unit), 2));
        } else if (IsControl(unit)) {
            quoted.append(QLatin1String("\\u") + Hex(unit, 4));
        } else {
            quoted.append(character);
        }
    }
    quoted.append(QLatin1Char('"'));
    return quoted;
}

} // namespace toolkit
