/*
 * Loads two message catalogues for one locale and keeps those found installed in the application
 * for the object's lifetime.
 */
#include "toolkit/translations/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace toolkit {

Translations::Translations(const QLocale& locale) {
    // A regional locale falls back to its plain language: for de_AT, toolkit_de_AT.qm is tried
    // before toolkit_de.qm.
    m_toolkitLoaded = m_toolkit.load(locale, QStringLiteral("toolkit"), QStringLiteral("_"),
                                     QStringLiteral(":/i18n"));
    m_qtLoaded = m_qt.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (m_toolkitLoaded) {
        QCoreApplication::installTranslator(&m_toolkit);
    }
    // Qt searches the translator installed last first, so qtbase is asked before the toolkit's
    // catalogue.
    if (m_qtLoaded) {
        QCoreApplication::installTranslator(&m_qt);
    }
}

Translations::~Translations() {
    if (QCoreApplication::instance() == nullptr) {
        return;
    }
    // Removing a translator that was never installed only returns false, so the loaded flags need
    // no check.
    QCoreApplication::removeTranslator(&m_toolkit);
    QCoreApplication::removeTranslator(&m_qt);
}

} // namespace toolkit
