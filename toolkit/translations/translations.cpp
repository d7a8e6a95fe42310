/*
 * Takes the first listed language that is English or has a toolkit catalogue, and looks for Qt's
 * catalogue only once the toolkit's has loaded.
 */
#include "toolkit/translations/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace toolkit {

Translations::Translations(const QStringList& languages) {
    for (const QString& name : languages) {
        const QLocale language(name);
        if (language.language() == QLocale::English || language.language() == QLocale::C) {
            // Ends the search, so en-GB before de keeps English even where a German catalogue
            // exists.
            break; // the texts as written
        }
        if (m_toolkit.load(language, QStringLiteral("toolkit"), QStringLiteral("_"),
                           QStringLiteral(":/i18n"))) {
            m_language = language;
            // If this load fails, the toolkit's texts are still translated.
            m_qtLoaded = m_qt.load(language, QStringLiteral("qtbase"), QStringLiteral("_"),
                                   QLibraryInfo::path(QLibraryInfo::TranslationsPath));
            break;
        }
    }
    if (HasToolkitTexts()) {
        QCoreApplication::installTranslator(&m_toolkit);
    }
    if (m_qtLoaded) {
        QCoreApplication::installTranslator(&m_qt);
    }
}

Translations::~Translations() {
    if (QCoreApplication::instance() == nullptr) {
        return;
    }
    // Removing a translator that was never installed does nothing, so no flag is checked.
    QCoreApplication::removeTranslator(&m_toolkit);
    QCoreApplication::removeTranslator(&m_qt);
}

} // namespace toolkit
