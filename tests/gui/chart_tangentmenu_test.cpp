// The chart menu's Tangent line item on the main form, on the offscreen platform: checked from
// the start, switching the tangent off and on, remembered in the configuration file between
// runs; absent where a chart has no tangent; the menu opened through the chart's accessible
// ShowMenu action; and the menu's items in Russian, each with a mnemonic of its own.
#include "support/chartpanel.h"
#include "support/events.h"
#include "support/mainform.h"
#include "support/pixels.h"
#include "toolkit/chart/interaction/chartinteraction.h"
#include "toolkit/chart/interaction/chartmenu.h"
#include "toolkit/chart/interaction/chartreadout.h"
#include "toolkit/chart/interaction/exportmemory.h"
#include "toolkit/chart/interaction/tangentline.h"
#include "toolkit/translations/translations.h"
#include "ui/unit1.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testing_events::Settle;

using toolkit::ChartMenu;
using toolkit::ExportMemory;
using Command = toolkit::ChartMenu::Command;

// Each test works on a fresh main form with no configuration file, triggers the menu's action, and
// then looks for the effect in the tangent's state, in the chart's pixels or in the file. Reopen()
// stands for the next run: it remakes the form but keeps the file and whatever the process
// remembers. The accessors go through the current form on each call, so call them again after
// Reopen() instead of keeping a pointer. One last test uses a bare chart panel in place of the
// main form.
class TangentMenu : public testing_fixtures::MainFormTest {
protected:
    void SetUp() override {
        // Removed before the base makes the form, so that a choice left by an earlier run cannot
        // decide the state the test starts from.
        QFile::remove(ExportMemory::ConfigPath());
        MainFormTest::SetUp();
    }
    void TearDown() override {
        // A test may end with its menu open. It is closed first because menu() reaches it through
        // the form, which the base's TearDown() takes away.
        if (QMenu* open = menu().Shown()) {
            open->close();
            Settle();
        }
        MainFormTest::TearDown();
        // Dropped only after the form built under it is gone; the next test then starts in English
        // again.
        translations.reset();
        QFile::remove(ExportMemory::ConfigPath());
    }
    // A fresh main form, as the next run of the program makes it.
    void Reopen() {
        // The base's versions are named on purpose: this class's own would delete the
        // configuration file and the translations, the very things that must outlast the form.
        MainFormTest::TearDown();
        MainFormTest::SetUp();
    }
    ChartMenu& menu() const { return *form->Chart1->Menu(); }
    QAction* Tangent() const { return menu().Action(Command::TangentLine); }
    const toolkit::TangentLine& Line() const { return *form->Chart1->Interaction()->Tangent(); }
    // Hovers over the function's sample at x = 0.5 and counts the tangent's pixels.
    int TangentPixels() {
        toolkit::TChart* chart = form->Chart1;
        // Mid-height of the plot area keeps the pointer inside it whatever the vertical range is.
        testing_events::Hover(
            chart, QPoint(qRound(chart->xAxis->coordToPixel(0.5)), chart->PlotArea().center().y()));
        // RGB32 pixels read back with full alpha, as QColor::rgb() gives, so the colours can be
        // compared exactly.
        const QImage image = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
        return testing_pixels::CountColour(image, image.rect(), Line().Colour().rgb());
    }
    // The items of the open menu, without the separators.
    QList<QAction*> Items() {
        menu().PopupFromKeyboard();
        Settle();
        QList<QAction*> items;
        // Hidden actions are included too. Callers read the returned pointers after the menu has
        // closed, so the actions must outlive the popup.
        for (QAction* action : menu().Shown()->actions()) {
            if (!action->isSeparator()) {
                items.append(action);
            }
        }
        menu().Shown()->close();
        Settle();
        return items;
    }

    std::unique_ptr<toolkit::Translations> translations;
};

TEST_F(TangentMenu, IsCheckedFromTheStartAndSwitchesTheTangent) {
    Press();
    ASSERT_TRUE(Tangent()->isCheckable());
    // The popup is not opened here, so the item's check mark and visibility are brought up to date
    // by hand before they are read.
    menu().UpdateActions();
    EXPECT_TRUE(Tangent()->isChecked());
    EXPECT_TRUE(Tangent()->isVisible());
    EXPECT_GT(TangentPixels(), 50);
    Tangent()->trigger();
    Settle();
    EXPECT_FALSE(Line().Shown());
    // TangentPixels() hovers again, so zero means no tangent under a live readout, which the check
    // of Current() confirms.
    EXPECT_EQ(TangentPixels(), 0);
    EXPECT_TRUE(form->Chart1->Interaction()->Readout()->Current().has_value())
        << "the readout stays";
    Tangent()->trigger();
    Settle();
    EXPECT_TRUE(Line().Shown());
    EXPECT_GT(TangentPixels(), 50);
}

TEST_F(TangentMenu, TheChoiceIsRememberedBetweenRuns) {
    Tangent()->trigger();
    ASSERT_FALSE(Line().Shown());
    {
        QSettings file(ExportMemory::ConfigPath(), QSettings::IniFormat);
        // The choice is in the file as soon as it is made, while the form is still open.
        EXPECT_EQ(file.value("View/TangentLine").toString(), "false");
    }
    Reopen();
    menu().UpdateActions();
    EXPECT_FALSE(Line().Shown());
    EXPECT_FALSE(Tangent()->isChecked());
    // On is also the default, so this second switch shows that a stored "false" gives way to a
    // later choice.
    Tangent()->trigger();
    Reopen();
    EXPECT_TRUE(Line().Shown());
}

TEST_F(TangentMenu, ABrokenSettingLeavesItOn) {
    // QVariant::toBool() would read "0" as false, so that value tells a strict reading of the
    // setting from a plain conversion.
    for (const char* value : {"", "0", "no", "maybe"}) {
        {
            // QSettings writes its changes out when destroyed, so this scope has to end before
            // Reopen() reads the file.
            QSettings file(ExportMemory::ConfigPath(), QSettings::IniFormat);
            file.setValue("View/TangentLine", QString::fromLatin1(value));
        }
        Reopen();
        EXPECT_TRUE(Line().Shown()) << value;
    }
}

// A configuration file that cannot be parsed (4,000 random bytes) is never written over: the
// choice lasts for the session only.
TEST_F(TangentMenu, AFileThatCannotBeParsedIsLeftAsItWas) {
    QByteArray garbage;
    // The fixed seed gives the same bytes on every run, so a failure can be repeated. The unsigned
    // state wraps modulo 2^32, and the top byte is used because the low bits of such a generator
    // repeat in short cycles.
    for (quint32 state = 9; garbage.size() < 4000;) {
        state = state * 1664525u + 1013904223u;
        garbage.append(static_cast<char>(state >> 24));
    }
    // Opening a file for writing does not create its folder.
    QDir().mkpath(QFileInfo(ExportMemory::ConfigPath()).path());
    {
        QFile file(ExportMemory::ConfigPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    Reopen();
    ASSERT_TRUE(Line().Shown());
    Tangent()->trigger();
    EXPECT_FALSE(Line().Shown());
    Reopen();
    // The file holds no readable choice, so the tangent can be off here only because the process
    // remembers it.
    EXPECT_FALSE(Line().Shown()) << "the session forgot the choice";
    Tangent()->trigger();
    EXPECT_TRUE(Line().Shown());
    QFile file(ExportMemory::ConfigPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared after both switches, off and on, since either could have written the file.
    EXPECT_EQ(file.readAll(), garbage);
}

TEST_F(TangentMenu, TheChartsAccessibleShowMenuOpensTheMenu) {
    QAccessibleActionInterface* actions =
        QAccessible::queryAccessibleInterface(form->Chart1)->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    EXPECT_EQ(actions->keyBindingsForAction(QAccessibleActionInterface::showMenuAction()),
              QStringList({"Menu", "Shift+F10"}));
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    Settle();
    ASSERT_NE(menu().Shown(), nullptr);
    QAccessibleInterface* open = QAccessible::queryAccessibleInterface(menu().Shown());
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->role(), QAccessible::PopupMenu);
    // The accessible name comes without the mnemonic's ampersand.
    EXPECT_EQ(open->child(0)->text(QAccessible::Name), "Copy image");
}

// The mnemonics of a menu's items, each a letter of its own in any case.
void ExpectOwnMnemonics(const QList<QAction*>& items) {
    QSet<QChar> letters;
    for (const QAction* action : items) {
        const QString text = action->text();
        const qsizetype at = text.indexOf(QLatin1Char('&'));
        // An ampersand in last place has no letter after it: in "Zoom&" it is at 4 of 5
        // characters, and 5 < 5 fails. A failed ASSERT leaves only this helper; the calling test
        // goes on.
        ASSERT_TRUE(at >= 0 && at + 1 < text.size()) << text.toStdString() << " has no mnemonic";
        const QChar letter = text.at(at + 1).toLower();
        EXPECT_FALSE(letters.contains(letter))
            << text.toStdString() << ": '&" << QString(letter).toStdString() << "' is taken";
        letters.insert(letter);
    }
}

TEST_F(TangentMenu, EnglishItemsHaveMnemonicsOfTheirOwn) {
    ExpectOwnMnemonics(Items());
}

TEST_F(TangentMenu, RussianMenuIsInCyrillicWithMnemonicsOfItsOwn) {
    translations =
        std::make_unique<toolkit::Translations>(QLocale(QLocale::Russian, QLocale::Russia));
    // The form from SetUp() was built before the translations existed, so it is made again under
    // them.
    Reopen();
    const QList<QAction*> items = Items();
    QStringList texts;
    for (const QAction* action : items) {
        // text() returns a copy, so the action keeps its ampersand for the mnemonic check below.
        texts.append(action->text().remove(QLatin1Char('&')));
    }
    EXPECT_EQ(texts, QStringList({"Копировать изображение", "Сохранить изображение как…",
                                  "Экспортировать точки в CSV…", "Увеличить", "Уменьшить",
                                  "Исходный масштаб", "Предыдущий вид", "Следующий вид",
                                  "Касательная линия"}));
    ExpectOwnMnemonics(items);
}

class PlainChart : public testing_fixtures::ChartPanel {};

TEST_F(PlainChart, WithoutATangentHasNoTangentItem) {
    Render();
    chart->Menu()->PopupFromKeyboard();
    Settle();
    QMenu* open = chart->Menu()->Shown();
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(chart->Menu()->Action(Command::TangentLine)->isVisible());
    // The separator before it goes with it: the last item shown is Next view.
    QAction* last = nullptr;
    // Hidden actions stay in the menu's list, so each one's visibility has to be asked; the last
    // match wins.
    for (QAction* action : open->actions()) {
        if (action->isVisible() && !action->isSeparator()) {
            last = action;
        }
    }
    EXPECT_EQ(last, chart->Menu()->Action(Command::NextView));
    // This fixture has no TearDown() of its own to close an open menu.
    open->close();
    Settle();
}

} // namespace
