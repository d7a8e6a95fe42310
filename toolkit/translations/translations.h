#pragma once
// The texts of the toolkit's windows (menus, dialogs, messages, what assistive technology reads)
// in the user's language, and Qt's own (the file dialog, the message box's buttons, the names of
// keys) in the same one, so that a window never mixes two languages. The language is the first of
// the user's that the toolkit has a catalogue for (:/i18n/toolkit_<language>.qm, compiled in),
// English where none comes before English; Qt's catalogue of that language comes from the folder
// of Qt's translations.
//
// Stored texts (a form's caption, a button's caption, a chart's title lines, series titles) are
// data and never pass through a translation.

#include <QLocale>
#include <QStringList>
#include <QTranslator>

namespace toolkit {

class Translations {
public:
    // Chooses from `languages` (BCP 47 names in the user's order of preference, as
    // QLocale::uiLanguages() gives them), loads the catalogues of the chosen language and
    // installs them in the running Qt application; they stay installed until this is destroyed.
    explicit Translations(const QStringList& languages);
    explicit Translations(const QLocale& locale)
        : Translations(locale.uiLanguages()) {}
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    // getters:
    // The language chosen; English when the texts stay as written.
    QLocale::Language Language() const { return m_language.language(); }
    // Whether the toolkit's texts, or Qt's, are translated.
    bool HasToolkitTexts() const { return m_language.language() != QLocale::English; }
    bool HasQtTexts() const { return m_qtLoaded; }

private:
    QTranslator m_toolkit;
    QTranslator m_qt;
    QLocale m_language{QLocale::English};
    bool m_qtLoaded = false;
};

} // namespace toolkit
