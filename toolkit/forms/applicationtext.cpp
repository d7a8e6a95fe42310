/*
 * Turns raw strings into text for the user: a path into a title, a message into error box text or
 * a sentence. Sentence() copies the message from quote to quote, passing each closed quoted name
 * through Unbroken() into translated marks, and mends the first letter and the end last. The
 * functions share no state.
 */
#include "toolkit/forms/applicationtext.h"

#include <QCoreApplication>

namespace toolkit {

QString ApplicationTitle(const QString& programPath) {
    // Without a slash lastIndexOf() gives -1, so mid(0) takes the whole string.
    QString name = programPath.mid(programPath.lastIndexOf(QLatin1Char('/')) + 1);
    if (const qsizetype dot = name.indexOf(QLatin1Char('.')); dot >= 0) {
        name.truncate(dot);
    }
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

namespace {

QString Unbroken(const QString& name) {
    if (name.size() > kWholeName) {
        return name;
    }
    QString whole;
    for (qsizetype i = 0; i < name.size(); ++i) {
        whole += name[i];
        const bool joinable = i + 1 < name.size() && !name[i + 1].isMark();
        // No joiner goes after the last character, before a combining mark or inside a surrogate
        // pair, which it would split: "a/b" gets one, after the slash.
        if (joinable && !name[i].isLetterOrNumber() && !name[i].isHighSurrogate()) {
            whole += QChar(0x2060);
        }
    }
    return whole;
}

} // namespace

QString Sentence(const QString& message) {
    const QString marks = QCoreApplication::translate("toolkit::Sentence", "\"%1\"");
    QString sentence;
    qsizetype from = 0;
    for (qsizetype open = message.indexOf(QLatin1Char('"')); open >= 0;
         open = message.indexOf(QLatin1Char('"'), from)) {
        qsizetype close = open + 1;
        while (close < message.size() && message[close] != QLatin1Char('"')) {
            // A backslash takes the next character with it, so an escaped quote does not end the
            // name; after a trailing backslash close lands past the end, hence the >= below.
            close += message[close] == QLatin1Char('\\') ? 2 : 1;
        }
        if (close >= message.size()) {
            break; // an unpaired quote: no name
        }
        sentence += message.mid(from, open - from) +
                    marks.arg(Unbroken(message.mid(open + 1, close - open - 1)));
        from = close + 1;
    }
    sentence += message.mid(from);
    if (!sentence.isEmpty() && sentence[0].isLower()) {
        sentence[0] = sentence[0].toUpper();
    }
    if (!sentence.isEmpty() && !QStringLiteral(".!?…").contains(sentence.back())) {
        sentence += QLatin1Char('.');
    }
    return sentence;
}

} // namespace toolkit
