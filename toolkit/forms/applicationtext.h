#pragma once
// The texts the application object derives: its title and the text of its error box.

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

} // namespace toolkit
