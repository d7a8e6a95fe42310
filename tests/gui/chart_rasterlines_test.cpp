// Lines drawn straight into an image's pixels come out exactly as QPainter::drawLines() draws them
// with an aliased, solid, one-pixel pen: for lines of every slope and length, single points, lines
// reaching far off the image on every side, chains of segments, several calls in a row, with and
// without a clip rectangle, on the two formats drawn into, under translations. And a target is
// offered exactly where those pixels can be matched.
#include "support/named.h"
#include "support/pixels.h"
#include "toolkit/chart/render/rasterlines.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

using testing_named::PrintTo;
using toolkit::RasterLines;

struct LinesCase {
    const char* name;
    QSize size;
    QImage::Format format;
    QRect clip;     // none when empty
    QPointF offset; // the painter's translation
    int spread;     // how far off the image line ends may lie, in pixels
    unsigned seed;
};

class RasterLinesSame : public ::testing::TestWithParam<LinesCase> {};

// Lines of many kinds: chains of short segments (as a plotted curve gives), steep and shallow
// strokes, horizontal and vertical ones, points, and lines from far off the image.
std::vector<QLine> RandomLines(const QSize& size, int spread, std::mt19937& random) {
    std::vector<QLine> lines;
    std::uniform_int_distribution<int> kind(0, 7);
    std::uniform_int_distribution<int> x(-3, size.width() + 3);
    std::uniform_int_distribution<int> y(-3, size.height() + 3);
    std::uniform_int_distribution<int> farX(-spread, size.width() + spread);
    std::uniform_int_distribution<int> farY(-spread, size.height() + spread);
    std::uniform_int_distribution<int> small(-3, 3);
    std::uniform_int_distribution<int> tall(-40, 40);
    std::uniform_int_distribution<int> count(1, 60);
    const int n = count(random);
    QPoint at(x(random), y(random));
    for (int i = 0; i < n; ++i) {
        QPoint to;
        switch (kind(random)) {
        case 0: // a curve's next vertex: short, any slope
            to = at + QPoint(small(random), small(random));
            break;
        case 1: // a steep run within one column or the next
            to = at + QPoint(small(random) / 2, tall(random));
            break;
        case 2: // shallow
            to = at + QPoint(tall(random), small(random));
            break;
        case 3: // horizontal or vertical
            to = (random() & 1) != 0 ? QPoint(x(random), at.y()) : QPoint(at.x(), y(random));
            break;
        case 4: // a point
            to = at;
            break;
        case 5: // anywhere on the image
            to = QPoint(x(random), y(random));
            break;
        default: // far off, on any side
            to = QPoint(farX(random), farY(random));
            break;
        }
        lines.emplace_back(at, to);
        // Mostly a chain; sometimes a fresh start.
        at = (random() % 4) != 0 ? to : QPoint(x(random), y(random));
    }
    return lines;
}

TEST_P(RasterLinesSame, AsQPainterDrawsThem) {
    const LinesCase& c = GetParam();
    std::mt19937 random(c.seed);
    const QColor colours[] = {QColor(255, 0, 0), QColor(0, 0, 255), QColor(12, 200, 77),
                              QColor(0, 0, 0), QColor(255, 255, 255)};
    int differing = 0;
    int drawn = 0;
    const QRect visible =
        c.clip.isEmpty() ? QRect(QPoint(), c.size) : c.clip & QRect(QPoint(), c.size);
    for (int round = 0; round < 40 && differing == 0; ++round) {
        const QImage background = testing_pixels::RandomOpaque(c.size, c.format, random);
        QImage expectedImage = background.copy();
        QImage actualImage = background.copy();
        {
            QPainter expected(&expectedImage);
            QPainter actual(&actualImage);
            for (QPainter* p : {&expected, &actual}) {
                p->translate(c.offset);
                if (!c.clip.isEmpty()) {
                    p->setClipRect(QRectF(c.clip).translated(-c.offset));
                }
            }
            std::optional<RasterLines> target = RasterLines::For(actual);
            ASSERT_TRUE(target.has_value()) << "a plain raster target";
            // Several calls in a row, in different colours, as a series of many colours draws.
            for (int call = 0; call < 4; ++call) {
                const std::vector<QLine> lines = RandomLines(c.size, c.spread, random);
                const QColor& colour = colours[random() % std::size(colours)];
                expected.setPen(QPen(colour, 1, Qt::SolidLine, Qt::SquareCap));
                expected.drawLines(lines.data(), static_cast<int>(lines.size()));
                target->Draw(lines.data(), static_cast<int>(lines.size()), colour);
            }
        }
        const QImage& expected = expectedImage;
        const QImage& actual = actualImage;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                if (actual.pixel(x, y) != expected.pixel(x, y)) {
                    ADD_FAILURE_AT(__FILE__, __LINE__)
                        << "round " << round << ": pixel " << x << "," << y << " is " << std::hex
                        << actual.pixel(x, y) << ", Qt draws " << expected.pixel(x, y);
                    ++differing;
                    break;
                }
                drawn += expected.pixel(x, y) != background.pixel(x, y) ? 1 : 0;
            }
            if (differing > 0) {
                break;
            }
        }
    }
    EXPECT_GT(drawn, std::min(1000, visible.width() * visible.height() / 4))
        << "the lines did draw";
}

constexpr QImage::Format kArgb = QImage::Format_ARGB32_Premultiplied;
constexpr QImage::Format kRgb = QImage::Format_RGB32;

INSTANTIATE_TEST_SUITE_P(
    Cases, RasterLinesSame,
    ::testing::Values(
        LinesCase{"small_image", {37, 23}, kArgb, {}, {}, 60, 1},
        LinesCase{"plot_sized", {640, 400}, kArgb, {}, {}, 500, 2},
        LinesCase{"rgb32", {300, 200}, kRgb, {}, {}, 300, 3},
        LinesCase{"clipped", {300, 200}, kArgb, QRect(40, 30, 200, 120), {}, 300, 4},
        LinesCase{"clip_of_one_pixel", {50, 50}, kArgb, QRect(20, 20, 1, 1), {}, 40, 5},
        LinesCase{"clip_beyond_the_image", {80, 60}, kRgb, QRect(-10, 5, 200, 40), {}, 90, 6},
        LinesCase{"translated", {300, 200}, kArgb, QRect(10, 10, 250, 150), {7, -5}, 300, 7},
        LinesCase{"translated_between_pixels", {300, 200}, kArgb, {}, {0.5, -0.25}, 300, 12},
        LinesCase{"translated_by_halves", {120, 90}, kRgb, {}, {-1.5, 2.5}, 100, 13},
        LinesCase{"far_off_ends", {200, 150}, kArgb, {}, {}, 100000000, 8},
        LinesCase{"one_row", {200, 1}, kArgb, {}, {}, 50, 10},
        LinesCase{"one_column", {1, 200}, kArgb, {}, {}, 50, 11}),
    testing_named::CaseName());

// Where the stores of RasterLines could not give Qt's pixels, no target is offered; where they
// can, one is.
struct TargetCase {
    const char* name;
    QImage::Format format;
    std::function<void(QPainter&)> setUp;
    bool offered;
};

class RasterLinesTarget : public ::testing::TestWithParam<TargetCase> {};

TEST(RasterLinesColour, ATranslucentOneIsRefusedAndNothingDrawn) {
    QImage image(16, 16, kArgb);
    image.fill(Qt::white);
    const QImage before = image.copy();
    {
        QPainter painter(&image);
        std::optional<RasterLines> target = RasterLines::For(painter);
        ASSERT_TRUE(target.has_value());
        const QLine line(0, 8, 15, 8);
        EXPECT_THROW(target->Draw(&line, 1, QColor(255, 0, 0, 128)), std::invalid_argument);
    }
    EXPECT_EQ(image, before);
}

TEST(RasterLinesTarget, IsNotOfferedOnAPixmap) {
    // Its pixels are Qt's own to reach: the lines go through the painter.
    QPixmap pixmap(64, 48);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    EXPECT_FALSE(RasterLines::For(painter).has_value());
}

TEST_P(RasterLinesTarget, IsOfferedOnlyWherePixelsMatch) {
    const TargetCase& c = GetParam();
    QImage image(64, 48, c.format);
    image.fill(Qt::white);
    QPainter painter(&image);
    c.setUp(painter);
    EXPECT_EQ(RasterLines::For(painter).has_value(), c.offered);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RasterLinesTarget,
    ::testing::Values(
        TargetCase{"plain", kArgb, [](QPainter&) {}, true},
        TargetCase{"rgb32", kRgb, [](QPainter&) {}, true},
        TargetCase{"whole_translation", kArgb, [](QPainter& p) { p.translate(3, -2); }, true},
        TargetCase{"fractional_translation", kArgb, [](QPainter& p) { p.translate(0.5, 0.25); },
                   true},
        TargetCase{"clip_rectangle", kArgb, [](QPainter& p) { p.setClipRect(4, 4, 30, 20); }, true},
        TargetCase{"non_premultiplied", QImage::Format_ARGB32, [](QPainter&) {}, false},
        TargetCase{"rgb16", QImage::Format_RGB16, [](QPainter&) {}, false},
        TargetCase{"antialiased", kArgb,
                   [](QPainter& p) { p.setRenderHint(QPainter::Antialiasing); }, false},
        TargetCase{"composition_source", kArgb,
                   [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Xor); }, false},
        TargetCase{"half_opacity", kArgb, [](QPainter& p) { p.setOpacity(0.5); }, false},
        TargetCase{"scaled", kArgb, [](QPainter& p) { p.scale(2, 2); }, false},
        TargetCase{"rotated", kArgb, [](QPainter& p) { p.rotate(30); }, false},
        TargetCase{"clip_between_pixels", kArgb,
                   [](QPainter& p) { p.setClipRect(QRectF(4.5, 4, 30, 20)); }, false},
        TargetCase{
            "clip_of_two_rectangles", kArgb,
            [](QPainter& p) { p.setClipRegion(QRegion(0, 0, 10, 10) + QRegion(20, 20, 10, 10)); },
            false},
        TargetCase{"clip_path", kArgb,
                   [](QPainter& p) {
                       QPainterPath path;
                       path.addEllipse(QRectF(0, 0, 40, 30));
                       p.setClipPath(path);
                   },
                   false}),
    testing_named::CaseName());

} // namespace
