// Dotted grid lines drawn straight into an image are exactly what QPainter draws with a one-pixel
// dotted pen: horizontal and vertical lines of every length, either way, under translations and
// clips; lines it cannot match are left to QPainter. And a chart's grid drawn that way is the
// stock grid, pixel for pixel, whatever its pen.
#include "support/named.h"
#include "support/pixels.h"
#include "toolkit/chart/render/dottedgrid.h"
#include "toolkit/chart/render/rasterlines.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

using testing_named::PrintTo;
using toolkit::DottedGrid;
using toolkit::RasterLines;

// Size of the images the single lines are drawn on. Valid pixels run from 0 to 219 across and 0 to
// 159 down, which the random line ends and the refused lines below rely on.
constexpr QSize kSize(220, 160);

struct DotCase {
    const char* name;
    QPoint offset; // the painter's translation
    QRect clip;    // none when empty
    // Fixes the case's random sequence, so its backgrounds and lines come from the same generator
    // state on each run.
    unsigned seed;
};

class DottedLines : public ::testing::TestWithParam<DotCase> {};

// Draws each of 400 random lines twice over the same background, once with QPainter and once with
// DrawDotted. A line DrawDotted takes must match pixel for pixel; one it refuses must leave the
// image untouched.
TEST_P(DottedLines, AreWhatQPainterDraws) {
    const DotCase& c = GetParam();
    std::mt19937 random(c.seed);
    const QColor colour(30, 120, 200);
    std::uniform_int_distribution<int> across(0, kSize.width() - 1);
    std::uniform_int_distribution<int> down(0, kSize.height() - 1);
    int drawn = 0;
    for (int i = 0; i < 400; ++i) {
        // Random pixels rather than plain white, so that a pixel written wrongly, or one missed
        // between the dots, is unlikely to match by chance.
        const QImage background =
            testing_pixels::RandomOpaque(kSize, QImage::Format_ARGB32_Premultiplied, random);
        const bool vertical = i % 2 == 0;
        // The 0 is a placeholder. The second end is set just below to share x with the first
        // (vertical) or y (horizontal), which makes the line exactly straight.
        QLine line = vertical ? QLine(across(random), down(random), 0, down(random))
                              : QLine(across(random), down(random), across(random), 0);
        if (vertical) {
            line.setP2(QPoint(line.x1(), line.y2()));
        } else {
            line.setP2(QPoint(line.x2(), line.y1()));
        }
        // With an offset of (7, -5), a line starting at (50, 60) is moved to (43, 65), and the
        // painter's translation brings it back to (50, 60).
        line.translate(-c.offset); // lies inside the image once translated, most of the time
        const auto prepare = [&c](QPainter& painter) {
            painter.translate(c.offset);
            // An empty clip means none; passing it on would clip everything away.
            if (!c.clip.isEmpty()) {
                // The case gives its clip in image pixels, but setClipRect reads it after the
                // translation. For the offset (-9, 4), the clip at (0, 30) is passed as (9, 26)
                // and lands on (0, 30) again.
                painter.setClipRect(c.clip.translated(-c.offset));
            }
        };
        QImage expected = background;
        {
            // The inner scope ends the painter before the image is compared. Painting detaches
            // this copy, so the background stays as it was for the second drawing.
            QPainter painter(&expected);
            prepare(painter);
            painter.setPen(QPen(colour, 1, Qt::DotLine));
            painter.drawLine(line);
        }
        QImage ours = background;
        bool took = false;
        {
            QPainter painter(&ours);
            prepare(painter);
            std::optional<RasterLines> target = RasterLines::For(painter);
            ASSERT_TRUE(target.has_value());
            // The painter gets no pen here, as the colour is passed directly and the dots are
            // DrawDotted's own.
            took = target->DrawDotted(line, colour);
        }
        if (took) {
            ++drawn;
            ASSERT_EQ(testing_pixels::DifferentPixels(ours, expected), 0)
                << "line " << line.x1() << "," << line.y1() << " to " << line.x2() << ","
                << line.y2();
        } else {
            ASSERT_EQ(ours, background) << "a line left to QPainter was drawn";
        }
    }
    // Refusals pass the loop as well, so without this a DrawDotted that took nothing would
    // succeed.
    EXPECT_GT(drawn, 300) << "too few lines drawn directly to show anything";
}

INSTANTIATE_TEST_SUITE_P(Cases, DottedLines,
                         ::testing::Values(DotCase{"plain", QPoint(), QRect(), 1},
                                           DotCase{"translated", QPoint(7, -5), QRect(), 2},
                                           DotCase{"clipped", QPoint(), QRect(20, 15, 130, 90), 3},
                                           DotCase{"translated_clipped", QPoint(-9, 4),
                                                   QRect(0, 30, 200, 60), 4}),
                         testing_named::CaseName());

TEST(DottedLinesRefused, LinesItCannotMatchAreLeftUndrawn) {
    QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const QImage blank = image;
    QPainter painter(&image);
    std::optional<RasterLines> target = RasterLines::For(painter);
    ASSERT_TRUE(target.has_value());
    const QColor colour(Qt::darkGreen);
    EXPECT_FALSE(target->DrawDotted(QLine(10, 10, 50, 40), colour)) << "diagonal";
    EXPECT_FALSE(target->DrawDotted(QLine(10, -5, 10, 40), colour)) << "reaching off the top";
    // The last column is 219, so an end at x = 220 is just one pixel too far.
    EXPECT_FALSE(target->DrawDotted(QLine(10, 10, kSize.width(), 10), colour))
        << "reaching off the right";
    // Only one painter may be active on an image, so this one ends before the next begins; the
    // target is then taken again from the new painter.
    painter.end();
    EXPECT_EQ(image, blank);
    QPainter again(&image);
    target = RasterLines::For(again);
    ASSERT_TRUE(target.has_value());
    // The line itself is vertical and inside the image, so the translucent colour alone causes the
    // throw. Unlike a line that cannot be matched, it is not answered with false.
    EXPECT_THROW(target->DrawDotted(QLine(10, 10, 10, 40), QColor(0, 0, 0, 128)),
                 std::invalid_argument);
}

// Two plots alike but for their grids, drawn onto images as the chart's buffers are.
class GridPlots : public ::testing::Test {
protected:
    // Both plots get the same size, ranges and antialiasing, so that only the grid class can make
    // a difference. The ranges span 0, which brings the zero lines into play.
    GridPlots() {
        for (QCustomPlot* plot : {&ours, &stock}) {
            plot->resize(400, 300);
            plot->xAxis->setRange(-3.3, 3.3);
            plot->yAxis->setRange(-2.9, 2.9);
            plot->setNotAntialiasedElements(QCP::aeAll);
        }
        DottedGrid::Install(*ours.xAxis);
        DottedGrid::Install(*ours.yAxis);
    }

    // The image has the ratio's device pixels but is painted in logical ones: at 1.5 it holds 600
    // x 450 pixels for a 400 x 300 plot.
    static QImage Drawn(QCustomPlot& plot, double ratio) {
        QImage image(QSize(400, 300) * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        QCPPainter painter(&image);
        plot.toPainter(&painter, 400, 300);
        return image;
    }

    QCustomPlot ours;
    QCustomPlot stock;
};

TEST_F(GridPlots, TheGridIsInstalledWithTheStockGridsSettings) {
    auto* grid = dynamic_cast<DottedGrid*>(ours.xAxis->grid());
    // Stops the test if the axis still has another grid class, since the pointer is used from here
    // on.
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->pen(), stock.xAxis->grid()->pen());
    EXPECT_EQ(grid->zeroLinePen(), stock.xAxis->grid()->zeroLinePen());
    EXPECT_EQ(grid->visible(), stock.xAxis->grid()->visible());
    // Each plot has layers of its own, so they are compared by name and not by pointer.
    EXPECT_EQ(grid->layer()->name(), stock.xAxis->grid()->layer()->name());
    DottedGrid::Install(*ours.xAxis); // a second time changes nothing
    // The same object must remain: a second Install may not replace the grid.
    EXPECT_EQ(ours.xAxis->grid(), grid);
}

struct PenCase {
    const char* name;
    // Applied to the x and y grids of both plots before anything is drawn.
    std::function<void(QCPGrid&)> set;
    double ratio;
};

class GridPens : public GridPlots, public ::testing::WithParamInterface<PenCase> {};

// The stock drawing is taken first, then its grids are hidden and it is drawn again: the two must
// differ, which proves that the grid shows at all. Only then is the plot with the installed grids
// compared.
TEST_P(GridPens, DrawAsTheStockGrid) {
    for (QCustomPlot* plot : {&ours, &stock}) {
        GetParam().set(*plot->xAxis->grid());
        GetParam().set(*plot->yAxis->grid());
    }
    const QImage expected = Drawn(stock, GetParam().ratio);
    stock.xAxis->grid()->setVisible(false);
    stock.yAxis->grid()->setVisible(false);
    ASSERT_GT(testing_pixels::DifferentPixels(expected, Drawn(stock, GetParam().ratio)), 0)
        << "the grid drew nothing: a vacuous case";
    EXPECT_EQ(testing_pixels::DifferentPixels(Drawn(ours, GetParam().ratio), expected), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pens, GridPens,
    ::testing::Values(
        PenCase{"dotted", [](QCPGrid& g) { g.setPen(QPen(QColor(128, 128, 128), 1, Qt::DotLine)); },
                1.0},
        PenCase{"dotted_no_zero_line",
                [](QCPGrid& g) {
                    g.setPen(QPen(QColor(128, 128, 128), 1, Qt::DotLine));
                    // With no zero line pen, QCustomPlot draws the line at 0 with the ordinary
                    // grid pen, so it is dotted like the others.
                    g.setZeroLinePen(Qt::NoPen);
                },
                1.0},
        PenCase{"dotted_scaled",
                [](QCPGrid& g) {
                    // At the ratio of 1.5 this one-unit pen is no longer one device pixel wide.
                    g.setPen(QPen(QColor(128, 128, 128), 1, Qt::DotLine));
                    g.setZeroLinePen(Qt::NoPen);
                },
                1.5},
        PenCase{"solid", [](QCPGrid& g) { g.setPen(QPen(Qt::darkRed, 1, Qt::SolidLine)); }, 1.0},
        PenCase{"dashed_wide",
                [](QCPGrid& g) {
                    // Neither the width nor the dash pattern is that of a one-pixel dotted line,
                    // yet the result must still equal the stock grid.
                    g.setPen(QPen(Qt::darkBlue, 2, Qt::DashLine));
                    g.setZeroLinePen(Qt::NoPen);
                },
                1.0},
        PenCase{"translucent",
                [](QCPGrid& g) {
                    // DrawDotted throws on a translucent colour, so the grid has to get this pen
                    // drawn without running into that.
                    g.setPen(QPen(QColor(0, 0, 0, 90), 1, Qt::DotLine));
                    g.setZeroLinePen(Qt::NoPen);
                },
                1.0},
        PenCase{"sub_grid",
                [](QCPGrid& g) {
                    g.setPen(QPen(QColor(128, 128, 128), 1, Qt::DotLine));
                    g.setZeroLinePen(Qt::NoPen);
                    // Off by default in QCustomPlot; it adds finer lines between the ticks, drawn
                    // with a pen of their own.
                    g.setSubGridVisible(true);
                },
                1.0}),
    testing_named::CaseName());

} // namespace
