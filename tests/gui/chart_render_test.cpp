// The chart as a user sees it: a chart set up like the main form's, rendered offscreen and
// inspected by pixel.
#include "curves/curves.h"
#include "support/chartpanel.h"
#include "support/named.h"
#include "support/pixels.h"
#include "toolkit/base/qtcolour.h"
#include "toolkit/chart/plot/tlineseries.h"
#include "toolkit/chart/tchart.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using testing_named::PrintTo;

using testing_pixels::Count;
using testing_pixels::CountColour;

using toolkit::TChart;
using toolkit::TChartBrush;
using toolkit::TLineSeries;

const QString kTitleLine1 = QStringLiteral("Графики функции y=e^sin(2x)");
const QString kTitleLine2 = QStringLiteral("и ее производной");

// These three are compared exactly, so a pixel blended with its background does not count. A curve
// or legend sample therefore has to be drawn in pure colour to be found.
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kGreen = qRgb(0, 128, 0);

// The limits let the darker edges of smoothed glyphs count along with pure blue. (0, 0, 255)
// passes, while black fails on its blue channel and white on its red and green.
bool Bluish(QRgb p) {
    return qBlue(p) > 160 && qRed(p) < 90 && qGreen(p) < 90;
}
// Meant for black text on a light ground: pure red, pure blue and (0, 128, 0) each have a channel
// of 100 or more, so curves and legend samples do not count as text.
bool Dark(QRgb p) {
    return qRed(p) < 100 && qGreen(p) < 100 && qBlue(p) < 100;
}

// Bands of consecutive rows of `area` holding a matching pixel, as [first, last] row pairs.
std::vector<std::pair<int, int>> RowBands(const QImage& image, const QRect& area,
                                          const std::function<bool(QRgb)>& match) {
    std::vector<std::pair<int, int>> bands;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        if (Count(image, QRect(area.left(), y, area.width(), 1), match) == 0) {
            continue;
        }
        // A row directly below the last band extends it, and a gap of one row starts a new band.
        // Matches in rows 10, 11 and 14 give [10, 11] and [14, 14]. Both ends are inclusive, so a
        // band's height is last - first + 1.
        if (!bands.empty() && bands.back().second == y - 1) {
            bands.back().second = y;
        } else {
            bands.emplace_back(y, y);
        }
    }
    return bands;
}

// A form like the main window, with a chart set up as its stored description and creation
// handler set it up.
class ChartRender : public testing_fixtures::ChartPanel {
protected:
    ChartRender()
        : ChartPanel(Background::ButtonFace) {}

    // Two stages, in this order: the stored values first, then what the creation handler puts over
    // them. The tests rely on the second stage winning, for example on the legend showing blue for
    // Series2 although green is set here.
    void SetUp() override {
        chart->BackWall()->Brush()->SetColor(clWhite);
        // With a clear brush the white set above is not painted. The tests expect the button face
        // colour inside the frame.
        chart->BackWall()->Brush()->SetStyle(TChartBrush::bsClear);
        chart->Title()->Text()->SetStrings({QStringLiteral("TChart")});
        series1->setObjectName(QStringLiteral("Series1"));
        series1->SetSeriesColor(clRed);
        series2->setObjectName(QStringLiteral("Series2"));
        series2->SetSeriesColor(clGreen);

        // Add appends, so without this the stored "TChart" would remain as an extra line above the
        // two real ones.
        chart->Title()->Text()->Clear();
        chart->Title()->Text()->Add(kTitleLine1);
        chart->Title()->Text()->Add(kTitleLine2);
        TitleSeriesAsTheMainForm();
        InitRange();
        panel->show();
    }

    // Runs add to the points already there: each gives a series 629 points, so series1 holds 1258
    // after two.
    void Sample(int runs) {
        for (int i = 0; i < runs; ++i) {
            SampleCurves(*series1, *series2);
        }
    }

    // Inside the frame of the plot area.
    QRect Inside() const { return chart->PlotArea().adjusted(1, 1, -1, -1); }
    // Where the legend sits: right of the plot area.
    QRect LegendSide() const {
        const QRect plot = chart->PlotArea();
        // QRect::right() is the last column inside, hence the + 1 and - 1. With a chart 689 wide
        // and a plot ending at column 500, this covers columns 501 to 688. These rectangles follow
        // the plot area at the time of the call, so render first and ask afterwards.
        return QRect(plot.right() + 1, 0, chart->width() - plot.right() - 1, chart->height());
    }
    // Where tick labels go: left of and below the plot area.
    QRect LeftLabels() const {
        const QRect plot = chart->PlotArea();
        // The five columns next to the frame are left out, so black drawn on or close to it is not
        // taken for label text. With the plot starting at column 60, columns 0 to 54 are searched.
        return QRect(0, plot.top(), plot.left() - 5, plot.height());
    }
    QRect BottomLabels() const {
        const QRect plot = chart->PlotArea();
        // Starts five rows below the frame's bottom row for the same reason and runs to the
        // chart's last row.
        return QRect(plot.left(), plot.bottom() + 5, plot.width(),
                     chart->height() - plot.bottom() - 5);
    }
};

struct TitleCase {
    const char* name;
    QStringList lines;
};

class ChartTitleRows : public ChartRender, public ::testing::WithParamInterface<TitleCase> {};

// Each title line must show up as its own band of blue rows, which works only while at least one
// row without blue separates two lines.
TEST_P(ChartTitleRows, OneCentredBlueRowPerLine) {
    chart->Title()->Text()->SetStrings(GetParam().lines);
    const QImage image = Render();
    const QRect above(0, 0, chart->width(), chart->PlotArea().top() - 4);
    const auto bands = RowBands(image, above, Bluish);
    // Stops here on a wrong count, since the checks below take each band for one line. For the
    // empty title no band is expected and the loop does not run.
    ASSERT_EQ(bands.size(), static_cast<std::size_t>(GetParam().lines.size()));
    for (const auto& [top, bottom] : bands) {
        const QRect row(0, top, chart->width(), bottom - top + 1);
        // Starting values outside the row, so that the first matching column sets both. Blue from
        // column 300 to 388 gives a middle of 344, against 344.5 for a chart 689 wide.
        int left = chart->width();
        int right = -1;
        for (int x = 0; x < chart->width(); ++x) {
            if (Count(image, QRect(x, top, 1, bottom - top + 1), Bluish) > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        EXPECT_NEAR((left + right) / 2.0, chart->width() / 2.0, 3.0) << "row at " << top;
        EXPECT_LE(bottom - top + 1, 13) << "an 8-point line is at most 13 pixels high";
        EXPECT_GT(Count(image, row, Bluish), 20);
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, ChartTitleRows,
                         ::testing::Values(TitleCase{"no_line", {}},
                                           TitleCase{"stored_title", {"TChart"}},
                                           TitleCase{"two_lines", {kTitleLine1, kTitleLine2}},
                                           TitleCase{"three_lines", {"one", "two", "three"}}),
                         testing_named::CaseName());

TEST_F(ChartRender, TitleGivesRoomToItsLinesAboveThePlotArea) {
    // The comma operator finishes the render before the plot area is read, so each value belongs
    // to the title just set. The two-line value comes first because SetUp leaves two lines in
    // place.
    const int twoLines = (Render(), chart->PlotArea().top());
    chart->Title()->Text()->Clear();
    const int noLine = (Render(), chart->PlotArea().top());
    chart->Title()->Text()->Add(QStringLiteral("one"));
    const int oneLine = (Render(), chart->PlotArea().top());
    const QFontMetrics metrics(chart->Title()->Font()->ToQFont());
    const int lineHeight = metrics.boundingRect(0, 0, 0, 0, Qt::AlignCenter, "one").height();
    // Strictly less, so a line with no gap below it fails: with the plot at row 20 without a title
    // and a line height of 13, one line must push it beyond row 33.
    EXPECT_LT(noLine + lineHeight, oneLine) << "a line and the gap below the title";
    EXPECT_NEAR(twoLines - oneLine, lineHeight, 1) << "one more line, give or take layout rounding";
}

TEST_F(ChartRender, BeforeAnyPointLegendListsBothSeriesAndThePlotAreaIsEmpty) {
    const QImage image = Render();
    const QRect plot = chart->PlotArea();
    const QColor face = toolkit::ToQColor(clBtnFace);

    // Nothing inside the frame: no curve, no grid, not filled (the panel shows through).
    EXPECT_EQ(Count(image, Inside(), [&](QRgb p) { return p != face.rgb(); }), 0);
    // The frame is sampled at the middle of each of its four sides, where it must be pure black.
    EXPECT_EQ(image.pixel(plot.left(), plot.center().y()), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(plot.right(), plot.center().y()), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(plot.center().x(), plot.top()), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(plot.center().x(), plot.bottom()), qRgb(0, 0, 0));
    // No tick labels.
    EXPECT_EQ(Count(image, LeftLabels(), Dark), 0);
    EXPECT_EQ(Count(image, BottomLabels(), Dark), 0);

    // Legend: a red sample row above a blue one, each a short horizontal line.
    const auto red = RowBands(image, LegendSide(), [](QRgb p) { return p == kRed; });
    const auto blue = RowBands(image, LegendSide(), [](QRgb p) { return p == kBlue; });
    // Fatal checks, because the lines below index the first band of each colour.
    ASSERT_EQ(red.size(), 1u);
    ASSERT_EQ(blue.size(), 1u);
    EXPECT_EQ(red[0].first, red[0].second) << "a one-pixel line";
    EXPECT_GT(blue[0].first, red[0].first + 8) << "Series2 listed below Series1";
    // The red sample is a single row, so this count is also its least length in pixels.
    EXPECT_GE(CountColour(image, LegendSide(), kRed), 12);
    EXPECT_GE(CountColour(image, LegendSide(), kBlue), 12);
    EXPECT_LT(red[0].first, plot.top() + 30) << "legend near the top";
}

// The legend's samples drawn at a device pixel ratio: one logical pixel, rounded to whole device
// pixels, for every series alike, as the curves are; at each place between device pixels where
// the legend may fall (the chart drawn a logical pixel lower each time).
class ChartLegendAtRatio : public ChartRender, public ::testing::WithParamInterface<double> {};

TEST_P(ChartLegendAtRatio, SamplesAreEquallyThick) {
    // Only for the layout: LegendSide below needs a chart that has been laid out. The image itself
    // is not used.
    Render();
    const double ratio = GetParam();
    // lround takes halves away from zero, so 1.25 gives one row, and 1.5, 1.75 and 2.0 give two.
    const int rows = std::max(1, static_cast<int>(std::lround(ratio)));
    const QRect side = LegendSide();
    // Four shifts meet each fraction the quarter-step ratios can produce. At 1.25 the legend moves
    // by 0, 1.25, 2.5 and 3.75 device pixels, that is by fractions 0, 0.25, 0.5 and 0.75.
    for (int shift = 0; shift < 4; ++shift) {
        // The extra eight rows hold the shifted chart: the largest shift is 3 logical pixels at
        // ratio 2, or 6 device pixels.
        QImage image((QSizeF(chart->size()) * ratio).toSize() + QSize(0, 8), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the image is read.
            QCPPainter painter(&image);
            // Cosmetic pens stay one device pixel wide whatever the scale. This mode turns them
            // into pens of width 1, which grow with the ratio.
            painter.setMode(QCPPainter::pmNonCosmetic, ratio > 1);
            painter.scale(ratio, ratio);
            // Applied after the scale, so the shift counts in logical pixels: 1 moves the chart by
            // 1.5 device pixels at ratio 1.5.
            painter.translate(0, shift);
            chart->toPainter(&painter, chart->width(), chart->height());
        }
        // The side was measured in logical pixels and the image is in device pixels. Rounding down
        // keeps a partly covered first column in the search.
        const int left = qFloor(side.left() * ratio);
        const QRect area(left, 0, image.width() - left, image.height());
        const auto red = RowBands(image, area, [](QRgb p) { return p == kRed; });
        const auto blue = RowBands(image, area, [](QRgb p) { return p == kBlue; });
        ASSERT_EQ(red.size(), 1u) << "shifted by " << shift;
        ASSERT_EQ(blue.size(), 1u) << "shifted by " << shift;
        EXPECT_EQ(red[0].second - red[0].first + 1, rows) << "shifted by " << shift;
        EXPECT_EQ(blue[0].second - blue[0].first + 1, rows) << "shifted by " << shift;
    }
}

INSTANTIATE_TEST_SUITE_P(Ratios, ChartLegendAtRatio, ::testing::Values(1.0, 1.25, 1.5, 1.75, 2.0));

TEST_F(ChartRender, LegendIsAWhiteFramedBoxWithABlackShadowAndBlackText) {
    const QImage image = Render();
    const QRect side = LegendSide();
    int redRow = -1;
    int sampleLeft = -1;
    // The break leaves only the inner loop; the condition on redRow ends the outer one. The result
    // is the leftmost pixel of the topmost red row, or -1 if there is no red.
    for (int y = 0; y < image.height() && redRow < 0; ++y) {
        for (int x = side.left(); x < image.width(); ++x) {
            if (image.pixel(x, y) == kRed) {
                redRow = y;
                sampleLeft = x;
                break;
            }
        }
    }
    ASSERT_GE(redRow, 0);
    // Walk left from the sample over white to the frame, and right over text to the frame.
    int frameLeft = sampleLeft - 1;
    while (frameLeft > side.left() && image.pixel(frameLeft, redRow) == qRgb(255, 255, 255)) {
        --frameLeft;
    }
    EXPECT_EQ(image.pixel(frameLeft, redRow), qRgb(0, 0, 0));
    int frameRight = image.width() - 1;
    while (frameRight > sampleLeft && image.pixel(frameRight, redRow) != qRgb(0, 0, 0)) {
        --frameRight;
    }
    // frameRight is now the rightmost black pixel of the row: the shadow's right edge.
    const QColor face = toolkit::ToQColor(clBtnFace);
    EXPECT_EQ(image.pixel(frameRight + 1, redRow), face.rgb());
    // Counting inwards from the right edge: if frameRight is 667, the shadow is columns 665 to
    // 667, the frame 664, and 663 is white again.
    for (int d = 0; d < 3; ++d) {
        EXPECT_EQ(image.pixel(frameRight - d, redRow), qRgb(0, 0, 0)) << "shadow column " << d;
    }
    EXPECT_EQ(image.pixel(frameRight - 3, redRow), qRgb(0, 0, 0)) << "the frame itself";
    EXPECT_EQ(image.pixel(frameRight - 4, redRow), qRgb(255, 255, 255)) << "inside the box";
    // Twelve rows around the sample, ending short of the frame so that its black is not counted as
    // text. The blue sample lies more than eight rows lower and stays outside, and the red one is
    // neither dark nor bluish.
    const QRect textRow(sampleLeft, redRow - 6, frameRight - 4 - sampleLeft, 12);
    EXPECT_GT(Count(image, textRow, Dark), 20) << "black title text after the sample";
    EXPECT_EQ(Count(image, textRow, Bluish), 0) << "the text itself is not coloured";
}

TEST_F(ChartRender, OneRunDrawsBothCurvesAndLabelsTheAxes) {
    Sample(1);
    const QImage image = Render();
    // Lower bounds on pure colour. Where the curves share a pixel it counts as blue, since Series2
    // is painted last.
    EXPECT_GT(CountColour(image, Inside(), kRed), 400);
    EXPECT_GT(CountColour(image, Inside(), kBlue), 600);
    EXPECT_EQ(CountColour(image, Inside(), kGreen), 0) << "the stored green never shows";
    EXPECT_GT(Count(image, LeftLabels(), Dark), 50);
    EXPECT_GT(Count(image, BottomLabels(), Dark), 50);
}

TEST_F(ChartRender, MarginsOfThreeAndFourPerCentSurroundEverything) {
    Sample(1);
    const QImage image = Render();
    const QRgb face = toolkit::ToQColor(clBtnFace).rgb();
    const auto content = [face](QRgb p) {
        return p != face;
    };
    // 3 % of 689 and 4 % of 385, rounded.
    const int side = 21;
    const int topBottom = 15;
    const int w = image.width();
    const int h = image.height();
    // The four outer strips must hold nothing but the panel's face colour.
    EXPECT_EQ(Count(image, QRect(0, 0, side, h), content), 0);
    EXPECT_EQ(Count(image, QRect(w - side, 0, side, h), content), 0);
    EXPECT_EQ(Count(image, QRect(0, 0, w, topBottom), content), 0);
    EXPECT_EQ(Count(image, QRect(0, h - topBottom, w, topBottom), content), 0);
    // ... and the chart fills what is inside them: tick labels at the left, the legend's shadow
    // at the right, the title at the top, tick labels at the bottom.
    EXPECT_GT(Count(image, QRect(side, 0, 4, h), content), 0);
    // The last two columns before the right margin, w - 23 and w - 22.
    EXPECT_GT(Count(image, QRect(w - side - 2, 0, 2, h), content), 0);
    EXPECT_GT(Count(image, QRect(0, topBottom, w, 3), content), 0);
    EXPECT_GT(Count(image, QRect(0, h - topBottom - 8, w, 8), content), 0) << "digits, no descent";
}

TEST_F(ChartRender, FurtherRunsLeaveTheImageAsAfterOneRun) {
    Sample(1);
    const QImage once = Render();
    Sample(1);
    const QImage twice = Render();
    EXPECT_EQ(series1->Count(), 1258);
    // A line joining the end of one run to the start of the next would cross the plot, so equal
    // images also show that none is drawn.
    EXPECT_TRUE(twice == once);
    Sample(1);
    EXPECT_TRUE(Render() == once);
}

TEST_F(ChartRender, AxesSpanExactlyTheValuesOfTheActiveSeries) {
    Sample(1);
    Render();
    const toolkit::PointStore& f = series1->Points();
    const toolkit::PointStore& d = series2->Points();
    // Exact comparison: the range has no padding. A run has points 0 to 628 in steps of 0.01 from
    // -pi, so it ends at 3.1384, short of pi.
    EXPECT_EQ(chart->xAxis->range().lower, f.X(0));
    EXPECT_EQ(chart->xAxis->range().upper, f.X(628));
    EXPECT_EQ(chart->xAxis->range().lower, -3.141592653589793);
    EXPECT_EQ(chart->xAxis->range().upper, 3.1384073464101614);
    EXPECT_EQ(chart->yAxis->range().lower, std::min(f.MinY(), d.MinY()));
    EXPECT_EQ(chart->yAxis->range().upper, std::max(f.MaxY(), d.MaxY()));
    EXPECT_NEAR(chart->yAxis->range().lower, -2.917050, 1e-6);
    EXPECT_NEAR(chart->yAxis->range().upper, 2.916931, 1e-6);

    // A switched-off series no longer counts, so the y axis shrinks from about -2.9 to 2.9 to the
    // range of series1 alone.
    series2->SetActive(false);
    Render();
    EXPECT_EQ(chart->yAxis->range().lower, f.MinY());
    EXPECT_EQ(chart->yAxis->range().upper, f.MaxY());

    // One point beyond the range in both directions, to the right and below, must widen both axes
    // at the next render.
    series1->AddPoint(5.0, -7.0, {}, clRed);
    Render();
    EXPECT_EQ(chart->xAxis->range().upper, 5.0);
    EXPECT_EQ(chart->yAxis->range().lower, -7.0);
}

TEST_F(ChartRender, Series2IsDrawnOverSeries1WhereTheyCross) {
    Sample(1);
    const QImage both = Render();
    // With automatic axes, hiding Series2 would rescale y, and the red pixels of the single image
    // would no longer match those of the combined one.
    chart->SetAutomaticAxes(false); // keep the mapping while one series is switched off
    series2->SetActive(false);
    const QImage onlyFirst = Render();
    series2->SetActive(true);
    series1->SetActive(false);
    const QImage onlySecond = Render();
    int shared = 0;
    const QRect inside = Inside();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const bool red = onlyFirst.pixel(x, y) == kRed;
            const bool blue = onlySecond.pixel(x, y) == kBlue;
            // A pixel both curves claim must be blue in the combined image, and one only red
            // claims must stay red.
            if (red && blue) {
                ++shared;
                EXPECT_EQ(both.pixel(x, y), kBlue) << x << "," << y;
            } else if (red) {
                EXPECT_EQ(both.pixel(x, y), kRed) << x << "," << y;
            }
        }
    }
    // Without a shared pixel the loop above would prove nothing about the drawing order.
    EXPECT_GT(shared, 0) << "the curves cross";
}

TEST_F(ChartRender, SeriesColourRecoloursTheLegendAndPointsWithoutTheirOwnColour) {
    Sample(1);
    Render();
    // The sampled points carry their own red, so only the legend sample changes.
    series1->SetSeriesColor(clGreen);
    QImage image = Render();
    EXPECT_GT(CountColour(image, LegendSide(), kGreen), 12) << "legend sample follows";
    EXPECT_EQ(CountColour(image, LegendSide(), kRed), 0);
    EXPECT_GT(CountColour(image, Inside(), kRed), 400) << "the points keep their own red";

    // Constructing the series with the chart is enough for the next render to draw it.
    auto* third = new TLineSeries(chart);
    for (int i = 0; i <= 100; ++i) {
        // clTeeColor marks a point without its own colour, which then takes the series colour at
        // drawing time. The values zigzag between 0 and 0.5 to give plenty of pixels to count.
        third->AddPoint(-3 + i * 0.06, 0.5 * (i % 2), {}, toolkit::clTeeColor);
    }
    third->SetSeriesColor(0x00FF00FF);
    image = Render();
    EXPECT_GT(CountColour(image, Inside(), qRgb(255, 0, 255)), 200);
    // A TColor holds red in its lowest byte, so 0x00008080 is red 128 and green 128, the qRgb(128,
    // 128, 0) counted below.
    third->SetSeriesColor(0x00008080);
    image = Render();
    EXPECT_EQ(CountColour(image, Inside(), qRgb(255, 0, 255)), 0);
    EXPECT_GT(CountColour(image, Inside(), qRgb(128, 128, 0)), 200);
}

TEST_F(ChartRender, ASeriesTitleChangeShowsInTheLegend) {
    const QImage before = Render();
    series1->SetTitle(QStringLiteral("a much longer title than before, to widen the legend"));
    const QImage after = Render();
    EXPECT_FALSE(after == before);
    // PlotArea now describes the second render. With an image 689 wide, the plot must be narrower
    // than 489.
    EXPECT_LT(chart->PlotArea().width() + 100, before.width() - 100)
        << "the plot area narrows to make room";
}

TEST_F(ChartRender, NonFiniteValuesBreakTheLine) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A flat line at y = 1 interrupted at x = 5, over y from 0 to 2.
    series1->AddPoint(0, 0, {}, clRed);
    // These two points fix the y range at 0 to 2, which puts the flat line at mid-height, away
    // from the frame.
    series1->AddPoint(0, 2, {}, clRed);
    for (int i = 0; i <= 10; ++i) {
        series1->AddPoint(i, i == 5 ? nan : 1.0, {}, clRed);
    }
    const QImage image = Render();
    // The conversion uses the ranges of the render above, so it has to come after it. Adding 0.5
    // and rounding down gives the nearest pixel.
    const int row = static_cast<int>(std::floor(chart->yAxis->coordToPixel(1.0) + 0.5));
    const int at4 = static_cast<int>(std::floor(chart->xAxis->coordToPixel(4.0) + 0.5));
    const int at6 = static_cast<int>(std::floor(chart->xAxis->coordToPixel(6.0) + 0.5));
    const int at3 = static_cast<int>(std::floor(chart->xAxis->coordToPixel(3.0) + 0.5));
    // Columns strictly between x = 4 and x = 6, three rows either side of the line. The missing
    // point removes both segments that touch it, and a bridge from 4 to 6 would show here.
    EXPECT_EQ(CountColour(image, QRect(at4 + 1, row - 3, at6 - at4 - 1, 7), kRed), 0);
    // The counterpart: the line is unbroken from 3 to 4. With 60 columns the count must exceed 59,
    // so each of them is red.
    EXPECT_GT(CountColour(image, QRect(at3, row, at4 - at3, 1), kRed), at4 - at3 - 1);
}

} // namespace
