// Text drawn from a picture of its last drawing: every drawing, first or again, on any pixels,
// is exactly what QPainter::drawText() draws there; and the chart's title and legend, drawn again
// in full replots, are what a first drawing of them draws.
#include "curves/curves.h"
#include "support/chartpanel.h"
#include "support/named.h"
#include "support/pixels.h"
#include "toolkit/chart/render/textpicture.h"
#include "toolkit/chart/tchart.h"
#include "toolkit/chart/tlineseries.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPicture>

#include <gtest/gtest.h>

#include <functional>

namespace {

using testing_named::PrintTo;

using toolkit::TextPicture;

constexpr QSize kSize(240, 90);

// An image of `ratio` with a pattern under the text, so that the text's antialiased edges blend
// with pixels of every shade; `shift` moves the pattern.
QImage Under(double ratio, int shift = 0) {
    QImage image(kSize * ratio, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int v = (x * 7 + y * 13 + shift) % 256;
            image.setPixel(
                x, y,
                qPremultiply(qRgba(v, 255 - v, (v * 3) % 256, (x + shift) % 5 == 0 ? 0 : 255)));
        }
    }
    image.setDevicePixelRatio(ratio);
    return image;
}

struct TextCase {
    const char* name;
    double ratio;
    QString text;
    QRect rect;
    int flags;
    bool italic;
    std::optional<QRect> clip; // the painter's clip, if any
};

// How a painter is set up for each drawing: font, pen and clip.
void Prepare(QPainter& painter, const TextCase& c, QColor colour = Qt::black, int size = 11) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(size);
    font.setItalic(c.italic);
    painter.setFont(font);
    painter.setPen(QPen(colour));
    if (c.clip) {
        painter.setClipRect(*c.clip);
    }
}

// What QPainter draws on `image`, and the bounding rectangle it gives.
std::pair<QImage, QRect> Direct(QImage image, const TextCase& c, QColor colour = Qt::black,
                                int size = 11, QRect rect = {}) {
    QRect bounding;
    QPainter painter(&image);
    Prepare(painter, c, colour, size);
    painter.drawText(rect.isNull() ? c.rect : rect, c.flags, c.text, &bounding);
    painter.end();
    return {image, bounding};
}

std::pair<QImage, QRect> Pictured(TextPicture& picture, QImage image, const TextCase& c,
                                  QColor colour = Qt::black, int size = 11, QRect rect = {}) {
    QRect bounding;
    QPainter painter(&image);
    Prepare(painter, c, colour, size);
    picture.Draw(painter, rect.isNull() ? c.rect : rect, c.flags, c.text, &bounding);
    painter.end();
    return {image, bounding};
}

class TextPictures : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextPictures, EachDrawingIsWhatDrawTextDraws) {
    const TextCase& c = GetParam();
    TextPicture picture;
    const auto expected = Direct(Under(c.ratio), c);
    ASSERT_GT(testing_pixels::DifferentPixels(expected.first, Under(c.ratio)), 0)
        << "the text drew nothing: a vacuous case";
    for (int drawing = 1; drawing <= 3; ++drawing) {
        const auto [image, bounding] = Pictured(picture, Under(c.ratio), c);
        EXPECT_EQ(testing_pixels::DifferentPixels(image, expected.first), 0)
            << "drawing " << drawing;
        EXPECT_EQ(bounding, expected.second) << "drawing " << drawing;
    }
}

TEST_P(TextPictures, OtherPixelsUnderTheTextAreDrawnOnAsDrawTextDraws) {
    const TextCase& c = GetParam();
    TextPicture picture;
    Pictured(picture, Under(c.ratio), c);
    Pictured(picture, Under(c.ratio), c);
    const QImage other = Under(c.ratio, 3);
    EXPECT_EQ(
        testing_pixels::DifferentPixels(Pictured(picture, other, c).first, Direct(other, c).first),
        0);
    // And back on the first pixels.
    EXPECT_EQ(testing_pixels::DifferentPixels(Pictured(picture, Under(c.ratio), c).first,
                                              Direct(Under(c.ratio), c).first),
              0);
}

// Each thing the drawing depends on, changed after a drawing, gives the drawing of the change.
TEST_P(TextPictures, AChangedPenFontOrPlaceIsDrawnAnew) {
    const TextCase& c = GetParam();
    TextPicture picture;
    Pictured(picture, Under(c.ratio), c);
    Pictured(picture, Under(c.ratio), c);
    const QImage under = Under(c.ratio);
    EXPECT_EQ(testing_pixels::DifferentPixels(Pictured(picture, under, c, Qt::red).first,
                                              Direct(under, c, Qt::red).first),
              0)
        << "pen";
    EXPECT_EQ(testing_pixels::DifferentPixels(Pictured(picture, under, c, Qt::red, 14).first,
                                              Direct(under, c, Qt::red, 14).first),
              0)
        << "font";
    const QRect moved = c.rect.translated(5, 7);
    EXPECT_EQ(testing_pixels::DifferentPixels(Pictured(picture, under, c, Qt::red, 14, moved).first,
                                              Direct(under, c, Qt::red, 14, moved).first),
              0)
        << "place";
    TextCase other = c;
    other.text = c.text + QStringLiteral("1");
    EXPECT_EQ(testing_pixels::DifferentPixels(Pictured(picture, under, other).first,
                                              Direct(under, other).first),
              0)
        << "text";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextPictures,
    ::testing::Values(
        TextCase{"centred", 1.0, QStringLiteral("и ее производной"), QRect(10, 20, 220, 14),
                 Qt::AlignCenter, false, std::nullopt},
        TextCase{"left_no_clip", 1.0, QStringLiteral("y=2*cos(2x)*exp(sin(2x)"),
                 QRect(12, 40, 150, 15), Qt::TextDontClip, false, std::nullopt},
        TextCase{"italic", 1.0, QStringLiteral("fff jjj ƒ"), QRect(30, 30, 60, 15),
                 Qt::TextDontClip, true, std::nullopt},
        // Text far wider than its rectangle: it draws outside the area the picture keeps, so it
        // is drawn anew each time.
        TextCase{"overflowing", 1.0, QStringLiteral("a line much longer than its box"),
                 QRect(100, 40, 20, 12), Qt::TextDontClip | Qt::AlignCenter, false, std::nullopt},
        TextCase{"scaled_1_5", 1.5, QStringLiteral("Графики функции y=e^sin(2x)"),
                 QRect(7, 21, 215, 14), Qt::AlignCenter, false, std::nullopt},
        TextCase{"scaled_2", 2.0, QStringLiteral("y=e^sin(2x)"), QRect(11, 33, 100, 15),
                 Qt::TextDontClip, false, std::nullopt},
        TextCase{"clipped", 1.0, QStringLiteral("clipped text"), QRect(20, 20, 150, 20),
                 Qt::AlignLeft, false, QRect(40, 22, 50, 10)}),
    testing_named::CaseName());

// A painter on no image (a picture recorded for replay) draws the text as QPainter does.
TEST(TextPictureDevices, APainterOnAnotherDeviceDrawsAsQPainterDoes) {
    const TextCase c{"recorded",
                     1.0,
                     QStringLiteral("y=e^sin(2x)"),
                     QRect(10, 20, 120, 15),
                     Qt::TextDontClip,
                     false,
                     std::nullopt};
    const auto replayed = [&c](const std::function<void(QPainter&)>& draw) {
        QPicture recording;
        {
            QPainter painter(&recording);
            Prepare(painter, c);
            draw(painter);
        }
        QImage image = Under(1.0);
        QPainter painter(&image);
        recording.play(&painter);
        painter.end();
        return image;
    };
    TextPicture picture;
    const QImage expected = replayed([&c](QPainter& p) { p.drawText(c.rect, c.flags, c.text); });
    for (int drawing = 1; drawing <= 2; ++drawing) {
        EXPECT_EQ(
            testing_pixels::DifferentPixels(
                replayed([&](QPainter& p) { picture.Draw(p, c.rect, c.flags, c.text); }), expected),
            0);
    }
}

// The chart's title and legend, drawn again from their pictures in the full replot that the
// first points bring, are what a chart drawing them for the first time draws.
class ChartText : public testing_fixtures::ChartPanel {};

TEST_F(ChartText, TitleAndLegendDrawnAgainAreWhatAFirstDrawingDraws) {
    InitRange();
    TitleAsTheMainForm();
    Render();
    for (int i = 0; i < 50; ++i) {
        const double x = -3 + i * 0.12;
        series1->AddPoint(x, x * x, "", toolkit::clTeeColor);
        series2->AddPoint(x, -x, "", toolkit::clTeeColor);
    }
    const QImage again = Render();
    // Title lines made anew and legend rows whose texts changed and came back draw afresh.
    const QStringList title = chart->Title()->Text()->Strings();
    chart->Title()->Text()->Clear();
    Render();
    chart->Title()->Text()->SetStrings(title);
    series1->SetTitle(QStringLiteral("other"));
    series2->SetTitle(QStringLiteral("other too"));
    Render();
    TitleSeriesAsTheMainForm();
    const QImage first = Render();
    EXPECT_EQ(testing_pixels::DifferentPixels(again, first), 0);
}

} // namespace
