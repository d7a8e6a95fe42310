// The one language of the window's texts: the first of the user's languages that the toolkit has
// a catalogue for, English where none comes before English, and Qt's own texts (key names,
// dialogs, message box buttons) in that same language, never in another.
#include "support/named.h"
#include "toolkit/translations/translations.h"

#include <QCoreApplication>
#include <QKeySequence>

#include <gtest/gtest.h>

namespace {

using testing_named::PrintTo;

struct LanguageCase {
    const char* name;
    QStringList languages;
    QLocale::Language chosen;
    // What the Copy menu item's key, the file dialog's Save button and the toolkit's save
    // dialog's title read then.
    const char* copyKey;
    const char* saveButton;
    const char* saveTitle;
};

class WindowLanguage : public testing::TestWithParam<LanguageCase> {};

TEST_P(WindowLanguage, IsTheFirstWithTextsAndQtsTextsFollowIt) {
    const LanguageCase& c = GetParam();
    const toolkit::Translations translations(c.languages);
    EXPECT_EQ(translations.Language(), c.chosen);
    EXPECT_EQ(translations.HasToolkitTexts(), c.chosen != QLocale::English);
    EXPECT_EQ(QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText), c.copyKey);
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "&Save"), c.saveButton);
    EXPECT_EQ(QCoreApplication::translate("toolkit::ChartShortcuts", "Save chart"), c.saveTitle);
}

const char* const kSaveRu = "&Сохранить";
const char* const kTitleRu = "Сохранение графика";

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowLanguage,
    testing::Values(
        // Qt has German texts, the toolkit none: "Strg+C" would stand beside English items.
        LanguageCase{
            "german_alone", {"de-DE", "de"}, QLocale::English, "Ctrl+C", "&Save", "Save chart"},
        LanguageCase{"german_then_russian",
                     {"de-DE", "ru-RU"},
                     QLocale::Russian,
                     "Ctrl+C",
                     kSaveRu,
                     kTitleRu},
        LanguageCase{"russian", {"ru-RU", "ru"}, QLocale::Russian, "Ctrl+C", kSaveRu, kTitleRu},
        LanguageCase{
            "russian_without_region", {"ru"}, QLocale::Russian, "Ctrl+C", kSaveRu, kTitleRu},
        LanguageCase{"english_before_russian",
                     {"en-GB", "ru-RU"},
                     QLocale::English,
                     "Ctrl+C",
                     "&Save",
                     "Save chart"},
        LanguageCase{"c_locale", {"C"}, QLocale::English, "Ctrl+C", "&Save", "Save chart"},
        LanguageCase{"none", {}, QLocale::English, "Ctrl+C", "&Save", "Save chart"}),
    testing_named::CaseName());

// Russian chosen after German: the names of keys are Russian, from Qt's Russian catalogue.
TEST(WindowLanguage, KeyNamesComeFromQtsCatalogueOfTheChosenLanguage) {
    const toolkit::Translations translations(QStringList{"de-DE", "ru-RU"});
    ASSERT_TRUE(translations.HasQtTexts()) << "Qt's translations are not installed";
    EXPECT_EQ(QKeySequence(Qt::Key_Space).toString(QKeySequence::NativeText), "Пробел");
}

} // namespace
