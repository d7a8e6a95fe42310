/*
 * Stores the new lines before emitting Changed(), so that a directly connected slot reads the list
 * as it now stands.
 */
#include "toolkit/base/tstrings.h"

namespace toolkit {

TStrings::TStrings(QObject* owner)
    : QObject(owner) {}

void TStrings::SetStrings(const QStringList& lines) {
    if (lines != m_lines) {
        m_lines = lines;
        emit Changed();
    }
}

void TStrings::Clear() {
    if (!m_lines.isEmpty()) {
        m_lines.clear();
        emit Changed();
    }
}

// Appending even an empty line changes the list, so no comparison is needed.
int TStrings::Add(const QString& line) {
    m_lines.append(line);
    emit Changed();
    return Count() - 1;
}

} // namespace toolkit
