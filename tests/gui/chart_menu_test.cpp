// The chart's context menu and the keys of its commands on the main form, on the offscreen
// platform: opened by a right click, the Menu key and Shift+F10, its items and their keys, which
// items are enabled when, and that the keyboard focus stays on the button throughout.
#include "support/events.h"
#include "support/mainform.h"
#include "support/named.h"
#include "toolkit/chart/interaction/chartinteraction.h"
#include "toolkit/chart/interaction/chartmenu.h"
#include "toolkit/chart/interaction/chartshortcuts.h"
#include "toolkit/chart/plot/tlineseries.h"
#include "toolkit/chart/tchart.h"
#include "toolkit/forms/tapplication.h"
#include "ui/unit1.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using testing_named::PrintTo;

using testing_events::Settle;

using toolkit::Application;
using toolkit::ChartInteraction;
using toolkit::ChartMenu;
using Command = toolkit::ChartMenu::Command;

// Qt's warnings about shortcuts while a test runs, such as an ambiguous one.
QStringList g_warnings;

void CollectWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && text.contains(QLatin1String("shortcut"), Qt::CaseInsensitive)) {
        g_warnings.append(text);
    }
}

class ChartMenuTest : public testing_fixtures::MainFormTest {
protected:
    void SetUp() override {
        g_warnings.clear();
        m_previousHandler = qInstallMessageHandler(CollectWarnings);
        MainFormTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        chart = form->Chart1;
        ASSERT_EQ(QApplication::focusWidget(), form->Button1);
        chart->Shortcuts()->SetErrorDisplay([this](const QString& text) {
            errors.push_back({QString(), text});
        });
    }
    void TearDown() override {
        if (QMenu* open = menu().Shown()) {
            open->close();
            Settle();
        }
        EXPECT_EQ(QApplication::focusWidget(), form->Button1) << "the focus moved";
        for (const auto& error : errors) {
            ADD_FAILURE() << error.text.toStdString();
        }
        EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join('\n').toStdString();
        MainFormTest::TearDown();
        qInstallMessageHandler(m_previousHandler);
    }

    ChartMenu& menu() const { return *chart->Menu(); }
    QAction* Action(Command command) const { return menu().Action(command); }
    QPoint Centre() const { return chart->PlotArea().center(); }
    // A right button press and release, moving by `moved` in between.
    void RightClick(QPoint at, QPoint moved = {}) {
        QTest::mousePress(chart, Qt::RightButton, Qt::NoModifier, at);
        if (!moved.isNull()) {
            QTest::mouseMove(chart, at + moved);
        }
        QTest::mouseRelease(chart, Qt::RightButton, Qt::NoModifier, at + moved);
        Settle();
    }
    // A key as the user types it: to the open menu if there is one, else where the focus is.
    static void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::activePopupWidget();
        if (target == nullptr) {
            target = QApplication::focusWidget();
        }
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
        Settle();
    }
    QCPRange XRange() const { return chart->xAxis->range(); }
    QCPRange YRange() const { return chart->yAxis->range(); }

    toolkit::TChart* chart = nullptr;
    QtMessageHandler m_previousHandler = nullptr;
};

// Each item: its text without the mnemonic, the key the menu shows for it.
struct ItemCase {
    Command command;
    const char* text;
    QKeySequence key;
};

TEST_F(ChartMenuTest, ARightClickOpensTheMenuAtThePointerWithEveryItemAndItsKey) {
    const QPoint at = Centre() + QPoint(-40, 20);
    RightClick(at);
    QMenu* open = menu().Shown();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->pos(), chart->mapToGlobal(at));
    const ItemCase items[] = {
        {Command::Copy, "Copy image", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {Command::Save, "Save image as…", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {Command::ExportSamples, "Export samples as CSV…", QKeySequence()},
        {Command::ZoomIn, "Zoom in", QKeySequence(Qt::CTRL | Qt::Key_Equal)},
        {Command::ZoomOut, "Zoom out", QKeySequence(Qt::CTRL | Qt::Key_Minus)},
        {Command::ResetView, "Reset view", QKeySequence(Qt::CTRL | Qt::Key_0)},
        {Command::PreviousView, "Previous view", QKeySequence(Qt::ALT | Qt::Key_Left)},
        {Command::NextView, "Next view", QKeySequence(Qt::ALT | Qt::Key_Right)},
        {Command::TangentLine, "Tangent line", QKeySequence()},
    };
    const QList<QAction*> shown = open->actions();
    // With separators between the picture, the view and the tangent.
    ASSERT_EQ(shown.size(), 11);
    EXPECT_TRUE(shown[3]->isSeparator());
    EXPECT_TRUE(shown[9]->isSeparator());
    int row = 0;
    for (const ItemCase& item : items) {
        QAction* action = shown[row == 3 || row == 9 ? ++row : row];
        ++row;
        EXPECT_EQ(action, Action(item.command));
        EXPECT_EQ(action->text().remove(QLatin1Char('&')), QString::fromUtf8(item.text));
        EXPECT_EQ(action->shortcut(), item.key) << item.text;
        EXPECT_TRUE(action->isShortcutVisibleInContextMenu());
        EXPECT_TRUE(action->isVisible());
    }
    // Drawn in the window's face, not the system's.
    EXPECT_EQ(open->font().family(), form->font().family());
}

// The keys that open the menu from the keyboard, with the focus on the button.
struct OpenKeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
};

class ChartMenuKeys : public ChartMenuTest, public ::testing::WithParamInterface<OpenKeyCase> {};

TEST_P(ChartMenuKeys, OpenTheMenuOverThePlotsCentreAndLeaveTheButtonAlone) {
    Press();
    Key(GetParam().key, GetParam().modifiers);
    QMenu* open = menu().Shown();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->pos(), chart->mapToGlobal(Centre()));
    EXPECT_EQ(form->Series1->Count(), 629) << "the key pressed the button";
    // Esc closes the menu and nothing else; Enter then presses the button, as before.
    Key(Qt::Key_Escape);
    EXPECT_EQ(menu().Shown(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), form->Button1);
    EXPECT_TRUE(chart->AutomaticAxes());
    Key(Qt::Key_Return);
    EXPECT_EQ(form->Series1->Count(), 1258);
}

INSTANTIATE_TEST_SUITE_P(Keys, ChartMenuKeys,
                         ::testing::Values(OpenKeyCase{"menu_key", Qt::Key_Menu, Qt::NoModifier},
                                           OpenKeyCase{"shift_f10", Qt::Key_F10,
                                                       Qt::ShiftModifier}),
                         testing_named::CaseName());

TEST_F(ChartMenuTest, TheMenuKeyOpensAtThePointerWhenItRestsOnThePlot) {
    Press();
    const QPoint at = Centre() + QPoint(60, -30);
    testing_events::Hover(chart, at);
    Key(Qt::Key_Menu);
    ASSERT_NE(menu().Shown(), nullptr);
    EXPECT_EQ(menu().Shown()->pos(), chart->mapToGlobal(at));
}

TEST_F(ChartMenuTest, ARightDragPansAndOpensNoMenu) {
    Press();
    const QCPRange before = XRange();
    RightClick(Centre(), QPoint(60, 0));
    EXPECT_EQ(menu().Shown(), nullptr);
    EXPECT_FALSE(chart->AutomaticAxes());
    EXPECT_DOUBLE_EQ(XRange().size(), before.size());
    EXPECT_LT(XRange().lower, before.lower);
}

TEST_F(ChartMenuTest, ARightClickThatTremblesAFewPixelsIsStillAClick) {
    Press();
    ASSERT_GT(QApplication::startDragDistance(), 2);
    RightClick(Centre(), QPoint(1, 1));
    EXPECT_NE(menu().Shown(), nullptr);
    EXPECT_TRUE(chart->AutomaticAxes()) << "the click panned";
}

TEST_F(ChartMenuTest, ARightClickOffThePlotOpensTheMenuToo) {
    RightClick(QPoint(5, 5)); // the chart's margin, above the title
    EXPECT_NE(menu().Shown(), nullptr);
}

// Which items are enabled in each state of the chart.
TEST_F(ChartMenuTest, ItemsThatWouldDoNothingAreDisabledNotHidden) {
    const auto enabled = [this] {
        menu().UpdateActions();
        QStringList names;
        for (Command command :
             {Command::Copy, Command::Save, Command::ExportSamples, Command::ZoomIn,
              Command::ZoomOut, Command::ResetView, Command::PreviousView, Command::NextView}) {
            if (Action(command)->isEnabled()) {
                names.append(Action(command)->text().remove(QLatin1Char('&')));
            }
        }
        return names;
    };
    // Before any point: the picture (title and legend) can be had, the view cannot change.
    EXPECT_EQ(enabled(), QStringList({"Copy image", "Save image as…"}));
    Press();
    EXPECT_EQ(enabled(), QStringList({"Copy image", "Save image as…", "Zoom in", "Zoom out"}));
    Key(Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(enabled(), QStringList({"Copy image", "Save image as…", "Zoom in", "Zoom out",
                                      "Reset view", "Previous view"}));
    Key(Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(enabled(), QStringList({"Copy image", "Save image as…", "Zoom in", "Zoom out",
                                      "Previous view"}));
    Key(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(enabled(), QStringList({"Copy image", "Save image as…", "Zoom in", "Zoom out",
                                      "Reset view", "Previous view", "Next view"}));
    // Every item stays in the menu whatever its state.
    RightClick(Centre());
    ASSERT_NE(menu().Shown(), nullptr);
    EXPECT_EQ(menu().Shown()->actions().size(), 11);
}

// The centre of each range, and how far it has moved, as a share of the range's width.
double Drift(const QCPRange& range, double centre) {
    return std::abs(range.center() - centre) / range.size();
}

TEST_F(ChartMenuTest, ZoomKeysScaleBothRangesAboutTheirCentresAsMuchAsAWheelNotch) {
    Press();
    const QCPRange x0 = XRange();
    const QCPRange y0 = YRange();
    Key(Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_NEAR(XRange().size(), x0.size() * ChartInteraction::kWheelZoom, 1e-12);
    EXPECT_NEAR(YRange().size(), y0.size() * ChartInteraction::kWheelZoom, 1e-12);
    // Ctrl++ zooms in as well, and Ctrl+- undoes one step.
    Key(Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_NEAR(XRange().size(), x0.size() * std::pow(ChartInteraction::kWheelZoom, 2), 1e-12);
    Key(Qt::Key_Minus, Qt::ControlModifier);
    Key(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_NEAR(XRange().size(), x0.size(), 1e-12);
    EXPECT_LE(Drift(XRange(), x0.center()), 1e-12);
    Key(Qt::Key_0, Qt::ControlModifier);
    EXPECT_TRUE(chart->AutomaticAxes());
    EXPECT_EQ(XRange(), x0);
    EXPECT_EQ(form->Series1->Count(), 629) << "a key pressed the button";
}

// Many steps in, then out, by key or by menu item: the centre never moves by a millionth of the
// width, though tick labels of other widths move the plot area's edges on the way.
struct CentreCase {
    const char* name;
    bool menuItems;
};

class ChartMenuCentre : public ChartMenuTest, public ::testing::WithParamInterface<CentreCase> {
protected:
    void Zoom(bool in) {
        if (GetParam().menuItems) {
            Action(in ? Command::ZoomIn : Command::ZoomOut)->trigger();
            Settle();
        } else {
            Key(in ? Qt::Key_Equal : Qt::Key_Minus, Qt::ControlModifier);
        }
    }
};

TEST_P(ChartMenuCentre, StaysWhereItWasAtEveryStep) {
    Press();
    const QCPRange x0 = XRange();
    const double cy = YRange().center();
    // 85 in, 35 out, 30 in, 20 out: 60 in all.
    for (int step = 1; step <= 170; ++step) {
        Zoom(step <= 85 || (step > 120 && step <= 150));
        ASSERT_LE(Drift(XRange(), x0.center()), 1e-6) << "step " << step;
        ASSERT_LE(Drift(YRange(), cy), 1e-6) << "step " << step;
    }
    EXPECT_NEAR(XRange().size() / x0.size() / std::pow(ChartInteraction::kWheelZoom, 60), 1, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Ways, ChartMenuCentre,
                         ::testing::Values(CentreCase{"keys", false},
                                           CentreCase{"menu_items", true}),
                         testing_named::CaseName());

TEST_F(ChartMenuTest, ZoomKeysBeforeAnyPointChangeNothing) {
    Key(Qt::Key_Equal, Qt::ControlModifier);
    Key(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_TRUE(chart->AutomaticAxes());
    EXPECT_FALSE(chart->HasData());
}

TEST_F(ChartMenuTest, AnItemChosenByItsLetterDoesItsWorkAndClosesTheMenu) {
    Press();
    const QCPRange before = XRange();
    RightClick(Centre());
    ASSERT_NE(menu().Shown(), nullptr);
    Key(Qt::Key_I); // Zoom &in
    EXPECT_EQ(menu().Shown(), nullptr);
    EXPECT_NEAR(XRange().size(), before.size() * ChartInteraction::kWheelZoom, 1e-12);
    RightClick(Centre());
    Key(Qt::Key_R); // &Reset view
    EXPECT_TRUE(chart->AutomaticAxes());
    EXPECT_EQ(XRange(), before);
}

TEST_F(ChartMenuTest, CopyImageInTheMenuAndCtrlCThereCopyOnce) {
    Press();
    QGuiApplication::clipboard()->clear();
    RightClick(Centre());
    Action(Command::Copy)->trigger();
    Settle();
    EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());
    // With the menu open, Ctrl+C goes to the menu's item alone: no ambiguous shortcut.
    QGuiApplication::clipboard()->clear();
    RightClick(Centre());
    ASSERT_NE(menu().Shown(), nullptr);
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());
    EXPECT_EQ(menu().Shown(), nullptr);
}

} // namespace
