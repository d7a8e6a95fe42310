#pragma once
// Names in messages: a file, an option, a property or a value is shown between double quotes,
// so that a reader sees where it begins and ends, and escaped as in C, so that a message stays
// one line whatever the name holds. Qt Core only.

#include <QString>

namespace toolkit {

// `text` between double quotes: Quoted("out") is "\"out\"". Inside, a backslash and a double
// quote get a backslash before them; a line feed, carriage return and tab read \n, \r and \t;
// any other control character or line separator reads \u followed by four hex digits; a byte
// that was not valid UTF-8 in a file name (see FileNameFromBytes) reads \x and two hex digits.
QString Quoted(const QString& text);

} // namespace toolkit
