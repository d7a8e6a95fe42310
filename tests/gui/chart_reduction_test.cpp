// Drawing a series column by column (first, lowest, highest and last point of each pixel column)
// gives exactly the pixels of drawing every segment, and reads a number of points that follows
// the width of the plot area, not the number of points.
#include "curves/curves.h"
#include "toolkit/chart/tchart.h"
#include "toolkit/chart/tlineseries.h"
#include "toolkit/qtcolour.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>

namespace {

using toolkit::TChart;
using toolkit::TLineSeries;

class ChartReduction : public ::testing::Test {
protected:
    void SetUp() override {
        m_form = std::make_unique<QWidget>();
        m_form->resize(738, 475);
        chart = new TChart(m_form.get());
        chart->setGeometry(24, 8, 689, 385);
        chart->BackWall()->Brush()->SetStyle(toolkit::TChartBrush::bsClear);
        chart->Title()->Text()->Add(QStringLiteral("title"));
        series1 = new TLineSeries(chart);
        series1->SetSeriesColor(clRed);
        series2 = new TLineSeries(chart);
        series2->SetSeriesColor(clBlue);
        m_form->show();
    }

    QImage Render() {
        QCoreApplication::processEvents();
        return chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Renders with column reduction and with every segment; both must match pixel for pixel.
    // Returns the points the reduced drawing of series1 read.
    int ExpectSameBothWays() {
        for (TLineSeries* s : {series1, series2}) {
            s->SetColumnReduction(true);
        }
        const QImage reduced = Render();
        const int visits = series1->LastDrawVisits();
        for (TLineSeries* s : {series1, series2}) {
            s->SetColumnReduction(false);
        }
        const QImage every = Render();
        EXPECT_EQ(reduced.size(), every.size());
        int differing = 0;
        QPoint firstDifference;
        for (int y = 0; y < every.height(); ++y) {
            for (int x = 0; x < every.width(); ++x) {
                if (reduced.pixel(x, y) != every.pixel(x, y)) {
                    if (differing++ == 0) {
                        firstDifference = QPoint(x, y);
                    }
                }
            }
        }
        EXPECT_EQ(differing, 0) << "first at " << firstDifference.x() << "," << firstDifference.y();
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

    // Visits a reduced drawing of dense, one-coloured, finite points may make: four points per
    // column and one on each side.
    int VisitBound() const { return 4 * chart->PlotArea().width() + 2; }

    std::unique_ptr<QWidget> m_form;
    TChart* chart = nullptr;
    TLineSeries* series1 = nullptr;
    TLineSeries* series2 = nullptr;
};

class ChartReductionRuns : public ChartReduction, public ::testing::WithParamInterface<int> {};

TEST_P(ChartReductionRuns, SamplingRunsDrawTheSameBothWays) {
    InitRange();
    for (int i = 0; i < GetParam(); ++i) {
        SampleCurves(*series1, *series2);
    }
    const int visits = ExpectSameBothWays();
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

void PrintTo(const RandomCase& c, std::ostream* os) {
    *os << c.name;
}

void Fill(TLineSeries& series, const RandomCase& c, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const TColor palette[] = {toolkit::clTeeColor, clGreen, 0x00FF00FF, 0x00008080, clBlack};
    double y = 0;
    int colour = 0;
    for (int i = 0; i < c.points; ++i) {
        const double x = std::floor(unit(random) * c.distinctX) * 0.37 - 10.0;
        y += unit(random) < c.jumpChance ? (unit(random) - 0.5) * 400 : (unit(random) - 0.5) * 2;
        double value = y;
        if (c.nonFiniteEvery > 0 && i % c.nonFiniteEvery == c.nonFiniteEvery - 1) {
            const double inf = std::numeric_limits<double>::infinity();
            const double odd[] = {std::numeric_limits<double>::quiet_NaN(), inf, -inf};
            value = odd[(i / c.nonFiniteEvery) % 3];
        }
        if (i % c.colourRun == 0) {
            colour = static_cast<int>(unit(random) * c.colours);
        }
        series.AddPoint(x, value, {}, palette[colour]);
    }
}

void Zoom(QCPAxis& axis, double share) {
    const QCPRange r = axis.range();
    const double half = r.size() * share / 2;
    axis.setRange(r.center() - half, r.center() + half);
}

class ChartReductionRandom : public ChartReduction,
                             public ::testing::WithParamInterface<RandomCase> {};

TEST_P(ChartReductionRandom, RandomPointsDrawTheSameBothWays) {
    const RandomCase& c = GetParam();
    Fill(*series1, c, 1);
    Fill(*series2, c, 2);
    if (c.zoomX < 1 || c.zoomY < 1) {
        Render();
        chart->SetAutomaticAxes(false);
        Zoom(*chart->xAxis, c.zoomX);
        Zoom(*chart->yAxis, c.zoomY);
    }
    const int visits = ExpectSameBothWays();
    if (c.points == 100000) {
        EXPECT_LT(visits, c.points / 10) << "columns were reduced";
    }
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
    [](const auto& info) { return std::string(info.param.name); });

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

} // namespace
