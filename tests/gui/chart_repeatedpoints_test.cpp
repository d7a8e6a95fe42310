// Added points that draw nothing new: a point that only repeats what its pixel column draws (an
// equal twin of a point there) leaves the series layer as it is, and the screen is then exactly
// what a full redraw draws; any other point redraws the series layer.
#include "curves/curves.h"
#include "support/chartpanel.h"
#include "support/named.h"
#include "support/pixels.h"
#include "toolkit/chart/plot/tlineseries.h"
#include "toolkit/chart/tchart.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace {

using testing_named::PrintTo;

using toolkit::TChart;
using toolkit::TLineSeries;

using Step = std::function<void(TChart&, TLineSeries&, TLineSeries&)>;

struct RepeatCase {
    const char* name;
    Step first;                // the points drawn before the batches
    std::vector<Step> batches; // each added in one handler, the loop run after it
    std::vector<bool> redraws; // per batch: whether the series layer must be redrawn
};

class RepeatedPoints : public testing_fixtures::ChartPanel,
                       public ::testing::WithParamInterface<RepeatCase> {
protected:
    void SetUp() override {
        InitRange();
        series1->SetSeriesColor(clRed);
        series2->SetSeriesColor(clBlue);
        QObject::connect(chart, &TChart::afterReplot, [this] { ++full; });
        QObject::connect(chart, &TChart::SeriesLayerReplotted, [this] { ++seriesOnly; });
        QObject::connect(chart, &TChart::PointsShown, [this] { ++shown; });
    }

    int full = 0;
    int seriesOnly = 0;
    int shown = 0;
};

TEST_P(RepeatedPoints, TheScreenIsWhatAFullRedrawDraws) {
    const RepeatCase& c = GetParam();
    ASSERT_EQ(c.batches.size(), c.redraws.size());
    c.first(*chart, *series1, *series2);
    Render();
    for (std::size_t i = 0; i < c.batches.size(); ++i) {
        full = seriesOnly = shown = 0;
        c.batches[i](*chart, *series1, *series2);
        const QImage left = Render();
        EXPECT_EQ(full, 0) << "batch " << i << ": the axis ranges stay";
        EXPECT_EQ(shown, 1) << "batch " << i;
        EXPECT_EQ(seriesOnly, c.redraws[i] ? 1 : 0) << "batch " << i;
        chart->replot();
        EXPECT_EQ(testing_pixels::DifferentPixels(left, Render()), 0) << c.name << ", batch " << i;
    }
}

void Sample(TChart&, TLineSeries& a, TLineSeries& b) {
    SampleCurves(a, b);
}

// Two points on the plot's corners give the axes their ranges; (4, 4) has no neighbour to
// join (the points beside it are not finite), so alone it draws no pixel.
void LonePoint(TChart&, TLineSeries& a, TLineSeries&) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    a.AddPoint(0, 0, {}, toolkit::clTeeColor);
    a.AddPoint(2, nan, {}, toolkit::clTeeColor);
    a.AddPoint(4, 4, {}, toolkit::clTeeColor);
    a.AddPoint(6, nan, {}, toolkit::clTeeColor);
    a.AddPoint(10, 10, {}, toolkit::clTeeColor);
}

Step Add(double x, double y, TColor colour = toolkit::clTeeColor) {
    return [=](TChart&, TLineSeries& a, TLineSeries&) {
        a.AddPoint(x, y, {}, colour);
    };
}

// Series a's point k again, with its own y and colour or others.
Step Twin(int k, double dy = 0, std::optional<TColor> colour = {}) {
    return [=](TChart&, TLineSeries& a, TLineSeries&) {
        const toolkit::PointStore& points = a.Points();
        a.AddPoint(points.X(k), points.Y(k) + dy, {}, colour.value_or(points.Colour(k)));
    };
}

// The x range narrowed to its middle, so that the ends of the runs lie beside the plot.
void SampleZoomed(TChart& chart, TLineSeries& a, TLineSeries& b) {
    SampleCurves(a, b);
    chart.replot();
    chart.SetAutomaticAxes(false);
    chart.xAxis->setRange(-1, 1);
    chart.replot();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RepeatedPoints,
    ::testing::Values(
        RepeatCase{"sampling_runs", Sample, {Sample, Sample, Sample}, {true, false, false}},
        // The second point of a column adds the segment to its last point: a lone point's twin
        // paints its pixel.
        RepeatCase{
            "lone_point", LonePoint, {Add(4, 4), Add(4, 4), Add(4, 4)}, {true, false, false}},
        RepeatCase{"twice_sampled_then_twins",
                   [](TChart& c, TLineSeries& a, TLineSeries& b) {
                       Sample(c, a, b);
                       Sample(c, a, b);
                   },
                   {Twin(100), Twin(101), Twin(628)},
                   {false, false, false}},
        RepeatCase{"new_y_at_an_x_drawn",
                   [](TChart& c, TLineSeries& a, TLineSeries& b) {
                       Sample(c, a, b);
                       Sample(c, a, b);
                   },
                   {Twin(300, 0.25), Twin(300, -0.25), Twin(300, 1e-12)},
                   {true, true, true}},
        RepeatCase{"twin_of_another_colour",
                   [](TChart& c, TLineSeries& a, TLineSeries& b) {
                       Sample(c, a, b);
                       Sample(c, a, b);
                   },
                   {Twin(200, 0, clGreen), Twin(200), Twin(200, 0, clGreen)},
                   {true, true, true}},
        RepeatCase{"beside_the_plot",
                   [](TChart& c, TLineSeries& a, TLineSeries& b) {
                       SampleZoomed(c, a, b);
                       Sample(c, a, b);
                   },
                   {Twin(0), Twin(1257), Twin(628)},
                   {true, true, false}}),
    testing_named::CaseName());

} // namespace
