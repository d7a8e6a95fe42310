// The trace readout of a chart, on the offscreen platform: a fresh chart per test with a few
// hand-made points, the pointer moved over it as a user's mouse would, and the reading and the
// pixels checked against those points.
#include "support/events.h"
#include "support/hoverchart.h"
#include "support/named.h"
#include "support/pixels.h"
#include "toolkit/base/qtcolour.h"
#include "toolkit/chart/interaction/chartinteraction.h"
#include "toolkit/chart/interaction/chartreadout.h"
#include "toolkit/chart/plot/tlineseries.h"
#include "toolkit/chart/tchart.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using testing_named::PrintTo;

using testing_events::Settle;
using testing_pixels::Count;

using toolkit::ChartReadout;
using toolkit::clTeeColor;
using toolkit::TChart;
using toolkit::TLineSeries;

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);

bool Black(QRgb p) {
    return (p & 0xFFFFFF) == 0;
}

class Readout : public testing_fixtures::HoverChart {
protected:
    void SetUp() override {
        a = AddSeries("A", clRed);
        b = AddSeries("B", clBlue);
        hidden = AddSeries("C", clGreen);
        hidden->SetActive(false);
        ShowForm();
    }

    // A: 0..4 with two points at x = 2; B: three points between A's; C: inactive.
    void AddPoints() {
        for (const auto& [x, y] : {std::pair{0.0, 0.0},
                                   {1.0, 10.0},
                                   {2.0, 20.0},
                                   {2.0, 21.0},
                                   {3.0, 30.0},
                                   {4.0, 40.0}}) {
            a->AddPoint(x, y, "", clTeeColor);
        }
        for (const auto& [x, y] : {std::pair{0.3, 5.0}, {1.6, 16.0}, {2.9, -10.0}}) {
            b->AddPoint(x, y, "", clTeeColor);
        }
        hidden->AddPoint(2.0, 100.0, "", clTeeColor);
        Settle();
    }

    // The pixel of the plot area at data x, at a share `fy` of the plot area's height.
    QPoint AtX(double x, double fy = 0.5) const {
        const QRect rect = chart->axisRect()->rect();
        return QPoint(qRound(chart->xAxis->coordToPixel(x)),
                      rect.top() + qRound(fy * rect.height()));
    }
    const ChartReadout& readout() const { return *chart->Interaction()->Readout(); }
    int LineX() const { return qRound(chart->xAxis->coordToPixel(readout().Current()->x)); }

    TLineSeries* a = nullptr;
    TLineSeries* b = nullptr;
    TLineSeries* hidden = nullptr;
};

// The pointer over data x `pointer`, and what the readout must show.
struct ReadingCase {
    const char* name;
    double pointer;
    double x;  // A's sampled x nearest the pointer
    double ay; // A's y there: the first point at that x
    double bx; // B's x nearest that x
    double by;
    QStringList rows;
};

class ReadoutReading : public Readout, public ::testing::WithParamInterface<ReadingCase> {};

TEST_P(ReadoutReading, ShowsTheNearestSampleOfTheFirstSeriesAndEachSeriesThere) {
    AddPoints();
    Hover(AtX(GetParam().pointer));
    const auto reading = readout().Current();
    ASSERT_TRUE(reading.has_value());
    EXPECT_EQ(reading->x, GetParam().x);
    ASSERT_EQ(reading->values.size(), 2u) << "the inactive series is left out";
    EXPECT_EQ(reading->values[0].series, a);
    EXPECT_EQ(reading->values[0].x, GetParam().x);
    EXPECT_EQ(reading->values[0].y, GetParam().ay);
    EXPECT_EQ(reading->values[1].series, b);
    EXPECT_EQ(reading->values[1].x, GetParam().bx);
    EXPECT_EQ(reading->values[1].y, GetParam().by);
    EXPECT_EQ(readout().Rows(), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadoutReading,
    ::testing::Values(
        ReadingCase{"on_a_sample", 1.0, 1.0, 10.0, 1.6, 16.0, {"x = 1", "A: 10", "B: 16"}},
        ReadingCase{
            "equal_x_shows_the_first", 2.0, 2.0, 20.0, 1.6, 16.0, {"x = 2", "A: 20", "B: 16"}},
        ReadingCase{
            "just_left_of_a_sample", 2.98, 3.0, 30.0, 2.9, -10.0, {"x = 3", "A: 30", "B: -10"}},
        ReadingCase{
            "just_right_of_a_sample", 1.02, 1.0, 10.0, 1.6, 16.0, {"x = 1", "A: 10", "B: 16"}},
        ReadingCase{"left_end", 0.01, 0.0, 0.0, 0.3, 5.0, {"x = 0", "A: 0", "B: 5"}},
        ReadingCase{"right_end", 3.99, 4.0, 40.0, 2.9, -10.0, {"x = 4", "A: 40", "B: -10"}}),
    testing_named::CaseName());

TEST_F(Readout, ValuesHaveSixSignificantDigits) {
    a->AddPoint(0.123456789, 2.718281828459045, "", clTeeColor);
    a->AddPoint(1, -1234567.0, "", clTeeColor);
    Settle();
    Hover(AtX(0.123456789));
    EXPECT_EQ(readout().Rows(), QStringList({"x = 0.123457", "A: 2.71828"}));
    Hover(AtX(1));
    EXPECT_EQ(readout().Rows(), QStringList({"x = 1", "A: -1.23457e+06"}));
}

TEST_F(Readout, DrawsTheLineTheDotsAndTheBox) {
    AddPoints();
    const QImage before = Image();
    Hover(AtX(1.0, 0.2));
    const QImage image = Image();
    const QRect inside = chart->PlotArea().adjusted(1, 1, -1, -1);
    const int lineX = LineX();
    // The vertical line runs down the plot area, apart from the dots on it.
    EXPECT_GT(Count(image, QRect(lineX, inside.top(), 1, inside.height()), Black),
              inside.height() - 12);
    EXPECT_LT(Count(before, QRect(lineX, inside.top(), 1, inside.height()), Black), 10);
    // A dot on each curve: a full 5-pixel row and column of the series' colour.
    for (const auto& [data, colour] :
         {std::pair{QPointF(1, 10), kRed}, {QPointF(1.6, 16), kBlue}}) {
        const QPoint centre(qRound(chart->xAxis->coordToPixel(data.x())),
                            qRound(chart->yAxis->coordToPixel(data.y())));
        const auto ofColour = [rgb = colour & 0xFFFFFF](QRgb p) {
            return (p & 0xFFFFFF) == rgb;
        };
        EXPECT_EQ(Count(image, QRect(centre.x() - 2, centre.y(), 5, 1), ofColour), 5);
        EXPECT_EQ(Count(image, QRect(centre.x(), centre.y() - 2, 1, 5), ofColour), 5);
    }
    // The box: inside the plot area, beside the line, white with a black frame, holding text in
    // both series' colours.
    const QRect box = readout().Box();
    EXPECT_TRUE(inside.contains(box));
    EXPECT_FALSE(box.contains(QPoint(lineX, box.center().y())));
    const auto white = [](QRgb p) {
        return (p & 0xFFFFFF) == 0xFFFFFF;
    };
    EXPECT_GT(Count(image, box, white), box.width() * box.height() / 3);
    EXPECT_EQ(image.pixel(box.topLeft()) & 0xFFFFFF, 0u);
    const auto reddish = [](QRgb p) {
        return qRed(p) > 160 && qGreen(p) < 120 && qBlue(p) < 120;
    };
    const auto bluish = [](QRgb p) {
        return qBlue(p) > 160 && qRed(p) < 120 && qGreen(p) < 120;
    };
    EXPECT_GT(Count(image, box, reddish), 3);
    EXPECT_GT(Count(image, box, bluish), 3);
}

// Pointer positions as shares of the plot area; the box must stay inside it wherever they are.
struct CornerCase {
    const char* name;
    double fx;
    double fy;
};

class ReadoutBox : public Readout, public ::testing::WithParamInterface<CornerCase> {};

TEST_P(ReadoutBox, StaysInsideThePlotAreaBesideTheLine) {
    AddPoints();
    const QRect area = chart->PlotArea();
    Hover(QPoint(area.left() + qRound(GetParam().fx * (area.width() - 1)),
                 area.top() + qRound(GetParam().fy * (area.height() - 1))));
    ASSERT_TRUE(readout().Current().has_value());
    const QRect box = readout().Box();
    EXPECT_TRUE(chart->PlotArea().adjusted(1, 1, -1, -1).contains(box));
    EXPECT_TRUE(box.left() > LineX() || box.right() < LineX());
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadoutBox,
                         ::testing::Values(CornerCase{"top_left", 0.0, 0.0},
                                           CornerCase{"top_right", 1.0, 0.0},
                                           CornerCase{"bottom_left", 0.0, 1.0},
                                           CornerCase{"bottom_right", 1.0, 1.0},
                                           CornerCase{"middle", 0.5, 0.5}),
                         testing_named::CaseName());

TEST_F(Readout, NoReadoutBeforeAnyPoint) {
    const QImage before = Image();
    Hover(chart->PlotArea().center());
    EXPECT_FALSE(readout().Current().has_value());
    EXPECT_TRUE(Image() == before);
}

TEST_F(Readout, AppearsWithTheFirstPointsUnderAPointerAlreadyThere) {
    Hover(chart->PlotArea().center());
    // Samples a pixel or so apart, so that one lies under the pointer wherever the new layout
    // puts the plot area.
    for (int i = 0; i <= 400; ++i) {
        a->AddPoint(i * 0.01, i, "", clTeeColor);
    }
    Settle();
    EXPECT_TRUE(readout().Current().has_value());
}

TEST_F(Readout, DisappearsWhenThePointerLeavesThePlotAreaOrTheChart) {
    AddPoints();
    const QImage before = Image();
    Hover(AtX(2.0));
    ASSERT_TRUE(readout().Current().has_value());
    ASSERT_FALSE(Image() == before);
    Leave();
    EXPECT_FALSE(readout().Current().has_value());
    EXPECT_TRUE(Image() == before);

    Hover(AtX(2.0));
    Hover(QPoint(chart->PlotArea().right() + 10, chart->PlotArea().center().y())); // the legend
    EXPECT_FALSE(readout().Current().has_value());
    EXPECT_TRUE(Image() == before);
}

TEST_F(Readout, FollowingThePointerRedrawsNeitherTheSeriesNorTheAxes) {
    AddPoints();
    QSignalSpy replots(chart, &QCustomPlot::afterReplot);
    QSignalSpy seriesRedraws(chart, &TChart::SeriesLayerReplotted);
    for (const double x : {0.0, 1.0, 3.0, 4.0}) {
        Hover(AtX(x));
        ASSERT_TRUE(readout().Current().has_value());
    }
    Leave();
    EXPECT_EQ(replots.count(), 0);
    EXPECT_EQ(seriesRedraws.count(), 0);
}

TEST_F(Readout, FollowsPointsAddedWhileThePointerRests) {
    AddPoints();
    Hover(AtX(3.0));
    const QImage before = Image();
    QSignalSpy seriesRedraws(chart, &TChart::SeriesLayerReplotted);
    b->AddPoint(3.0, 25.0, "", clTeeColor); // inside the axis ranges: the series alone redraw
    Settle();
    ASSERT_EQ(seriesRedraws.count(), 1);
    EXPECT_EQ(readout().Rows(), QStringList({"x = 3", "A: 30", "B: 25"}));
    const QImage after = Image();
    EXPECT_FALSE(after == before);
    // The box on screen is the new one: its text differs from the old within the box.
    const QRect box = readout().Box();
    EXPECT_FALSE(after.copy(box) == before.copy(box));
}

TEST_F(Readout, NoReadoutWhereTheViewShowsNoSampleOfTheFirstSeries) {
    AddPoints();
    chart->SetAutomaticAxes(false);
    chart->xAxis->setRange(10, 20);
    chart->replot();
    Hover(chart->PlotArea().center());
    EXPECT_FALSE(readout().Current().has_value());
}

// The pointer `dx` pixels across from the pixel of A's sample at `sample` (or of a data x, for
// the gap), the view shown, and whether the readout shows.
struct ReachCase {
    const char* name;
    double sample;
    double dx;
    bool widened; // the view reaches a unit beyond the data on either side
    bool shown;
};

class ReadoutReach : public Readout, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(ReadoutReach, ShowsOnlyNearASampleAndWithinTheData) {
    AddPoints();
    if (GetParam().widened) {
        chart->SetAutomaticAxes(false);
        chart->xAxis->setRange(-1, 5);
        chart->replot();
    }
    const double pixel = chart->xAxis->coordToPixel(GetParam().sample) + GetParam().dx;
    const QRect plot = chart->axisRect()->rect();
    Hover(QPoint(qRound(pixel), plot.center().y()));
    ASSERT_TRUE(readout().Pointer().has_value());
    ASSERT_TRUE(chart->PlotArea().contains(readout().Pointer()->toPoint()));
    EXPECT_EQ(readout().Current().has_value(), GetParam().shown)
        << "pointer at " << chart->xAxis->pixelToCoord(pixel);
    if (GetParam().shown) {
        EXPECT_EQ(readout().Current()->x, GetParam().sample);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadoutReach,
    ::testing::Values(
        ReachCase{"on_a_sample", 1.0, 0, false, true},
        ReachCase{"within_the_reach", 1.0, ChartReadout::kReach - 1, false, true},
        ReachCase{"within_the_reach_leftwards", 1.0, 1 - ChartReadout::kReach, false, true},
        ReachCase{"just_beyond_the_reach", 1.0, ChartReadout::kReach + 2, false, false},
        ReachCase{"between_far_samples", 0.5, 0, false, false},
        ReachCase{"first_sample_in_a_wider_view", 0.0, 0, true, true},
        ReachCase{"left_of_the_data", 0.0, -3, true, false},
        ReachCase{"right_of_the_data", 4.0, 3, true, false},
        ReachCase{"far_right_of_the_data", 4.0, 60, true, false},
        ReachCase{"last_sample_in_a_wider_view", 4.0, 0, true, true}),
    testing_named::CaseName());

TEST_F(Readout, TheFirstActiveSeriesLeadsWhenTheFirstIsInactive) {
    AddPoints();
    a->SetActive(false);
    Settle();
    Hover(AtX(1.6));
    const auto reading = readout().Current();
    ASSERT_TRUE(reading.has_value());
    EXPECT_EQ(reading->x, 1.6);
    ASSERT_EQ(reading->values.size(), 1u);
    EXPECT_EQ(reading->values[0].series, b);
}

TEST_F(Readout, HiddenWhileDraggingAndBackAfterwards) {
    AddPoints();
    Hover(AtX(1.0));
    QTest::mousePress(chart, Qt::RightButton, Qt::NoModifier, AtX(1.0));
    QTest::mouseMove(chart, AtX(2.0));
    Settle();
    EXPECT_FALSE(readout().Current().has_value());
    QTest::mouseRelease(chart, Qt::RightButton, Qt::NoModifier, AtX(2.0));
    Settle();
    EXPECT_TRUE(readout().Current().has_value());
}

} // namespace
