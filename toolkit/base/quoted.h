#pragma once
// Names in messages: a file, an option, a property or a value is shown between double quotes,
// so that a reader sees where it begins and ends. Qt Core only.

#include <QString>

namespace toolkit {

// `text` between double quotes: Quoted("out") is "\"out\"".
QString Quoted(const QString& text);

} // namespace toolkit
