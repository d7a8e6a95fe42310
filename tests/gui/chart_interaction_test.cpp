// Zooming and panning the main form's chart with the mouse, on the offscreen platform: a fresh
// form per test, one press of its button, then mouse events sent to the chart as a user's would
// arrive. The keyboard focus stays on the button throughout.
#include "support/events.h"
#include "support/mainform.h"
#include "support/named.h"
#include "toolkit/chart/interaction/chartinteraction.h"
#include "toolkit/chart/interaction/chartreadout.h"
#include "toolkit/chart/interaction/rubberband.h"
#include "toolkit/chart/plot/tlineseries.h"
#include "toolkit/chart/tchart.h"
#include "toolkit/forms/tapplication.h"
#include "ui/unit1.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using testing_named::PrintTo;

using testing_events::Settle;

using toolkit::Application;
using toolkit::ChartInteraction;

// Fixture for the mouse tests. SetUp leaves a form whose button was pressed once, with the axes
// still automatic and the focus on the button. The helpers turn fractions of the plot area into
// pixels, send events there and let them settle; the tests then compare axis ranges taken before
// and after. TearDown adds two checks to every test: no error was shown, and the focus never left
// the button.
class ChartMouse : public testing_fixtures::MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the lines below would go on to use the form.
        ASSERT_FALSE(HasFatalFailure());
        chart = form->Chart1;
        Press();
        // One press adds 629 points to the series. The later counts build on this: 1258 after two
        // presses, 1887 after three.
        ASSERT_EQ(form->Series1->Count(), 629);
        // The key tests send their keys to the focus widget, so they rely on that being the
        // button.
        ASSERT_EQ(QApplication::focusWidget(), form->Button1);
    }
    void TearDown() override {
        EXPECT_EQ(QApplication::focusWidget(), form->Button1) << "the chart took the focus";
        QStringList texts;
        // The texts are gathered first so that a failure prints what the errors said, not only
        // that there were some.
        for (const testing_fixtures::ShownError& error : errors) {
            texts.append(error.text);
        }
        EXPECT_TRUE(errors.empty()) << texts.join('\n').toStdString();
        MainFormTest::TearDown();
    }

    // A point of the plot area: (0, 0) is its top left corner, (1, 1) its bottom right.
    QPoint At(double fx, double fy) const {
        // Rounded to whole pixels, since mouse events are sent at a QPoint. With left 40 and width
        // 500, fx 0.5 gives 290 and fx 1 gives 540, where QRect::right() is 539.
        const QRect rect = chart->axisRect()->rect();
        return QPoint(rect.left() + qRound(fx * rect.width()),
                      rect.top() + qRound(fy * rect.height()));
    }
    // Converts with the ranges the axes have now, so a test must call it before the gesture that
    // changes them.
    QPointF DataAt(QPointF pixel) const {
        return {chart->xAxis->pixelToCoord(pixel.x()), chart->yAxis->pixelToCoord(pixel.y())};
    }
    // The inverse of DataAt, also by the present ranges: called after a gesture, it tells where a
    // data point has moved to on screen.
    QPointF PixelOf(QPointF data) const {
        return {chart->xAxis->coordToPixel(data.x()), chart->yAxis->coordToPixel(data.y())};
    }

    // A drag from `from` to `to` in a few steps, as a hand makes it.
    void Drag(Qt::MouseButton button, QPoint from, QPoint to) {
        testing_events::Drag(chart, button, from, to);
    }
    // A pointer move over the chart with no button held.
    void Hover(QPoint at) { testing_events::Hover(chart, at); }
    // The delta is the angle delta, where 120 is one notch; the pixel delta stays null. sendEvent
    // delivers the event before it returns, and Settle then lets whatever was posted run.
    void Wheel(QPoint at, int delta) {
        QWheelEvent wheel(at, chart->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(chart, &wheel);
        Settle();
    }
    // Zoomed in a notch somewhere off-centre, so that a restore shows.
    void ZoomAway() {
        Wheel(At(0.3, 0.6), 120);
        // A failed ASSERT leaves only this helper: the test is marked as failed, but its body runs
        // on.
        ASSERT_FALSE(chart->AutomaticAxes());
        // Automatic axes span exactly DataX, so a smaller range proves that the view differs from
        // the automatic one.
        ASSERT_LT(chart->xAxis->range().size(), DataX().size());
    }

    // The extremes of both series: what the automatic axes show.
    QCPRange DataX() const {
        // Spans both series, because the two share the axes. Read from the stores at each call, so
        // it takes in points added by later presses.
        return {std::min(form->Series1->Points().MinX(), form->Series2->Points().MinX()),
                std::max(form->Series1->Points().MaxX(), form->Series2->Points().MaxX())};
    }
    QCPRange DataY() const {
        return {std::min(form->Series1->Points().MinY(), form->Series2->Points().MinY()),
                std::max(form->Series1->Points().MaxY(), form->Series2->Points().MaxY())};
    }
    // Compares exactly: automatic axes end on the outermost points, with no margin added.
    void ExpectAutomaticScale() const {
        EXPECT_TRUE(chart->AutomaticAxes());
        EXPECT_EQ(chart->xAxis->range(), DataX());
        EXPECT_EQ(chart->yAxis->range(), DataY());
    }
    struct View {
        QCPRange x;
        QCPRange y;
        // Exact comparison of all four limits, so a test that expects an unchanged view also
        // catches a drift by rounding.
        bool operator==(const View&) const = default;
    };
    View CurrentView() const { return {chart->xAxis->range(), chart->yAxis->range()}; }

    // Borrowed from the form in SetUp; nothing here deletes it.
    toolkit::TChart* chart = nullptr;
};

// A left drag by `moved` pixels from a point of the plot area, and whether it zooms.
struct LeftDragCase {
    const char* name;
    QPoint moved;
    bool zooms;
};

class ChartLeftDrag : public ChartMouse, public ::testing::WithParamInterface<LeftDragCase> {};

TEST_P(ChartLeftDrag, ZoomsIntoTheDraggedRectangleOrRestoresTheScale) {
    // Starting zoomed makes the other outcome visible: from automatic axes, a restore would look
    // the same as doing nothing.
    ZoomAway();
    const QPoint from = At(0.3, 0.3);
    const QPoint to = from + GetParam().moved;
    // Past the plot area the drag is cut off at its edge, and the corner computed below would no
    // longer be the expected one.
    ASSERT_TRUE(chart->PlotArea().contains(to));
    // Both corners are converted before the drag, because the zoom changes the ranges that DataAt
    // uses.
    const QPointF topLeft = DataAt(from);
    const QPointF bottomRight = DataAt(to);
    Drag(Qt::LeftButton, from, to);
    if (GetParam().zooms) {
        EXPECT_FALSE(chart->AutomaticAxes());
        EXPECT_DOUBLE_EQ(chart->xAxis->range().lower, topLeft.x());
        EXPECT_DOUBLE_EQ(chart->xAxis->range().upper, bottomRight.x());
        // Pixel y grows downwards and data y upwards, so the lower limit comes from the bottom
        // corner.
        EXPECT_DOUBLE_EQ(chart->yAxis->range().lower, bottomRight.y());
        EXPECT_DOUBLE_EQ(chart->yAxis->range().upper, topLeft.y());
    } else {
        ExpectAutomaticScale();
    }
    EXPECT_EQ(chart->Interaction()->Dragging(), ChartInteraction::Drag::None);
    EXPECT_FALSE(chart->Interaction()->Band()->Shown());
    EXPECT_EQ(form->Series1->Count(), 629) << "the drag pressed the button";
}

// A drag zooms only if it goes more than 16 pixels both right and down: (17, 17) zooms, while (16,
// 16), (200, 16) and (16, 120) do not. Every other drag, a plain click included, restores the
// automatic scale.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChartLeftDrag,
    ::testing::Values(LeftDragCase{"right_down", QPoint(200, 120), true},
                      LeftDragCase{"one_past_the_threshold", QPoint(17, 17), true},
                      LeftDragCase{"exactly_the_threshold", QPoint(16, 16), false},
                      LeftDragCase{"far_right_but_shallow", QPoint(200, 16), false},
                      LeftDragCase{"deep_but_narrow", QPoint(16, 120), false},
                      LeftDragCase{"up", QPoint(0, -60), false},
                      LeftDragCase{"left", QPoint(-60, 0), false},
                      LeftDragCase{"right_up", QPoint(200, -60), false},
                      LeftDragCase{"left_down", QPoint(-60, 120), false},
                      LeftDragCase{"up_left", QPoint(-60, -60), false},
                      LeftDragCase{"click", QPoint(0, 0), false}),
    testing_named::CaseName());

TEST_F(ChartMouse, ADragEndingPastThePlotAreaZoomsUpToItsEdge) {
    const QCPRange x = chart->xAxis->range();
    const QCPRange y = chart->yAxis->range();
    const QPoint from = At(0.5, 0.5);
    const QPointF corner = DataAt(from);
    // The release lies inside the widget but right of and below the plot area. The upper x and
    // lower y limits must therefore stay at their old values, while the other two come from the
    // starting corner.
    Drag(Qt::LeftButton, from, chart->rect().bottomRight() - QPoint(1, 1));
    EXPECT_DOUBLE_EQ(chart->xAxis->range().lower, corner.x());
    EXPECT_DOUBLE_EQ(chart->xAxis->range().upper, x.upper);
    EXPECT_DOUBLE_EQ(chart->yAxis->range().lower, y.lower);
    EXPECT_DOUBLE_EQ(chart->yAxis->range().upper, corner.y());
}

TEST_F(ChartMouse, TheRubberBandFollowsALeftDragOnTheOverlayAlone) {
    // The spies are created after SetUp has drawn the form, so they count only redraws caused by
    // the drag.
    QSignalSpy replots(chart, &QCustomPlot::afterReplot);
    QSignalSpy seriesRedraws(chart, &toolkit::TChart::SeriesLayerReplotted);
    const QPoint from = At(0.2, 0.2);
    const QPoint to = At(0.6, 0.7);
    // Pressed and moved by hand instead of through Drag, because the band has to be examined
    // before the button is released.
    QTest::mousePress(chart, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(chart, At(0.4, 0.4));
    QTest::mouseMove(chart, to);
    Settle();
    const toolkit::RubberBand& band = *chart->Interaction()->Band();
    // A QRect built from two points includes both, so all four corners checked below are pixels of
    // the outline.
    EXPECT_EQ(band.Rect(), QRect(from, to).normalized());
    // Its outline, in the palette's highlight colour, is on screen.
    const QImage image = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb highlight = chart->palette().color(QPalette::Highlight).rgb();
    // Widget positions serve directly as image positions, which holds at a device pixel ratio of
    // 1. The mask drops the alpha byte, leaving only the colour to compare.
    for (const QPoint corner : {from, to, QPoint(from.x(), to.y()), QPoint(to.x(), from.y())}) {
        EXPECT_EQ(image.pixel(corner) & 0xFFFFFF, highlight & 0xFFFFFF)
            << corner.x() << "," << corner.y();
    }
    // Counted before the release, since the zoom that follows has to redraw the chart with new
    // axes.
    EXPECT_EQ(replots.count(), 0) << "the band redrew the whole chart";
    EXPECT_EQ(seriesRedraws.count(), 0);
    QTest::mouseRelease(chart, Qt::LeftButton, Qt::NoModifier, to);
    Settle();
    EXPECT_FALSE(band.Shown());
}

TEST_F(ChartMouse, ARightDragPansByTheDraggedDataDistance) {
    ZoomAway();
    const View before = CurrentView();
    const QPoint from = At(0.4, 0.4);
    const QPoint to = At(0.65, 0.75);
    // The data point under the pointer at the press. A correct pan carries it along to the release
    // point.
    const QPointF grabbed = DataAt(from);
    Drag(Qt::RightButton, from, to);
    EXPECT_FALSE(chart->AutomaticAxes());
    // The point grabbed is under the pointer again, and the view kept its size.
    const QPointF now = PixelOf(grabbed);
    EXPECT_NEAR(now.x(), to.x(), 1e-6);
    EXPECT_NEAR(now.y(), to.y(), 1e-6);
    EXPECT_DOUBLE_EQ(chart->xAxis->range().size(), before.x.size());
    EXPECT_DOUBLE_EQ(chart->yAxis->range().size(), before.y.size());
    EXPECT_LT(chart->xAxis->range().lower, before.x.lower); // dragged right: earlier x shows
    EXPECT_GT(chart->yAxis->range().lower, before.y.lower); // dragged down: higher y shows
}

TEST_F(ChartMouse, ARightClickLeavesTheScaleAutomatic) {
    const View before = CurrentView();
    // Start and end are the same point, so this is a click. It must not switch the automatic axes
    // off, as a real pan does.
    Drag(Qt::RightButton, At(0.5, 0.5), At(0.5, 0.5));
    EXPECT_TRUE(chart->AutomaticAxes());
    EXPECT_TRUE(CurrentView() == before);
}

TEST_F(ChartMouse, WhileZoomedNewPointsAndAPressLeaveTheViewUntilItIsRestored) {
    Drag(Qt::LeftButton, At(0.1, 0.1), At(0.5, 0.6));
    const View zoomed = CurrentView();
    form->Button1->click();
    Settle();
    ASSERT_EQ(form->Series1->Count(), 1258);
    // The second press has added points, but a view chosen by the user must not follow the data.
    EXPECT_TRUE(CurrentView() == zoomed);
    // A left click without movement restores the scale, and only its release may do so; hence
    // press and release are sent and checked separately.
    QTest::mousePress(chart, Qt::LeftButton, Qt::NoModifier, At(0.5, 0.5));
    Settle();
    EXPECT_TRUE(CurrentView() == zoomed) << "the press restored before the release";
    QTest::mouseRelease(chart, Qt::LeftButton, Qt::NoModifier, At(0.5, 0.5));
    Settle();
    // The expected ranges are computed from the stores now, so they include the points added while
    // zoomed.
    ExpectAutomaticScale();
}

TEST_F(ChartMouse, ADoubleClickOnThePlotRestoresTheScale) {
    Drag(Qt::RightButton, At(0.5, 0.5), At(0.2, 0.3));
    ASSERT_FALSE(chart->AutomaticAxes());
    // Uses the right button because a single left click would already restore the scale and hide
    // whether the double click works.
    QTest::mouseDClick(chart, Qt::RightButton, Qt::NoModifier, At(0.7, 0.2));
    Settle();
    ExpectAutomaticScale();
}

TEST_F(ChartMouse, PressesOffThePlotAreaDoNothing) {
    // Zoomed first, so that a click wrongly taken as one on the plot would show by restoring the
    // scale.
    ZoomAway();
    const View zoomed = CurrentView();
    const QPoint legend(chart->width() - 20, chart->PlotArea().top() + 10);
    const QPoint title(chart->width() / 2, 5);
    for (const QPoint at : {legend, title}) {
        // Both points are estimated from the widget's size, so this confirms that they really miss
        // the plot area.
        ASSERT_FALSE(chart->PlotArea().contains(at));
        Drag(Qt::LeftButton, at, at);
        QTest::mouseDClick(chart, Qt::LeftButton, Qt::NoModifier, at);
        Wheel(at, 120);
        Settle();
        EXPECT_TRUE(CurrentView() == zoomed) << at.x() << "," << at.y();
    }
}

// Esc in the middle of a drag, sent where the keyboard goes: to the focused button.
struct EscapeCase {
    const char* name;
    Qt::MouseButton button;
    // Whether the drag starts from a zoomed view or from automatic axes.
    bool zoomedFirst;
};

class ChartEscape : public ChartMouse, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(ChartEscape, CancelsTheDragAndLeavesTheView) {
    if (GetParam().zoomedFirst) {
        ZoomAway();
    }
    const View before = CurrentView();
    // Kept apart from the ranges: a pan switches the automatic axes off, and cancelling must bring
    // back that state as well as the limits.
    const bool automatic = chart->AutomaticAxes();
    const QPoint from = At(0.2, 0.2);
    const QPoint to = At(0.7, 0.8);
    QTest::mousePress(chart, GetParam().button, Qt::NoModifier, from);
    QTest::mouseMove(chart, At(0.5, 0.5));
    QTest::mouseMove(chart, to);
    Settle();
    // Makes sure there is a drag to cancel; otherwise the checks after Esc would pass without
    // proving anything.
    ASSERT_NE(chart->Interaction()->Dragging(), ChartInteraction::Drag::None);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(chart->Interaction()->Dragging(), ChartInteraction::Drag::None);
    EXPECT_FALSE(chart->Interaction()->Band()->Shown());
    // The mouse button is still held after Esc. Moving on and releasing must neither resume the
    // drag nor count as a zoom or a click.
    QTest::mouseMove(chart, to + QPoint(10, 10));
    QTest::mouseRelease(chart, GetParam().button, Qt::NoModifier, to + QPoint(10, 10));
    Settle();
    EXPECT_EQ(chart->AutomaticAxes(), automatic);
    EXPECT_TRUE(CurrentView() == before);
    EXPECT_EQ(form->Series1->Count(), 629);
}

// The pan runs from both states, since the state to return to is automatic in one and zoomed in
// the other.
INSTANTIATE_TEST_SUITE_P(Cases, ChartEscape,
                         ::testing::Values(EscapeCase{"zoom", Qt::LeftButton, true},
                                           EscapeCase{"pan_from_automatic", Qt::RightButton, false},
                                           EscapeCase{"pan_from_zoomed", Qt::RightButton, true}),
                         testing_named::CaseName());

TEST_F(ChartMouse, OutsideADragEscDoesNothingAndEnterAndSpaceStillPressTheButton) {
    Drag(Qt::LeftButton, At(0.1, 0.1), At(0.5, 0.6));
    const View zoomed = CurrentView();
    // With no drag to cancel, Esc must neither restore the scale nor press the button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    Settle();
    EXPECT_TRUE(CurrentView() == zoomed);
    EXPECT_EQ(form->Series1->Count(), 629);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    Settle();
    EXPECT_EQ(form->Series1->Count(), 1258);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    Settle();
    EXPECT_EQ(form->Series1->Count(), 1887);
    // Two more presses have tripled the points, and the zoomed view still holds.
    EXPECT_TRUE(CurrentView() == zoomed);
}

// Wheel turns at a point of the plot area: angle delta, and the share of each range kept.
struct WheelCase {
    const char* name;
    int delta;
    // Equals 0.85 to the power delta / 120: 240 keeps 0.7225 of the range, 60 keeps about 0.922,
    // and -120 widens it to about 1.176 times.
    double factor;
};

class ChartWheel : public ChartMouse, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(ChartWheel, ZoomsAboutTheDataPointUnderThePointer) {
    // Off-centre on both axes, so that zooming about the middle of the view would fail.
    const QPoint at = At(0.25, 0.7);
    const QPointF under = DataAt(at);
    const View before = CurrentView();
    Wheel(at, GetParam().delta);
    EXPECT_FALSE(chart->AutomaticAxes());
    // The data point must stay under the pointer. For a range of 0 to 10 with the pointer at 2.5,
    // one notch in gives 0.375 to 8.875: 8.5 wide, with 2.5 still a quarter of the way along.
    const QPointF now = PixelOf(under);
    EXPECT_LT(std::abs(now.x() - at.x()), 1.0);
    EXPECT_LT(std::abs(now.y() - at.y()), 1.0);
    EXPECT_NEAR(chart->xAxis->range().size() / before.x.size(), GetParam().factor, 1e-12);
    EXPECT_NEAR(chart->yAxis->range().size() / before.y.size(), GetParam().factor, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChartWheel,
                         ::testing::Values(WheelCase{"one_notch_in", 120, 0.85},
                                           WheelCase{"one_notch_out", -120, 1 / 0.85},
                                           WheelCase{"two_notches_in", 240, 0.85 * 0.85},
                                           WheelCase{"half_a_notch_in", 60, std::sqrt(0.85)}),
                         testing_named::CaseName());

TEST_F(ChartMouse, WheelNotchesInAndOutAgainGiveTheViewBack) {
    const View before = CurrentView();
    const QPoint at = At(0.8, 0.1);
    // Three notches in keep 0.85³, about 0.614, of each range, and three out at the same pixel
    // divide it away again. Only rounding remains, hence the small tolerance below.
    for (int i = 0; i < 3; ++i) {
        Wheel(at, 120);
    }
    for (int i = 0; i < 3; ++i) {
        Wheel(at, -120);
    }
    EXPECT_NEAR(chart->xAxis->range().lower, before.x.lower, 1e-12);
    EXPECT_NEAR(chart->xAxis->range().upper, before.x.upper, 1e-12);
    EXPECT_NEAR(chart->yAxis->range().lower, before.y.lower, 1e-12);
    EXPECT_NEAR(chart->yAxis->range().upper, before.y.upper, 1e-12);
}

TEST_F(ChartMouse, BeforeAnyPointTheMouseChangesNothing) {
    auto* empty = new toolkit::TChart(form);
    // A series without points: the chart has something to plot but no data to take a range from.
    new toolkit::TLineSeries(empty);
    empty->setGeometry(0, 0, 400, 300);
    empty->show();
    Settle();
    const QPoint centre = empty->PlotArea().center();
    // A pan, a wheel turn and a zoom drag follow, each of which would switch the automatic axes
    // off on a chart with data.
    QTest::mousePress(empty, Qt::RightButton, Qt::NoModifier, centre);
    QTest::mouseMove(empty, centre + QPoint(40, 40));
    QTest::mouseRelease(empty, Qt::RightButton, Qt::NoModifier, centre + QPoint(40, 40));
    // Built by hand because the Wheel helper sends to the form's own chart.
    QWheelEvent wheel(centre, empty->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(empty, &wheel);
    QTest::mousePress(empty, Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseMove(empty, centre + QPoint(40, 40));
    QTest::mouseRelease(empty, Qt::LeftButton, Qt::NoModifier, centre + QPoint(40, 40));
    Settle();
    EXPECT_TRUE(empty->AutomaticAxes());
    EXPECT_FALSE(empty->HasData());
    delete empty;
}

TEST_F(ChartMouse, TheReadoutShowsBothCurvesAtTheSampleNearestThePointer) {
    const toolkit::PointStore& function = form->Series1->Points();
    const toolkit::PointStore& derivative = form->Series2->Points();
    // Both ends of the plot area and uneven places between them.
    for (const double fx : {0.0, 0.137, 0.5, 0.81, 1.0}) {
        const QPoint at = At(fx, 0.5);
        Hover(at);
        // Nearest by pixel, over every sample.
        const auto distance = [&](int i) {
            return std::abs(chart->xAxis->coordToPixel(function.X(i)) - at.x());
        };
        int nearest = 0;
        for (int i = 1; i < function.Count(); ++i) {
            // The strict comparison keeps the earlier sample when two are equally near.
            nearest = distance(i) < distance(nearest) ? i : nearest;
        }
        const auto reading = chart->Interaction()->Readout()->Current();
        ASSERT_TRUE(reading.has_value()) << fx;
        // Compared exactly, because the readout shows a stored sample and not a value interpolated
        // at the pointer.
        EXPECT_EQ(reading->x, function.X(nearest)) << fx;
        ASSERT_EQ(reading->values.size(), 2u);
        EXPECT_EQ(reading->values[0].y, function.Y(nearest)) << fx;
        // The same index serves both stores, since the two curves are sampled at the same x
        // values.
        EXPECT_EQ(reading->values[1].x, derivative.X(nearest)) << fx;
        EXPECT_EQ(reading->values[1].y, derivative.Y(nearest)) << fx;
        EXPECT_EQ(chart->Interaction()->Readout()->Rows(),
                  QStringList({"x = " + QString::number(function.X(nearest), 'g', 6),
                               "y=e^sin(2x): " + QString::number(function.Y(nearest), 'g', 6),
                               "y=2*cos(2x)*exp(sin(2x): " +
                                   QString::number(derivative.Y(nearest), 'g', 6)}));
    }
}

TEST_F(ChartMouse, AChartDeletedInTheMiddleOfADragLeavesTheKeysAsTheyWere) {
    auto* other = new toolkit::TChart(form);
    auto* series = new toolkit::TLineSeries(other);
    // Two points give the chart data; without any, the mouse would change nothing and no pan would
    // start.
    series->AddPoint(0, 0, "", toolkit::clTeeColor);
    series->AddPoint(1, 1, "", toolkit::clTeeColor);
    other->setGeometry(0, 0, 300, 200);
    other->show();
    Settle();
    const QPoint centre = other->PlotArea().center();
    QTest::mousePress(other, Qt::RightButton, Qt::NoModifier, centre);
    QTest::mouseMove(other, centre + QPoint(20, 20));
    Settle();
    ASSERT_EQ(other->Interaction()->Dragging(), ChartInteraction::Drag::Pan);
    // Deleted with the mouse button still down, so the drag ends without a release or an Esc.
    delete other;
    // The release goes to the form's chart, which saw no press, and must not alter its view.
    QTest::mouseRelease(chart, Qt::RightButton, Qt::NoModifier, At(0.5, 0.5));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // Return must still reach the button: the count below shows exactly one more press, so nothing
    // left from the deleted chart holds the keys back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    Settle();
    EXPECT_EQ(form->Series1->Count(), 1258);
    ExpectAutomaticScale();
}

} // namespace
