#pragma once
// The texts the application object derives: its title and the text of its error box; and a
// message made a sentence for a window.

#include <QString>

namespace toolkit {

// The application's title from the program file's path: the file name without its folder and
// without everything from its first ".", every character after the first in lower case.
// "/usr/bin/DerivPlot.x86" gives "Derivplot"; the first character is kept as it is.
QString ApplicationTitle(const QString& programPath);

// The error box text for an exception message: the message with a full stop appended when it
// is not empty and its last character sorts after "." (letters, digits, "/", non-ASCII text),
// so "Out of range" becomes "Out of range." while "Done." and "Stop!" stay as they are.
QString ExceptionText(const QString& message);

// A message of the toolkit's (lower case first, names quoted by Quoted() between double quotes
// with C escapes, no full stop: the form the command line prints) as a sentence of the language
// the texts are in, for a window: its first letter a capital, a full stop at its end unless it
// ends with one (or "!", "?", "…"), and each quoted name between the quotation marks of the
// language («» in Russian). A name of up to kWholeName characters is kept on one line: word
// joiners (U+2060) after its characters where a line may break ("/", "-", a space, ...).
constexpr qsizetype kWholeName = 48;
QString Sentence(const QString& message);

} // namespace toolkit
