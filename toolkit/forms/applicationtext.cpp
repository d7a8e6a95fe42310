/*
 * Cuts and recases a program path into a title, and completes exception messages with a full stop,
 * using plain string work without shared state.
 */
#include "toolkit/forms/applicationtext.h"

namespace toolkit {

QString ApplicationTitle(const QString& programPath) {
    QString name = programPath.mid(programPath.lastIndexOf(QLatin1Char('/')) + 1);
    if (const qsizetype dot = name.indexOf(QLatin1Char('.')); dot >= 0) {
        name.truncate(dot);
    }
    // A file name such as ".x86" is empty once cut; name.at(0) below needs a character.
    if (name.isEmpty()) {
        return name;
    }
    // The first character may be a surrogate pair: keep it whole.
    const qsizetype firstLength = name.size() > 1 && name.at(0).isHighSurrogate() ? 2 : 1;
    return name.left(firstLength) + name.mid(firstLength).toLower();
}

QString ExceptionText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) {
        return message + QLatin1Char('.');
    }
    return message;
}

} // namespace toolkit
