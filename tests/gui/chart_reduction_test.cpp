// Drawing a series column by column (first, lowest, highest and last point of each pixel column)
// gives exactly the pixels of drawing every segment, whether the columns are reduced afresh from
// the points at each drawing or kept from one drawing to the next and updated as points arrive,
// and reads a number of points that follows the width of the plot area, not the number of points.
// The kept columns are taken afresh only when the mapping of x to pixel columns changes.
//
// At a device pixel ratio above 1 the same holds per device pixel column, in an image drawn as a
// screen of that ratio draws the chart; the vertices then fall on device pixels, and the line is
// one logical pixel wide rounded to whole device pixels.
#include "curves/curves.h"
#include "support/chartpanel.h"
#include "support/named.h"
#include "toolkit/base/qtcolour.h"
#include "toolkit/chart/export/chartexport.h"
#include "toolkit/chart/plot/tlineseries.h"
#include "toolkit/chart/tchart.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using testing_named::PrintTo;

using toolkit::TChart;
using toolkit::TLineSeries;

class ChartReduction : public testing_fixtures::ChartPanel {
protected:
    void SetUp() override {
        chart->BackWall()->Brush()->SetStyle(toolkit::TChartBrush::bsClear);
        chart->Title()->Text()->Add(QStringLiteral("title"));
        series1->SetSeriesColor(clRed);
        series2->SetSeriesColor(clBlue);
        panel->show();
    }

    void SetReduction(bool on) {
        for (TLineSeries* s : {series1, series2}) {
            s->SetColumnReduction(on);
        }
    }

    static void ExpectSamePixels(const QImage& actual, const QImage& expected, const char* what) {
        EXPECT_EQ(actual.size(), expected.size()) << what;
        int differing = 0;
        QPoint firstDifference;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                if (actual.pixel(x, y) != expected.pixel(x, y)) {
                    if (differing++ == 0) {
                        firstDifference = QPoint(x, y);
                    }
                }
            }
        }
        EXPECT_EQ(differing, 0) << what << ": first at " << firstDifference.x() << ","
                                << firstDifference.y();
    }

    // Renders as the series stand (by default from the kept columns, which were updated as the
    // points came), then with every segment, then from columns taken afresh; all three must match
    // pixel for pixel. Leaves the series drawing from kept columns taken afresh. Returns the
    // points the first drawing of series1 read.
    int ExpectSameAllWays() {
        const QImage current = Render();
        const int visits = series1->LastDrawVisits();
        SetReduction(false);
        const QImage every = Render();
        SetReduction(true);
        const QImage cached = Render();
        ExpectSamePixels(current, every, "as drawn");
        ExpectSamePixels(cached, every, "from columns taken afresh");
        // Not a vacuous comparison: the series did draw.
        const QRect plot = chart->PlotArea();
        int coloured = 0;
        for (int y = plot.top(); y <= plot.bottom(); ++y) {
            for (int x = plot.left(); x <= plot.right(); ++x) {
                const QRgb p = every.pixel(x, y);
                coloured += (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p)) ? 1 : 0;
            }
        }
        EXPECT_GT(coloured, 100);
        return visits;
    }

    // The chart as an image at a device pixel ratio, drawn as its screen would draw it.
    QImage RenderAt(double ratio) {
        QCoreApplication::processEvents();
        toolkit::ChartExport exporter(*chart);
        exporter.SetDevicePixelRatio(ratio);
        QImage image = exporter.Image().convertToFormat(QImage::Format_RGB32);
        image.setDevicePixelRatio(1);
        return image;
    }

    // As ExpectSameAllWays(), at a device pixel ratio. Returns the image of every segment.
    QImage ExpectSameAllWaysAt(double ratio) {
        const QImage current = RenderAt(ratio);
        SetReduction(false);
        const QImage every = RenderAt(ratio);
        SetReduction(true);
        const QImage cached = RenderAt(ratio);
        ExpectSamePixels(current, every, "as drawn");
        ExpectSamePixels(cached, every, "from columns taken afresh");
        return every;
    }

    // Visits a reduced drawing of dense, one-coloured, finite points may make: four points per
    // column and one on each side.
    int VisitBound() const { return 4 * chart->PlotArea().width() + 2; }
};

class ChartReductionRuns : public ChartReduction, public ::testing::WithParamInterface<int> {};

TEST_P(ChartReductionRuns, SamplingRunsDrawTheSameAllWays) {
    InitRange();
    for (int i = 0; i < GetParam(); ++i) {
        SampleCurves(*series1, *series2);
    }
    const int visits = ExpectSameAllWays();
    if (GetParam() >= 10) {
        EXPECT_LT(visits, series1->Count() / 2) << "columns were reduced";
    }
}

INSTANTIATE_TEST_SUITE_P(Curves, ChartReductionRuns, ::testing::Values(1, 2, 3, 10, 100),
                         [](const auto& info) { return std::to_string(info.param) + "_runs"; });

struct RandomCase {
    const char* name;
    int points;
    int distinctX;      // x is one of this many values: duplicates when below `points`
    int colours;        // how many point colours (1: all clTeeColor)
    int colourRun;      // points in a row that share a colour
    int nonFiniteEvery; // every n-th y is NaN or an infinity (0: none)
    double jumpChance;  // chance that y jumps far from the previous y
    double zoomX;       // share of the x range shown, centred (1: all)
    double zoomY;       // share of the y range shown, centred
};

// The points of a case, in a sequence fixed by the seed, added a given number at a time.
class RandomPoints {
public:
    RandomPoints(const RandomCase& c, unsigned seed)
        : m_case(c)
        , m_random(seed) {}

    void Add(TLineSeries& series, int count) {
        const TColor palette[] = {toolkit::clTeeColor, clGreen, 0x00FF00FF, 0x00008080, clBlack};
        for (int end = m_index + count; m_index < end; ++m_index) {
            const int i = m_index;
            const double x = std::floor(Unit() * m_case.distinctX) * 0.37 - 10.0;
            m_y += Unit() < m_case.jumpChance ? (Unit() - 0.5) * 400 : (Unit() - 0.5) * 2;
            double value = m_y;
            if (m_case.nonFiniteEvery > 0 &&
                i % m_case.nonFiniteEvery == m_case.nonFiniteEvery - 1) {
                const double inf = std::numeric_limits<double>::infinity();
                const double odd[] = {std::numeric_limits<double>::quiet_NaN(), inf, -inf};
                value = odd[(i / m_case.nonFiniteEvery) % 3];
            }
            if (i % m_case.colourRun == 0) {
                m_colour = static_cast<int>(Unit() * m_case.colours);
            }
            series.AddPoint(x, value, {}, palette[m_colour]);
        }
    }

private:
    double Unit() { return m_unit(m_random); }

    RandomCase m_case;
    std::mt19937 m_random;
    std::uniform_real_distribution<double> m_unit{0.0, 1.0};
    int m_index = 0;
    double m_y = 0;
    int m_colour = 0;
};

void Fill(TLineSeries& series, const RandomCase& c, unsigned seed) {
    RandomPoints(c, seed).Add(series, c.points);
}

void Zoom(QCPAxis& axis, double share) {
    const QCPRange r = axis.range();
    const double half = r.size() * share / 2;
    axis.setRange(r.center() - half, r.center() + half);
}

class ChartReductionRandom : public ChartReduction,
                             public ::testing::WithParamInterface<RandomCase> {};

TEST_P(ChartReductionRandom, RandomPointsDrawTheSameAllWays) {
    const RandomCase& c = GetParam();
    Fill(*series1, c, 1);
    Fill(*series2, c, 2);
    if (c.zoomX < 1 || c.zoomY < 1) {
        Render();
        chart->SetAutomaticAxes(false);
        Zoom(*chart->xAxis, c.zoomX);
        Zoom(*chart->yAxis, c.zoomY);
    }
    const int visits = ExpectSameAllWays();
    if (c.points == 100000) {
        EXPECT_LT(visits, c.points / 10) << "columns were reduced";
    }
}

TEST_P(ChartReductionRandom, PointsAddedAfterADrawingAreTakenIntoTheKeptColumns) {
    const RandomCase& c = GetParam();
    RandomPoints points1(c, 1);
    RandomPoints points2(c, 2);
    points1.Add(*series1, c.points / 2);
    points2.Add(*series2, c.points / 2);
    Render();
    // The axes stay as they are while the rest arrive, so the columns hold throughout.
    chart->SetAutomaticAxes(false);
    Zoom(*chart->xAxis, c.zoomX);
    Zoom(*chart->yAxis, c.zoomY);
    Render();
    const int refills = series1->ColumnRefills();
    points1.Add(*series1, c.points - c.points / 2);
    points2.Add(*series2, c.points - c.points / 2);
    Render();
    EXPECT_EQ(series1->ColumnRefills(), refills) << "the added points were not taken in";
    ExpectSameAllWays();
}

INSTANTIATE_TEST_SUITE_P(
    Points, ChartReductionRandom,
    ::testing::Values(RandomCase{"sparse", 40, 1000000, 1, 1, 0, 0.0, 1, 1},
                      RandomCase{"dense_one_colour", 100000, 1000000, 1, 1, 0, 0.0, 1, 1},
                      RandomCase{"many_duplicates", 30000, 300, 1, 1, 0, 0.0, 1, 1},
                      RandomCase{"steep_jumps", 20000, 1000000, 1, 1, 0, 0.05, 1, 1},
                      RandomCase{"mixed_colours", 20000, 1000000, 4, 1, 0, 0.01, 1, 1},
                      RandomCase{"colour_runs", 20000, 5000, 5, 40, 0, 0.01, 1, 1},
                      RandomCase{"non_finite", 20000, 1000000, 2, 100, 97, 0.01, 1, 1},
                      RandomCase{"rare_non_finite", 50000, 1000000, 1, 1, 4999, 0.0, 1, 1},
                      RandomCase{"non_finite_among_jumps", 50000, 1000000, 1, 1, 7, 0.3, 1, 1},
                      RandomCase{"zoomed", 50000, 1000000, 3, 200, 0, 0.02, 0.3, 0.4},
                      RandomCase{"zoomed_far_in", 50000, 1000000, 2, 500, 0, 0.02, 0.0005, 0.02},
                      RandomCase{"zoomed_duplicates", 30000, 200, 1, 1, 0, 0.1, 0.2, 0.1}),
    testing_named::CaseName());

TEST_F(ChartReduction, KeptColumnsTakeInEachPressAndDrawTheSame) {
    InitRange();
    const std::set<int> checked = {1, 2, 10, 100};
    for (int press = 1; press <= 100; ++press) {
        const int refills = series1->ColumnRefills();
        SampleCurves(*series1, *series2);
        Render();
        if (press > 1) {
            // The first press gives the axes their range; later ones leave the mapping alone.
            EXPECT_EQ(series1->ColumnRefills(), refills) << "press " << press;
        }
        if (checked.count(press) != 0) {
            SCOPED_TRACE(testing::Message() << "after press " << press);
            ExpectSameAllWays();
        }
    }
}

struct MappingCase {
    const char* name;
    std::function<void(TChart&)> change;
    int refills; // how often the columns are then taken afresh: 1 if x maps to other columns
};

class ChartReductionMapping : public ChartReduction,
                              public ::testing::WithParamInterface<MappingCase> {};

TEST_P(ChartReductionMapping, ColumnsAreTakenAfreshOnlyWhenXMapsElsewhere) {
    InitRange();
    for (int i = 0; i < 3; ++i) {
        SampleCurves(*series1, *series2);
    }
    Render();
    const int refills = series1->ColumnRefills();
    GetParam().change(*chart);
    Render();
    EXPECT_EQ(series1->ColumnRefills(), refills + GetParam().refills);
    SampleCurves(*series1, *series2); // taken in under the new mapping
    Render();
    EXPECT_EQ(series1->ColumnRefills(), refills + GetParam().refills);
    ExpectSameAllWays();
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChartReductionMapping,
    ::testing::Values(MappingCase{"x_range",
                                  [](TChart& c) {
                                      c.SetAutomaticAxes(false);
                                      c.xAxis->setRange(-1.0, 2.0);
                                  },
                                  1},
                      MappingCase{"x_reversed",
                                  [](TChart& c) {
                                      c.xAxis->setRangeReversed(true);
                                      c.QueueReplot();
                                  },
                                  1},
                      MappingCase{"chart_resized", [](TChart& c) { c.resize(500, 300); }, 1},
                      MappingCase{"y_range_only",
                                  [](TChart& c) {
                                      c.SetAutomaticAxes(false);
                                      c.yAxis->setRange(-1.0, 1.0);
                                  },
                                  0},
                      MappingCase{"series_colour",
                                  [](TChart& c) { c.Series(0)->SetSeriesColor(clGreen); }, 0}),
    testing_named::CaseName());

TEST_F(ChartReduction, PointsAddedWhileXMapsElsewhereAreDrawnWhereTheyBelong) {
    // The columns are taken under one x range; points arrive while another is set, and the first
    // is back before the chart draws again.
    InitRange();
    SampleCurves(*series1, *series2);
    chart->SetAutomaticAxes(false);
    Render();
    const QCPRange shown = chart->xAxis->range();
    chart->xAxis->setRange(shown + 1.0);
    for (int i = 0; i < 60; ++i) {
        series1->AddPoint(-3.0 + i * 0.1, (i % 2 == 0) ? 2.5 : -2.5, {}, clGreen);
    }
    chart->xAxis->setRange(shown);
    ExpectSameAllWays();
}

TEST_F(ChartReduction, AnExtremeBeyondPixelCoordinatesDrawsTheSame) {
    // At x = 0.5 a column of six points whose extremes map past what a double holds: no segment
    // reaches them, but the one from 0 to 0.5 at the end of the column is drawn. Enough points
    // elsewhere make the column reduced rather than read point by point.
    series1->AddPoint(0.0, 0.0, {}, clRed);
    for (const double y : {0.0, 1e308, 0.0, -1e308, 0.0, 0.5}) {
        series1->AddPoint(0.5, y, {}, clRed);
    }
    for (int i = 0; i < 4000; ++i) {
        series1->AddPoint(0.6 + i * 1e-4, 0.5 * std::sin(i * 0.01), {}, clRed);
    }
    chart->SetAutomaticAxes(false);
    chart->xAxis->setRange(0.0, 1.0);
    chart->yAxis->setRange(-1.0, 1.0);
    ExpectSameAllWays();
}

TEST_F(ChartReduction, VisitsFollowTheWidthNotThePoints) {
    InitRange();
    SampleCurves(*series1, *series2);
    Render();
    const int afterOne = series1->LastDrawVisits();
    for (int i = 0; i < 199; ++i) {
        SampleCurves(*series1, *series2);
    }
    Render();
    EXPECT_EQ(series1->Count(), 200 * 629);
    EXPECT_LE(series1->LastDrawVisits(), VisitBound());
    EXPECT_LE(series1->LastDrawVisits(), 4 * afterOne);

    series1->SetColumnReduction(false);
    Render();
    EXPECT_EQ(series1->LastDrawVisits(), series1->Count()) << "the other path reads them all";
}

TEST_F(ChartReduction, ZoomedInOnlyTheVisibleRangeAndOneEachSideIsRead) {
    for (int i = 0; i < 100000; ++i) {
        series1->AddPoint(i, (i * 7919) % 1000, {}, clRed);
    }
    Render();
    chart->SetAutomaticAxes(false);
    chart->xAxis->setRange(50000, 50010); // 11 points inside, one pixel column apart or more
    Render();
    EXPECT_EQ(series1->LastDrawVisits(), 13);
}

struct RatioCase {
    const char* name;
    double ratio;
    // What the series hold: sampling runs, or points of a RandomCase.
    int runs;
    RandomCase points;
};

class ChartReductionRatio : public ChartReduction,
                            public ::testing::WithParamInterface<RatioCase> {};

// How many of the red curve's vertical runs of pixels begin on rows of each remainder modulo
// `ratio`: with vertices on whole logical pixels most runs begin on one remainder.
std::vector<int> RunStartRemainders(const QImage& image, const QRect& area, int ratio) {
    std::vector<int> remainders(static_cast<size_t>(ratio), 0);
    for (int x = area.left(); x <= area.right(); ++x) {
        bool previous = false;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const bool curve = image.pixel(x, y) == qRgb(255, 0, 0);
            if (curve && !previous) {
                ++remainders[static_cast<size_t>(y % ratio)];
            }
            previous = curve;
        }
    }
    return remainders;
}

TEST_P(ChartReductionRatio, DeviceColumnsDrawTheSamePixelsAsEverySegment) {
    const RatioCase& c = GetParam();
    if (c.runs > 0) {
        InitRange();
        for (int i = 0; i < c.runs; ++i) {
            SampleCurves(*series1, *series2);
        }
    } else {
        Fill(*series1, c.points, 1);
        Fill(*series2, c.points, 2);
        if (c.points.zoomX < 1 || c.points.zoomY < 1) {
            Render();
            chart->SetAutomaticAxes(false);
            Zoom(*chart->xAxis, c.points.zoomX);
            Zoom(*chart->yAxis, c.points.zoomY);
        }
    }
    const QImage every = ExpectSameAllWaysAt(c.ratio);
    EXPECT_EQ(every.size(), (QSizeF(chart->size()) * c.ratio).toSize());
    const QRect plot = chart->PlotArea();
    const QRect inside(QPointF(plot.topLeft() * c.ratio).toPoint() + QPoint(4, 4),
                       QPointF(plot.bottomRight() * c.ratio).toPoint() - QPoint(4, 4));
    int coloured = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = every.pixel(x, y);
            coloured += (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p)) ? 1 : 0;
        }
    }
    EXPECT_GT(coloured, 100) << "the series did draw";
    if (c.runs > 0 && c.ratio == std::round(c.ratio)) {
        const int ratio = static_cast<int>(c.ratio);
        const std::vector<int> starts = RunStartRemainders(every, inside, ratio);
        const auto [fewest, most] = std::minmax_element(starts.begin(), starts.end());
        EXPECT_GE(*fewest * 2, *most)
            << "the vertices lie on every device pixel row, not on every " << ratio << "th";
    }
    if (c.runs >= 10) {
        EXPECT_LT(series1->LastDrawVisits(), series1->Count() / 2) << "columns were reduced";
    }
}

std::vector<RatioCase> RatioCases() {
    const RandomCase dense{"dense_one_colour", 100000, 1000000, 1, 1, 0, 0.0, 1, 1};
    const RandomCase jumps{"steep_jumps", 20000, 1000000, 1, 1, 0, 0.05, 1, 1};
    const RandomCase mixed{"mixed_colours", 20000, 1000000, 4, 1, 0, 0.01, 1, 1};
    const RandomCase nonFinite{"non_finite", 20000, 1000000, 2, 100, 97, 0.01, 1, 1};
    const RandomCase zoomed{"zoomed_far_in", 50000, 1000000, 2, 500, 0, 0.02, 0.0005, 0.02};
    const RandomCase none{"", 0, 1, 1, 1, 0, 0.0, 1, 1};
    std::vector<RatioCase> cases;
    const std::pair<const char*, double> ratios[] = {
        {"1_25", 1.25}, {"1_5", 1.5}, {"2", 2.0}, {"3", 3.0}};
    static std::vector<std::string> names; // the cases refer to their names for the whole run
    names.reserve(64);
    for (const auto& [ratioName, ratio] : ratios) {
        const auto add = [&](const std::string& what, int runs, const RandomCase& points) {
            names.push_back(what + "_at_" + ratioName);
            cases.push_back(RatioCase{names.back().c_str(), ratio, runs, points});
        };
        add("one_run", 1, none);
        add("hundred_runs", 100, none);
        for (const RandomCase& points : {dense, jumps, mixed, nonFinite, zoomed}) {
            add(points.name, 0, points);
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Ratios, ChartReductionRatio, ::testing::ValuesIn(RatioCases()),
                         testing_named::CaseName());

// The line's width at each ratio: one logical pixel, rounded to whole device pixels.
struct WidthCase {
    const char* name;
    double ratio;
    int pixels;
};

class ChartLineWidth : public ChartReduction, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(ChartLineWidth, IsOneLogicalPixelInWholeDevicePixels) {
    // A level line across the middle of the plot area.
    series1->AddPoint(0, 0.5, {}, clRed);
    series1->AddPoint(1, 0.5, {}, clRed);
    chart->SetAutomaticAxes(false);
    chart->xAxis->setRange(-1, 2);
    chart->yAxis->setRange(0, 1);
    const QImage image = RenderAt(GetParam().ratio);
    const QRect plot = chart->PlotArea();
    const int x = static_cast<int>(std::lround(plot.center().x() * GetParam().ratio));
    int thickness = 0;
    for (int y = 0; y < image.height(); ++y) {
        thickness += image.pixel(x, y) == qRgb(255, 0, 0) ? 1 : 0;
    }
    EXPECT_EQ(thickness, GetParam().pixels);
}

INSTANTIATE_TEST_SUITE_P(Ratios, ChartLineWidth,
                         ::testing::Values(WidthCase{"ratio_1", 1.0, 1},
                                           WidthCase{"ratio_1_25", 1.25, 1},
                                           WidthCase{"ratio_1_5", 1.5, 2},
                                           WidthCase{"ratio_2", 2.0, 2},
                                           WidthCase{"ratio_3", 3.0, 3}),
                         testing_named::CaseName());

} // namespace
