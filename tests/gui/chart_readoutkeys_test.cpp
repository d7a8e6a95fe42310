// The trace readout driven by the keys, on the offscreen platform: the main form after a press,
// the keys typed where the focus is (on the button, which keeps it), the readout and the tangent
// read back from the chart.
#include "support/events.h"
#include "support/mainform.h"
#include "toolkit/chart/interaction/chartinteraction.h"
#include "toolkit/chart/interaction/chartreadout.h"
#include "toolkit/chart/interaction/tangentline.h"
#include "toolkit/chart/plot/tlineseries.h"
#include "toolkit/chart/tchart.h"
#include "ui/unit1.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

using testing_events::Settle;

using toolkit::ChartReadout;

class ReadoutKeysBeforeAPress : public testing_fixtures::MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        chart = form->Chart1;
    }
    void TearDown() override {
        EXPECT_EQ(QApplication::focusWidget(), form->Button1) << "the focus moved";
        EXPECT_TRUE(errors.empty());
        MainFormTest::TearDown();
    }

    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        Settle();
    }
    const ChartReadout& readout() const { return *chart->Interaction()->Readout(); }
    // The x the readout shows; nothing while it is hidden.
    std::optional<double> Shown() const {
        const auto reading = readout().Current();
        return reading ? std::optional<double>(reading->x) : std::nullopt;
    }
    // The x of the index-th sample of the function.
    double Sample(int index) const { return form->Series1->Points().X(index); }

    toolkit::TChart* chart = nullptr;
};

class ReadoutKeys : public ReadoutKeysBeforeAPress {
protected:
    void SetUp() override {
        ReadoutKeysBeforeAPress::SetUp();
        Press();
    }
};

TEST_F(ReadoutKeys, LeftAndRightShowTheReadoutAndStepItOneSampleAtATime) {
    ASSERT_FALSE(Shown());
    Key(Qt::Key_Right);
    // The first press shows it at the sample nearest the middle of the view, x = 0 give or take.
    ASSERT_TRUE(Shown());
    const int middle = form->Series1->Points().LowerBound(*Shown());
    EXPECT_LT(std::abs(*Shown() - chart->xAxis->range().center()), 0.006);
    EXPECT_EQ(readout().Current()->values.size(), 2u);
    Key(Qt::Key_Right);
    EXPECT_EQ(Shown(), Sample(middle + 1));
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(Shown(), Sample(middle + 11));
    Key(Qt::Key_Left);
    EXPECT_EQ(Shown(), Sample(middle + 10));
    Key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(Shown(), Sample(middle));
    // The box is where the readout is drawn, inside the plot.
    EXPECT_TRUE(chart->PlotArea().contains(readout().Box()));
    EXPECT_EQ(form->Series1->Count(), 629) << "a key pressed the button";
}

TEST_F(ReadoutKeys, HomeAndEndGoToTheFirstAndLastSampleAndStopThere) {
    Key(Qt::Key_End);
    EXPECT_EQ(Shown(), Sample(628));
    Key(Qt::Key_Right);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(Shown(), Sample(628));
    Key(Qt::Key_Home);
    EXPECT_EQ(Shown(), Sample(0));
    EXPECT_EQ(readout().Rows().front(), "x = -3.14159");
    Key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(Shown(), Sample(0));
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(Shown(), Sample(10));
}

TEST_F(ReadoutKeys, WithEveryAbscissaTwiceAStepIsStillOneSample) {
    Press();
    ASSERT_EQ(form->Series1->Count(), 1258);
    Key(Qt::Key_Home);
    Key(Qt::Key_Right);
    EXPECT_EQ(Shown(), form->Series1->Points().X(2)) << "the second point at the first x";
    Key(Qt::Key_End);
    Key(Qt::Key_Left);
    EXPECT_EQ(Shown(), form->Series1->Points().X(1255));
}

TEST_F(ReadoutKeys, TheTangentFollowsTheKeysAsItFollowsThePointer) {
    const toolkit::TangentLine& tangent = *chart->Interaction()->Tangent();
    ASSERT_FALSE(tangent.Segment());
    // The pointer's tangent at some sample...
    testing_events::Hover(chart, QPoint(qRound(chart->xAxis->coordToPixel(Sample(20))),
                                        chart->PlotArea().center().y()));
    ASSERT_TRUE(Shown());
    ASSERT_TRUE(tangent.Segment());
    const double pointed = *Shown();
    const QLineF atPointer = *tangent.Segment();
    Key(Qt::Key_Escape);
    EXPECT_FALSE(tangent.Segment());
    // ...is the keys' there, and moves on with them.
    Key(Qt::Key_Home);
    for (int step = 0; step < 40 && Shown() != pointed; ++step) {
        Key(Qt::Key_Right);
    }
    ASSERT_EQ(Shown(), pointed);
    ASSERT_TRUE(tangent.Segment());
    EXPECT_EQ(*tangent.Segment(), atPointer);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_TRUE(tangent.Segment());
    EXPECT_NE(*tangent.Segment(), atPointer);
}

// Counts the Esc presses that reach an object.
class EscapeCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            ++count;
        }
        return false;
    }
};

TEST_F(ReadoutKeys, EscHidesItAndWithNothingShownDoesNothing) {
    EscapeCounter reached;
    form->Button1->installEventFilter(&reached);
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(chart->AutomaticAxes());
    EXPECT_EQ(reached.count, 1) << "with nothing shown, Esc goes where the focus is";
    Key(Qt::Key_Right);
    ASSERT_TRUE(Shown());
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(readout().Sample());
    EXPECT_EQ(reached.count, 1) << "the Esc that hid the readout went on";
    Key(Qt::Key_Escape);
    EXPECT_EQ(reached.count, 2);
    // Enter and Space still press the button; the readout stays hidden.
    Key(Qt::Key_Return);
    Key(Qt::Key_Space);
    EXPECT_EQ(form->Series1->Count(), 1887);
    EXPECT_FALSE(Shown());
}

TEST_F(ReadoutKeys, TheReadoutStaysAtItsSampleThroughAPressAndThePointerTakesItOver) {
    Key(Qt::Key_Home);
    const QSignalSpy changed(&readout(), &ChartReadout::Changed);
    Key(Qt::Key_Return);
    EXPECT_EQ(form->Series1->Count(), 1258);
    EXPECT_EQ(Shown(), Sample(0));
    // The pointer leaving the chart leaves it; moving over the plot takes it to the pointer.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(chart, &leave);
    Settle();
    EXPECT_EQ(Shown(), Sample(0));
    const double atPointer = Sample(600);
    testing_events::Hover(chart, QPoint(qRound(chart->xAxis->coordToPixel(atPointer)),
                                        chart->PlotArea().center().y()));
    EXPECT_EQ(Shown(), atPointer);
    EXPECT_FALSE(readout().Sample());
    // Right steps on from the pointer's sample.
    Key(Qt::Key_Right);
    EXPECT_GT(*Shown(), atPointer);
    EXPECT_GT(changed.count(), 0);
}

TEST_F(ReadoutKeys, AViewThatDoesNotShowTheSampleMovesSidewaysToIt) {
    chart->Interaction()->ZoomCentred(0.1);
    Settle();
    const QCPRange zoomed = chart->xAxis->range();
    const QCPRange y = chart->yAxis->range();
    Key(Qt::Key_End);
    ASSERT_EQ(Shown(), Sample(628));
    const QCPRange moved = chart->xAxis->range();
    EXPECT_NEAR(moved.size(), zoomed.size(), 1e-12);
    EXPECT_DOUBLE_EQ(moved.upper, Sample(628));
    EXPECT_EQ(chart->yAxis->range(), y);
    Key(Qt::Key_Home);
    EXPECT_EQ(Shown(), Sample(0));
    EXPECT_DOUBLE_EQ(chart->xAxis->range().lower, Sample(0));
    // Inside the view, the view stays.
    const QCPRange atStart = chart->xAxis->range();
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(chart->xAxis->range(), atStart);
}

TEST_F(ReadoutKeysBeforeAPress, ShowNothing) {
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Home, Qt::Key_End}) {
        Key(key);
        EXPECT_FALSE(Shown());
    }
    Key(Qt::Key_Return);
    EXPECT_EQ(form->Series1->Count(), 629);
}

} // namespace
