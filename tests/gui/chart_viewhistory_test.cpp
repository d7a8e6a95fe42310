// The views a chart has shown, stepped back and forward through with Alt+Left and Alt+Right (and
// the menu's Previous view and Next view), on the offscreen platform: the main form after one
// press, the keys typed where the focus is (on the button), the mouse as a user's.
#include "support/events.h"
#include "support/hoverchart.h"
#include "support/mainform.h"
#include "toolkit/chart/interaction/chartinteraction.h"
#include "toolkit/chart/interaction/chartmenu.h"
#include "toolkit/chart/plot/tlineseries.h"
#include "toolkit/chart/tchart.h"
#include "ui/unit1.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

using testing_events::Settle;

using toolkit::ChartInteraction;
using Command = toolkit::ChartMenu::Command;

// What a view is: the axes following the data, or these ranges.
struct View {
    bool automatic;
    QCPRange x;
    QCPRange y;
};

View ViewOf(const toolkit::TChart& chart) {
    return {chart.AutomaticAxes(), chart.xAxis->range(), chart.yAxis->range()};
}

// Ranges are compared exactly, also for an automatic view, so going back must restore the very
// numbers. An automatic View therefore matches only as long as the data stay the same.
void ExpectView(const toolkit::TChart& chart, const View& view, const char* what) {
    EXPECT_EQ(chart.AutomaticAxes(), view.automatic) << what;
    EXPECT_EQ(chart.xAxis->range(), view.x) << what;
    EXPECT_EQ(chart.yAxis->range(), view.y) << what;
}

// Each test starts from the chart after one press, with its automatic view saved as the first
// entry that stepping back can reach.
class ViewHistory : public testing_fixtures::MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it is checked here
        // before the form is used.
        ASSERT_FALSE(HasFatalFailure());
        chart = form->Chart1;
        Press();
        automatic = ViewOf(*chart);
    }
    void TearDown() override {
        // Key sends to whatever widget has the focus, so the tests prove that the shortcuts work
        // from the button only if the focus has stayed there.
        EXPECT_EQ(QApplication::focusWidget(), form->Button1) << "the focus moved";
        EXPECT_TRUE(errors.empty());
        MainFormTest::TearDown();
    }

    // A point given as shares of the axis rectangle, with fy counted downwards. The rectangle is
    // read on each call, because labels of another width can move it.
    QPoint At(double fx, double fy) const {
        const QRect rect = chart->axisRect()->rect();
        return QPoint(rect.left() + qRound(fx * rect.width()),
                      rect.top() + qRound(fy * rect.height()));
    }
    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        Settle();
    }
    void Back() { Key(Qt::Key_Left, Qt::AltModifier); }
    void Forward() { Key(Qt::Key_Right, Qt::AltModifier); }
    // Drags right and down over 0.3 of the plot each way, so fx and fy must not exceed 0.7. The
    // ASSERT leaves only this helper; the test itself goes on.
    void DragZoom(double fx, double fy) {
        testing_events::Drag(chart, Qt::LeftButton, At(fx, fy), At(fx + 0.3, fy + 0.3));
        ASSERT_FALSE(chart->AutomaticAxes());
    }
    void Click(QPoint at) {
        QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, at);
        Settle();
    }
    // A delta of 120 is one notch of a usual wheel; positive zooms in, negative out.
    void Wheel(QPoint at, int delta) {
        QWheelEvent wheel(at, chart->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(chart, &wheel);
        Settle();
    }
    // The actions are refreshed first, so the answer is about the history as it is now and not as
    // it was when they were last updated.
    bool Enabled(Command command) const {
        chart->Menu()->UpdateActions();
        return chart->Menu()->Action(command)->isEnabled();
    }

    toolkit::TChart* chart = nullptr;
    View automatic{};
};

// The click adds a third entry, automatic again, instead of returning to the first: the history is
// automatic, zoomed, automatic. That is why two steps back are needed to reach the start.
TEST_F(ViewHistory, AltLeftAfterAZoomAndAClickGivesTheZoomBackAndAltRightTheClick) {
    EXPECT_FALSE(Enabled(Command::PreviousView));
    EXPECT_FALSE(Enabled(Command::NextView));
    DragZoom(0.2, 0.1);
    const View zoomed = ViewOf(*chart);
    Click(At(0.5, 0.5)); // restores the automatic scale
    ExpectView(*chart, automatic, "after the click");
    Back();
    ExpectView(*chart, zoomed, "one back");
    EXPECT_TRUE(Enabled(Command::NextView));
    Back();
    ExpectView(*chart, automatic, "two back");
    EXPECT_FALSE(Enabled(Command::PreviousView));
    // A step back at the oldest view must also keep the views ahead, which the two steps forward
    // then visit.
    Back(); // nothing further back
    ExpectView(*chart, automatic, "three back");
    Forward();
    ExpectView(*chart, zoomed, "one forward");
    Forward();
    ExpectView(*chart, automatic, "two forward");
    EXPECT_FALSE(Enabled(Command::NextView));
    EXPECT_EQ(form->Series1->Count(), 629) << "a key pressed the button";
}

TEST_F(ViewHistory, EveryWayOfChangingTheViewIsOneStepAndAWheelRunIsOne) {
    // Holds the view after each action, seven in the end, and must match the history entry for
    // entry.
    std::vector<View> views{automatic};
    Key(Qt::Key_Equal, Qt::ControlModifier); // the zoom key
    views.push_back(ViewOf(*chart));
    // Only the view after the fourth notch is saved. If each notch were a step of its own, the
    // walk back would stop at views that are not in the list.
    for (int notch = 0; notch < 4; ++notch) {
        Wheel(At(0.3, 0.6), 120);
    }
    views.push_back(ViewOf(*chart));
    testing_events::Drag(chart, Qt::RightButton, At(0.5, 0.5), At(0.6, 0.4)); // a pan
    views.push_back(ViewOf(*chart));
    DragZoom(0.1, 0.1);
    views.push_back(ViewOf(*chart));
    chart->Menu()->Action(Command::ZoomOut)->trigger();
    Settle();
    views.push_back(ViewOf(*chart));
    Key(Qt::Key_0, Qt::ControlModifier); // Reset view
    views.push_back(ViewOf(*chart));
    // The index is compared before it is lowered, so with seven views the body runs for 5 down to
    // 0 and the unsigned value never wraps inside it.
    for (std::size_t i = views.size() - 1; i-- > 0;) {
        chart->Menu()->Action(Command::PreviousView)->trigger();
        Settle();
        ExpectView(*chart, views[i], ("back to view " + std::to_string(i)).c_str());
    }
    for (std::size_t i = 1; i < views.size(); ++i) {
        chart->Menu()->Action(Command::NextView)->trigger();
        Settle();
        ExpectView(*chart, views[i], ("forward to view " + std::to_string(i)).c_str());
    }
}

TEST_F(ViewHistory, ANewViewAfterGoingBackDropsTheViewsAhead) {
    DragZoom(0.1, 0.1);
    DragZoom(0.2, 0.2);
    Back();
    const View first = ViewOf(*chart);
    // The history was automatic, first, second, with the chart at first. The wheel's view takes
    // the place of second, so one step back gives first and another the start.
    Wheel(At(0.5, 0.5), -120);
    EXPECT_FALSE(Enabled(Command::NextView));
    Back();
    ExpectView(*chart, first, "back from the wheel");
    Back();
    ExpectView(*chart, automatic, "back to the start");
}

TEST_F(ViewHistory, KeepsItsNewestViewsOnly) {
    // With the starting view this makes kViews + 21 views, of which the newest kViews stay. That
    // leaves kViews - 1 steps back, and the automatic start is among those dropped.
    for (int i = 0; i < ChartInteraction::kViews + 20; ++i) {
        Key(i % 2 == 0 ? Qt::Key_Equal : Qt::Key_Minus, Qt::ControlModifier);
    }
    int steps = 0;
    // Ends only because the action is disabled at the oldest view kept.
    while (Enabled(Command::PreviousView)) {
        Back();
        ++steps;
    }
    EXPECT_EQ(steps, ChartInteraction::kViews - 1);
    EXPECT_FALSE(chart->AutomaticAxes()) << "the oldest views were not dropped";
}

TEST_F(ViewHistory, ACancelledDragLeavesNoStep) {
    DragZoom(0.1, 0.1);
    const View zoomed = ViewOf(*chart);
    // The pan is played by hand, since Escape has to arrive while the button is still down. The
    // release that follows must neither move the view nor add an entry, or the single step back
    // would not reach the automatic view.
    QTest::mousePress(chart, Qt::RightButton, Qt::NoModifier, At(0.5, 0.5));
    QTest::mouseMove(chart, At(0.7, 0.5));
    Key(Qt::Key_Escape);
    QTest::mouseRelease(chart, Qt::RightButton, Qt::NoModifier, At(0.7, 0.5));
    Settle();
    ExpectView(*chart, zoomed, "after the cancelled pan");
    Back();
    ExpectView(*chart, automatic, "one back");
}

// A chart whose second series' points widen the automatic range.
class ViewHistoryOfNewPoints : public testing_fixtures::HoverChart {
protected:
    // B is added without points, so the automatic ranges come from A's diagonal from 0 to 10 until
    // a test adds to B.
    void SetUp() override {
        a = AddSeries("A", clRed);
        b = AddSeries("B", clBlue);
        ShowForm();
        for (int i = 0; i <= 10; ++i) {
            a->AddPoint(i, i, "", toolkit::clTeeColor);
        }
        Settle();
    }
    toolkit::TLineSeries* a = nullptr;
    toolkit::TLineSeries* b = nullptr;
};

TEST_F(ViewHistoryOfNewPoints, NewPointsThatMoveTheAutomaticRangeLeaveTheHistory) {
    ChartInteraction& interaction = *chart->Interaction();
    interaction.ZoomCentred(0.5);
    Settle();
    const View zoomed = ViewOf(*chart);
    interaction.RestoreScale();
    Settle();
    // Widens x to -20..10 and y to 0..50. Had this change been recorded as a view, the one step
    // back below would land on the earlier automatic range instead of the zoom.
    b->AddPoint(-20, 50, "", toolkit::clTeeColor);
    Settle();
    EXPECT_EQ(chart->xAxis->range(), QCPRange(-20, 10)) << "the axes follow the new point";
    ASSERT_TRUE(interaction.CanGoBack());
    interaction.GoBack();
    Settle();
    ExpectView(*chart, zoomed, "back");
    // The automatic view ahead is the data as they are now, not as they were.
    interaction.GoForward();
    Settle();
    EXPECT_TRUE(chart->AutomaticAxes());
    EXPECT_EQ(chart->xAxis->range(), QCPRange(-20, 10));
    EXPECT_EQ(chart->yAxis->range(), QCPRange(0, 50));
}

} // namespace
