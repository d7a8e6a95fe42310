// The tangent at the trace readout, on the offscreen platform: a chart of y = x² and of its slope
// 2x sampled at the same abscissae, the pointer moved over it as a user's mouse would, and the
// pixels of the tangent's colour checked against the line y = y0 + y'0 (x - x0) that the reading
// predicts.
#include "support/events.h"
#include "support/hoverchart.h"
#include "support/named.h"
#include "support/pixels.h"
#include "toolkit/base/qtcolour.h"
#include "toolkit/chart/interaction/chartinteraction.h"
#include "toolkit/chart/interaction/chartreadout.h"
#include "toolkit/chart/interaction/chartshortcuts.h"
#include "toolkit/chart/interaction/tangentline.h"
#include "toolkit/chart/plot/tlineseries.h"
#include "toolkit/chart/tchart.h"

#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using testing_events::Settle;
using testing_named::PrintTo;
using testing_pixels::Count;
using testing_pixels::CountColour;

using toolkit::clTeeColor;
using toolkit::TangentLine;
using toolkit::TChart;
using toolkit::TLineSeries;

constexpr double kStep = 0.05;

class Tangent : public testing_fixtures::HoverChart {
protected:
    void SetUp() override {
        curve = AddSeries("f", clRed);
        slope = AddSeries("f'", clBlue);
        for (int i = -40; i <= 40; ++i) {
            const double x = i * kStep;
            curve->AddPoint(x, x * x, "", clTeeColor);
            slope->AddPoint(x, 2 * x, "", clTeeColor);
        }
        tangent().SetSeries(curve, slope);
        ShowForm();
    }

    TangentLine& tangent() const { return *chart->Interaction()->Tangent(); }
    // The pixel over data x, at data y.
    QPoint At(double x, double y) const {
        return QPoint(qRound(chart->xAxis->coordToPixel(x)), qRound(chart->yAxis->coordToPixel(y)));
    }
    int TangentPixels(const QImage& image) const {
        return CountColour(image, image.rect(), tangent().Colour().rgb());
    }

    TLineSeries* curve = nullptr;
    TLineSeries* slope = nullptr;
};

// Where the pointer goes, as the sample x0 and a pointer height in data units.
struct LineCase {
    const char* name;
    double x0;
    double pointerY;
};

class TangentAt : public Tangent, public ::testing::WithParamInterface<LineCase> {};

// Along the predicted line every pixel column of the plot area (away from the readout's box, its
// vertical line and its dots) holds the tangent's colour within a pixel of the line, in dashes:
// about two thirds of the columns. No pixel of that colour lies anywhere else.
TEST_P(TangentAt, DrawsTheDashedLineThroughTheSampleWithItsSlope) {
    const double x0 = GetParam().x0;
    Hover(At(x0, GetParam().pointerY));
    const auto reading = chart->Interaction()->Readout()->Current();
    ASSERT_TRUE(reading.has_value());
    ASSERT_DOUBLE_EQ(reading->x, x0);
    const double y0 = x0 * x0;
    const double s = 2 * x0;
    const QImage image = Image();
    const QRgb colour = tangent().Colour().rgb();
    const QRect inside = chart->PlotArea().adjusted(1, 1, -1, -1);
    const QRect box = chart->Interaction()->Readout()->Box().adjusted(-1, -1, 1, 1);
    const int lineX = At(x0, y0).x();

    const auto predicted = [&](int column) {
        const double x = chart->xAxis->pixelToCoord(column);
        return chart->yAxis->coordToPixel(y0 + s * (x - x0));
    };
    int columns = 0;
    int hits = 0;
    for (int column = inside.left(); column <= inside.right(); ++column) {
        const double y = predicted(column);
        // Where the line is steep, a column holds a run of pixels: look along all of it.
        const double yNext = predicted(column + 1);
        const int top = qFloor(std::min(y, yNext)) - 1;
        const int bottom = qCeil(std::max(y, yNext)) + 1;
        if (top < inside.top() || bottom > inside.bottom() || std::abs(column - lineX) <= 3 ||
            box.intersects(QRect(column, top, 1, bottom - top + 1))) {
            continue;
        }
        ++columns;
        hits += CountColour(image, QRect(column, top, 1, bottom - top + 1), colour) > 0 ? 1 : 0;
    }
    ASSERT_GT(columns, 60) << "too little of the line is in view to judge it";
    EXPECT_GT(hits, columns * 55 / 100) << hits << " of " << columns << " columns";
    EXPECT_LT(hits, columns * 85 / 100) << "a solid line, not a dashed one";

    // Every pixel of its colour lies on the line: within 1.5 pixels, measured across it.
    int strays = 0;
    const double pixelSlope =
        (predicted(inside.right()) - predicted(inside.left())) / (inside.right() - inside.left());
    for (int row = 0; row < image.height(); ++row) {
        for (int column = 0; column < image.width(); ++column) {
            if (image.pixel(column, row) == colour) {
                const double off =
                    std::abs(row - predicted(column)) / std::sqrt(1 + pixelSlope * pixelSlope);
                strays += off > 1.5 || !inside.adjusted(-1, -1, 1, 1).contains(column, row) ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(strays, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, TangentAt,
                         ::testing::Values(LineCase{"rising", 1.0, 3.5},
                                           LineCase{"falling", -1.5, 0.5},
                                           LineCase{"flat_at_the_minimum", 0.0, 3.5},
                                           // Leaves through the top and bottom of the plot.
                                           LineCase{"steep_near_the_end", 1.8, 0.5}),
                         testing_named::CaseName());

TEST_F(Tangent, IsAMutedToneOfTheCurvesColour) {
    const QColor colour = tangent().Colour();
    const QColor background = chart->PlotBackgroundColour();
    EXPECT_EQ(colour.red(), (255 + background.red() + 1) / 2);
    EXPECT_EQ(colour.green(), (background.green() + 1) / 2);
    EXPECT_EQ(colour.blue(), (background.blue() + 1) / 2);
    curve->SetSeriesColor(clGreen);
    EXPECT_EQ(tangent().Colour().green(), (0x80 + background.green() + 1) / 2);
    EXPECT_EQ(tangent().Colour().red(), (background.red() + 1) / 2);
}

TEST_F(Tangent, LiesBeneathTheReadoutBox) {
    // The flat tangent at the minimum runs along y = 0; the box, just below the pointer, covers
    // part of that row.
    Hover(At(0.0, 0.3));
    const QRect box = chart->Interaction()->Readout()->Box();
    const int row = At(0.0, 0.0).y();
    ASSERT_TRUE(box.adjusted(0, 0, -3, -3).contains(box.center().x(), row)) << "test set-up";
    const QImage image = Image();
    EXPECT_EQ(CountColour(image, box, tangent().Colour().rgb()), 0);
    EXPECT_GT(CountColour(image, QRect(box.right() + 1, row - 1, chart->width(), 3),
                          tangent().Colour().rgb()),
              5);
}

TEST_F(Tangent, FollowsThePointerAndGoesWithTheReadout) {
    Hover(At(1.0, 3.5));
    const QImage first = Image();
    ASSERT_GT(TangentPixels(first), 100);
    Hover(At(-1.0, 3.5));
    const QImage second = Image();
    ASSERT_GT(TangentPixels(second), 100);
    // y = 2x - 1, then y = -2x - 1: in the right quarter the first runs above y = 0, the second
    // below it.
    const QRect plot = chart->PlotArea();
    const QRect upperRight(plot.left() + plot.width() * 3 / 4, plot.top(), plot.width() / 4,
                           At(0, 0).y() - plot.top());
    EXPECT_GT(CountColour(first, upperRight, tangent().Colour().rgb()), 10);
    EXPECT_EQ(CountColour(second, upperRight, tangent().Colour().rgb()), 0);
    Leave();
    EXPECT_FALSE(chart->Interaction()->Readout()->Current().has_value());
    EXPECT_EQ(TangentPixels(Image()), 0);
}

TEST_F(Tangent, SwitchesOffAndOn) {
    Hover(At(1.0, 3.5));
    tangent().SetShown(false);
    Settle();
    EXPECT_FALSE(tangent().Segment().has_value());
    EXPECT_EQ(TangentPixels(Image()), 0) << "switching off redraws at once";
    EXPECT_TRUE(chart->Interaction()->Readout()->Current().has_value()) << "the readout stays";
    tangent().SetShown(true);
    Settle();
    EXPECT_GT(TangentPixels(Image()), 100);
}

TEST_F(Tangent, NeedsACurveAndItsSlopeAtTheSameAbscissa) {
    // A slope series sampled elsewhere gives no tangent: its value belongs to another x.
    auto* shifted = AddSeries("g", clGreen);
    for (int i = -40; i <= 40; ++i) {
        shifted->AddPoint(i * kStep + kStep / 2, 1.0, "", clTeeColor);
    }
    Settle();
    tangent().SetSeries(curve, shifted);
    Hover(At(1.0, 3.5));
    EXPECT_FALSE(tangent().Segment().has_value());
    EXPECT_EQ(TangentPixels(Image()), 0);
    // No curve given: none either.
    tangent().SetSeries(nullptr, slope);
    Hover(At(0.5, 3.5));
    EXPECT_FALSE(tangent().Segment().has_value());
    // A hidden slope series still gives none: the readout leaves it out.
    tangent().SetSeries(curve, slope);
    slope->SetActive(false);
    Settle();
    Hover(At(1.0, 3.5));
    EXPECT_FALSE(tangent().Segment().has_value());
    slope->SetActive(true);
    Settle();
    Hover(At(1.0, 3.6));
    EXPECT_TRUE(tangent().Segment().has_value());
}

TEST_F(Tangent, FollowsAZoom) {
    Hover(At(1.0, 3.5));
    const QLineF before = *tangent().Segment();
    chart->SetAutomaticAxes(false);
    chart->xAxis->setRange(0.5, 1.5);
    chart->yAxis->setRange(0, 2);
    chart->replot();
    Hover(At(1.0, 1.5));
    const auto after = tangent().Segment();
    ASSERT_TRUE(after.has_value());
    // Drawn in the new view's pixels: through the sample's new place.
    const QPointF sample = chart->xAxis->coordToPixel(1.0) * QPointF(1, 0) +
                           chart->yAxis->coordToPixel(1.0) * QPointF(0, 1);
    const QPointF direction = after->p2() - after->p1();
    const QPointF offset = sample - after->p1();
    const double cross = direction.x() * offset.y() - direction.y() * offset.x();
    EXPECT_LT(std::abs(cross) / std::hypot(direction.x(), direction.y()), 1.0);
    EXPECT_NE(before, *after);
}

// Copies and saves of the chart leave the tangent out, as they leave out the readout.
TEST_F(Tangent, IsNeverInCopiesOrSaves) {
    Hover(At(1.0, 3.5));
    ASSERT_GT(TangentPixels(Image()), 100);
    const QRgb colour = tangent().Colour().rgb();
    const auto count = [colour](const QImage& image) {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        return CountColour(rgb, rgb.rect(), colour);
    };
    QGuiApplication::clipboard()->clear();
    chart->Shortcuts()->CopyToClipboard();
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(count(copied), 0);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("chart.png");
    chart->Shortcuts()->SaveTo(path);
    const QImage saved(path);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(count(saved), 0);
    // And the window still shows it afterwards.
    Settle();
    EXPECT_GT(TangentPixels(Image()), 100);
}

} // namespace
