#pragma once
// The texts of the toolkit's windows (menus, dialogs, messages, what assistive technology reads)
// in the user's language, and Qt's own (the file dialog, the message box's buttons) with them.
// The toolkit's catalogues are compiled in (:/i18n/toolkit_<language>.qm); Qt's come from the
// folder of Qt's translations. A language without a catalogue keeps the English texts.
//
// Stored texts (a form's caption, a button's caption, a chart's title lines, series titles) are
// data and never pass through a translation.

#include <QLocale>
#include <QTranslator>

namespace toolkit {

class Translations {
public:
    // Loads the catalogues for `locale`'s languages, in its order of preference, and installs
    // those found in the running Qt application; they stay installed until this is destroyed.
    explicit Translations(const QLocale& locale);
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    // getters:
    // Whether a catalogue of the toolkit's texts, or of Qt's, was found for the locale.
    bool HasToolkitTexts() const { return m_toolkitLoaded; }
    bool HasQtTexts() const { return m_qtLoaded; }

private:
    QTranslator m_toolkit;
    QTranslator m_qt;
    bool m_toolkitLoaded = false;
    bool m_qtLoaded = false;
};

} // namespace toolkit
