// Marking, not painting: changes to a chart only ask for a redraw, which happens once, after the
// handler that made them has returned, and not at all when the chart has been drawn in full by
// then; added points redraw the series layer alone while the axes stay as they are.
#include "curves/curves.h"
#include "support/chartpanel.h"
#include "support/named.h"
#include "toolkit/chart/plot/tlineseries.h"
#include "toolkit/chart/tchart.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using testing_named::PrintTo;

using toolkit::TChart;
using toolkit::TLineSeries;

// Fixture that counts the two kinds of redraw through the chart's signals. A test passes its
// change to RedrawsOf() and then reads the counters to learn whether the chart was drawn in full
// or only its series layer was.
class ChartRedraw : public testing_fixtures::ChartPanel {
protected:
    void SetUp() override {
        // The range is set, the panel shown and the events drained before the counters are
        // connected, so the drawing that belongs to the first showing is not counted against a
        // test.
        InitRange();
        panel->show();
        Settle();
        QObject::connect(chart, &TChart::afterReplot, [this] { ++full; });
        QObject::connect(chart, &TChart::SeriesLayerReplotted, [this] { ++seriesOnly; });
        // The axes and the legend paint themselves on layers other than the series'.
        QObject::connect(chart->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged),
                         [this] { ++rangeChanges; });
    }

    // Gives queued redraws their turn. Several passes are made so that work queued while one pass
    // runs can still be handled by the next.
    static void Settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
    }

    // Runs `change` as an event handler would, and returns the redraws it caused before and
    // after the event loop had its turn.
    std::pair<int, int> RedrawsOf(const std::function<void()>& change) {
        // Only these two counters start again here. They keep their values after the return, so a
        // test can check which kind of redraw it got; rangeChanges runs on until a test resets it.
        full = 0;
        seriesOnly = 0;
        change();
        // Taken before the event loop runs, so it holds only redraws made inside the change
        // itself. The second number returned is the total, not the remainder: a change that draws
        // at once and leaves nothing pending gives {1, 1}.
        const int during = full + seriesOnly;
        Settle();
        return {during, full + seriesOnly};
    }

    int full = 0;
    int seriesOnly = 0;
    // Counts moves of the x axis only; a change of the y range does not show here.
    int rangeChanges = 0;
};

TEST_F(ChartRedraw, ASamplingRunRedrawsOnceAfterwardsInFull) {
    // One run adds 629 points to each of the two series, so a redraw per point would show up as a
    // large count rather than 1.
    const auto [during, after] = RedrawsOf([&] { SampleCurves(*series1, *series2); });
    EXPECT_EQ(during, 0) << "1,258 points added, nothing painted yet";
    EXPECT_EQ(after, 1);
    EXPECT_EQ(full, 1) << "the axes got their range: everything is redrawn";
    EXPECT_EQ(seriesOnly, 0);
}

TEST_F(ChartRedraw, APointInsideTheRangesRedrawsTheSeriesAlone) {
    QCPLayer* layer = chart->layer(QStringLiteral("series"));
    ASSERT_NE(layer, nullptr);
    RedrawsOf([&] {
        series1->AddPoint(0, 0, {}, clRed);
        series1->AddPoint(2, 2, {}, clRed);
    });
    EXPECT_EQ(layer->mode(), QCPLayer::lmBuffered);
    const auto [during, after] = RedrawsOf([&] { series1->AddPoint(1, 1, {}, clRed); });
    EXPECT_EQ(after, 1);
    EXPECT_EQ(seriesOnly, 1) << "a point inside the ranges redraws the series alone";
}

TEST_F(ChartRedraw, LaterRunsRedrawOnlyTheSeriesLayerAndOnlyWhileTheyDrawAnythingNew) {
    // The first run moves the axes and so draws in full. It is done outside the loop so that the
    // loop sees only runs that repeat the same x and y values.
    RedrawsOf([&] { SampleCurves(*series1, *series2); });
    // Reset by hand, since the first run may have moved the x axis and RedrawsOf() leaves this
    // counter alone.
    rangeChanges = 0;
    int shown = 0;
    QObject::connect(chart, &TChart::PointsShown, [&shown] { ++shown; });
    for (int run = 2; run <= 4; ++run) {
        shown = 0;
        const auto [during, after] = RedrawsOf([&] { SampleCurves(*series1, *series2); });
        EXPECT_EQ(during, 0) << "run " << run;
        EXPECT_EQ(full, 0) << "run " << run << ": title, legend and axes are left as they are";
        // The signal is expected once for each run, even for runs 3 and 4, which redraw nothing:
        // it reports that the points are accounted for, not that something was painted.
        EXPECT_EQ(shown, 1) << "run " << run;
        // The second run gives each point a twin and each column its last point; the runs after
        // it repeat pixel columns exactly as they are drawn.
        EXPECT_EQ(seriesOnly, run == 2 ? 1 : 0) << "run " << run;
    }
    EXPECT_EQ(rangeChanges, 0);
}

TEST_F(ChartRedraw, APointThatWidensTheAxesRedrawsEverything) {
    RedrawsOf([&] { SampleCurves(*series1, *series2); });
    // 10.0 lies above the y range left by the sampling run, so the axis has to grow and its labels
    // with it. The upper end becomes exactly the new value, with no margin added.
    const auto [during, after] = RedrawsOf([&] { series2->AddPoint(0.5, 10.0, {}, clBlue); });
    EXPECT_EQ(during, 0);
    EXPECT_EQ(full, 1);
    EXPECT_EQ(seriesOnly, 0);
    EXPECT_EQ(chart->yAxis->range().upper, 10.0);
}

// One change to make to a chart or its first series. Each case receives both and leaves unnamed
// the one it does not use.
struct ChangeCase {
    const char* name;
    std::function<void(TChart&, TLineSeries&)> change;
};

class ChartRedrawChanges : public ChartRedraw, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChartRedrawChanges, OneFullRedrawAfterTheHandler) {
    const auto [during, after] = RedrawsOf([&] { GetParam().change(*chart, *series1); });
    EXPECT_EQ(during, 0);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(full, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ChartRedrawChanges,
    ::testing::Values(ChangeCase{"title_rewritten",
                                 [](TChart& c, TLineSeries&) {
                                     // Three edits of the title in one handler, which must still
                                     // end in a single redraw.
                                     c.Title()->Text()->Clear();
                                     c.Title()->Text()->Add(QStringLiteral("line 1"));
                                     c.Title()->Text()->Add(QStringLiteral("line 2"));
                                 }},
                      ChangeCase{"series_title",
                                 [](TChart&, TLineSeries& s) {
                                     s.SetTitle("f");
                                 }},
                      ChangeCase{"series_colour",
                                 [](TChart&, TLineSeries& s) {
                                     s.SetSeriesColor(clBlue);
                                 }},
                      ChangeCase{"title_and_colour_and_points",
                                 [](TChart& c, TLineSeries& s) {
                                     // Mixes requests for a full redraw with added points, which
                                     // alone might need only the series layer. The full redraw
                                     // covers both, so no separate series redraw may follow.
                                     c.Title()->Text()->Add(QStringLiteral("more"));
                                     s.AddPoint(1, 2, {}, clRed);
                                     s.SetSeriesColor(clBlue);
                                     s.AddPoint(2, 3, {}, clRed);
                                 }},
                      ChangeCase{"back_wall",
                                 [](TChart& c, TLineSeries&) {
                                     c.BackWall()->Brush()->SetStyle(toolkit::TChartBrush::bsClear);
                                     c.BackWall()->Brush()->SetColor(clWhite);
                                 }},
                      ChangeCase{"legend_hidden",
                                 [](TChart& c, TLineSeries&) {
                                     c.Legend()->SetVisible(false);
                                 }}),
    testing_named::CaseName());

// A change that mixes the chart's own redraw requests with direct calls to QCustomPlot's replot(),
// in either order.
struct QueuedCase {
    const char* name;
    std::function<void(TChart&, TLineSeries&)> change;
    int during; // full redraws while the handler runs
};

class ChartRedrawQueued : public ChartRedraw, public ::testing::WithParamInterface<QueuedCase> {};

TEST_P(ChartRedrawQueued, RequestsFromEverySideAreAnsweredByOneFullRedraw) {
    const auto [during, after] = RedrawsOf([&] { GetParam().change(*chart, *series1); });
    EXPECT_EQ(during, GetParam().during);
    // Since this is the total, a case that already drew once during the handler must draw nothing
    // more when the event loop runs.
    EXPECT_EQ(after, 1);
    EXPECT_EQ(full, 1);
}

INSTANTIATE_TEST_SUITE_P(Sources, ChartRedrawQueued,
                         ::testing::Values(QueuedCase{"chart_then_qcustomplot",
                                                      [](TChart& c, TLineSeries& s) {
                                                          s.SetTitle(QStringLiteral("f"));
                                                          // A queued replot is carried out from the event
                                                          // loop, so it is pending together with the request
                                                          // from the title, and the two must merge into one.
                                                          c.replot(QCustomPlot::rpQueuedReplot);
                                                      },
                                                      0},
                                           QueuedCase{"qcustomplot_then_chart",
                                                      [](TChart& c, TLineSeries& s) {
                                                          c.replot(QCustomPlot::rpQueuedReplot);
                                                          s.SetTitle(QStringLiteral("f"));
                                                      },
                                                      0},
                                           QueuedCase{"replotted_before_the_loop",
                                                      [](TChart& c, TLineSeries& s) {
                                                          s.SetTitle(QStringLiteral("f"));
                                                          // Without an argument replot() draws immediately,
                                                          // inside the handler. That drawing already shows the
                                                          // new title, so the request still pending must
                                                          // lapse.
                                                          c.replot();
                                                      },
                                                      1},
                                           QueuedCase{"points_then_replotted",
                                                      [](TChart& c, TLineSeries& s) {
                                                          s.AddPoint(1, 2, {}, clRed);
                                                          // The same for the request made by a point: the
                                                          // immediate full drawing includes the series layer.
                                                          c.replot();
                                                      },
                                                      1}),
                         testing_named::CaseName());

TEST(ChartStart, ANewChartIsDrawnInFullOnceWhenShownAndOnceMoreWhenIdle) {
    QWidget form;
    form.resize(738, 475);
    auto* chart = new TChart(&form);
    chart->setGeometry(24, 8, 689, 385);
    chart->Title()->Text()->Add(QStringLiteral("title"));
    auto* series = new TLineSeries(chart);
    series->SetTitle(QStringLiteral("f"));
    int full = 0;
    QObject::connect(chart, &TChart::afterReplot, [&full] { ++full; });
    form.show();
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
    // Drawn once for the size it was shown at, and once more, when idle, with the series' layer
    // on a buffer of its own, ready for the first points.
    EXPECT_EQ(full, 2);
    EXPECT_EQ(chart->SeriesLayer()->mode(), QCPLayer::lmBuffered);
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(full, 2) << "and not again while nothing changes";
    // Nothing asked for before the showing is missing from the picture.
    const QImage shown = chart->grab().toImage();
    chart->replot();
    EXPECT_TRUE(chart->grab().toImage() == shown);
}

TEST_F(ChartRedraw, SettingsThatDoNotChangeAskForNothing) {
    // The first calls do change the series, so their redraws are drained before the same values
    // are set again and measured.
    series1->SetTitle(QStringLiteral("f"));
    series1->SetSeriesColor(clRed);
    Settle();
    const auto [during, after] = RedrawsOf([&] {
        series1->SetTitle(QStringLiteral("f"));
        series1->SetSeriesColor(clRed);
        chart->Title()->Text()->Clear(); // already empty
    });
    EXPECT_EQ(during, 0);
    EXPECT_EQ(after, 0);
}

TEST_F(ChartRedraw, ASeriesOnlyRedrawShowsTheNewPoints) {
    // These two points fix both axis ranges at their extremes and draw a straight diagonal.
    series1->AddPoint(0, 0, {}, clRed);
    series1->AddPoint(10, 10, {}, clRed);
    Settle();
    const QImage before = chart->grab().toImage();
    // The new point pulls the middle of the diagonal down to y = 0, so the picture is bound to
    // change if the point is drawn.
    RedrawsOf([&] { series1->AddPoint(5, 0, {}, clRed); }); // inside the axis ranges
    // Stops the test here if the chart was drawn in full, since the comparisons below would then
    // say nothing about a series-only redraw.
    ASSERT_EQ(seriesOnly, 1);
    const QImage after = chart->grab().toImage();
    EXPECT_FALSE(after == before);
    // The same as a chart drawn in full.
    chart->replot();
    EXPECT_TRUE(chart->grab().toImage() == after);
}

// The chart's colour is on screen around the plot however the chart was last drawn: in full,
// by a redraw of the series alone, or in full after the colour changed.
TEST_F(ChartRedraw, TheChartsColourShowsAroundThePlot) {
    // Reads a pixel near the top left corner of the chart, outside the plot area, from a fresh
    // grab at each call.
    const auto corner = [this] {
        return chart->grab().toImage().pixelColor(3, 3);
    };
    chart->SetParentColor(false);
    // The red part is in the lowest byte and blue in the third: 0x0000FFFF is red and green, so
    // yellow, and 0x00FFFF00 further down is green and blue, so aqua.
    chart->SetColor(0x0000FFFF); // yellow
    Settle();
    EXPECT_EQ(corner(), QColor(Qt::yellow));
    series1->AddPoint(0, 0, {}, clRed);
    series1->AddPoint(10, 10, {}, clRed);
    Settle();
    RedrawsOf([&] { series1->AddPoint(5, 0, {}, clRed); });
    // Ensures that the next check really looks at the chart after its series layer alone was
    // redrawn.
    ASSERT_EQ(seriesOnly, 1);
    EXPECT_EQ(corner(), QColor(Qt::yellow));
    chart->SetColor(0x00FFFF00); // aqua
    Settle();
    EXPECT_EQ(corner(), QColor(Qt::cyan));
}

} // namespace
