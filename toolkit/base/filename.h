#pragma once
// File names as the system holds them: bytes. A name that is valid UTF-8 reads as its text; a
// byte that is not part of valid UTF-8 reads as the lone code unit U+DC00 + byte (U+DC80 to
// U+DCFF), which no valid text contains, and turns back into that same byte. So any name the
// system gives, valid UTF-8 or not, survives the trip through a QString exactly, where Qt's own
// decoding would put U+FFFD in its place and name another file. Qt Core only.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace toolkit {

// The name `bytes` as text; FileNameBytes() gives back the same bytes.
QString FileNameFromBytes(QByteArrayView bytes);

// The bytes of the file name `name`: UTF-8, with every U+DC80..U+DCFF turned back into the byte
// it stands for. A lone surrogate of any other value (which FileNameFromBytes never makes) is
// written as U+FFFD.
QByteArray FileNameBytes(const QString& name);

// Whether `unit` stands for a byte that was not valid UTF-8, and which one.
constexpr bool IsEscapedByte(char16_t unit) {
    return unit >= 0xDC80 && unit <= 0xDCFF;
}
constexpr unsigned char EscapedByte(char16_t unit) {
    return static_cast<unsigned char>(unit - 0xDC00);
}

} // namespace toolkit
