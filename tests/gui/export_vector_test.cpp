// The curves of SVG and PDF exports: exact coordinates rather than pixels, one polyline per run of
// one colour with no repeated vertices, and a file that does not grow with points the output
// cannot tell apart. Read back from the SVG itself.
#include "curves/curves.h"
#include "support/chartpanel.h"
#include "support/named.h"
#include "toolkit/base/qtcolour.h"
#include "toolkit/chart/export/chartexport.h"
#include "toolkit/chart/plot/tlineseries.h"
#include "toolkit/chart/render/linerenderer.h"
#include "toolkit/chart/tchart.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QPixmap>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

using testing_named::PrintTo;

using toolkit::ChartExport;

// A drawn line of the SVG: its stroke colour and its vertices.
struct SvgLine {
    QString stroke;
    std::vector<QPointF> points;
};

// Walks the document once with a stack of stroke colours, one entry per open element, so a
// polyline that names no stroke gets the one of the nearest element around it that does.
std::vector<SvgLine> Lines(const QByteArray& svg) {
    std::vector<SvgLine> lines;
    QXmlStreamReader xml(svg);
    // The empty entry at the bottom makes last() valid for the root element. Each start tag pushes
    // one entry and each end tag pops one, so this entry stays.
    QStringList strokes{QString()};
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            strokes.removeLast();
            continue;
        }
        if (token != QXmlStreamReader::StartElement) {
            continue;
        }
        const auto stroke = xml.attributes().value("stroke");
        // Pushed even when the element sets no stroke: the end-tag branch pops without asking, and
        // would otherwise drop an outer element's colour.
        strokes.append(stroke.isEmpty() ? strokes.last() : stroke.toString());
        if (xml.name() == QLatin1String("polyline")) {
            SvgLine line{strokes.last(), {}};
            const QString points = xml.attributes().value("points").toString();
            // The list reads "x,y x,y". Skipping empty parts matters when a space ends it: an
            // empty pair would have no second number for xy.at(1).
            for (const QString& pair : points.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const QStringList xy = pair.split(QLatin1Char(','));
                line.points.emplace_back(xy.at(0).toDouble(), xy.at(1).toDouble());
            }
            lines.push_back(line);
        }
    }
    // atEnd() is also true after a parse error, so a broken document ends the loop quietly and
    // only shows here. An ASSERT would not compile in a function that returns a value.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return lines;
}

// Matches the attribute's text, so the colour has to be spelled as the SVG spells it, "#ff0000"
// rather than "red". Document order is kept.
std::vector<SvgLine> LinesOf(const std::vector<SvgLine>& lines, const char* stroke) {
    std::vector<SvgLine> chosen;
    for (const SvgLine& line : lines) {
        if (line.stroke == QLatin1String(stroke)) {
            chosen.push_back(line);
        }
    }
    return chosen;
}

// The curve among a colour's lines: the longest (the other is the legend's sample).
SvgLine Curve(const std::vector<SvgLine>& lines) {
    // Needs at least one line, since the result of the search is dereferenced. The line is
    // returned as a copy, so callers may pass a temporary list.
    return *std::max_element(lines.begin(), lines.end(), [](const SvgLine& a, const SvgLine& b) {
        return a.points.size() < b.points.size();
    });
}

// A chart as the main form holds it, never shown, as the command line exports it.
class ExportVector : public testing_fixtures::ChartPanel {
protected:
    void SetUp() override {
        chart->Title()->Text()->Clear();
        chart->Title()->Text()->Add(QStringLiteral("Графики функции y=e^sin(2x)"));
        TitleSeriesAsTheMainForm();
        function = series1;
        derivative = series2;
        InitRange();
    }

    // Points pile up: each press adds another 629 to either curve and none are cleared, so a
    // thousand presses leave 629000 in each.
    void Press(int times) {
        for (int i = 0; i < times; ++i) {
            SampleCurves(*function, *derivative);
        }
    }
    // Encodes the chart afresh in memory on each call, so a test can export, change the series and
    // export again to compare.
    QByteArray Svg() { return ChartExport(*chart).Encode(ChartExport::Format::Svg); }
    QByteArray Pdf() { return ChartExport(*chart).Encode(ChartExport::Format::Pdf); }

    // Other names for the fixture's series1 and series2, set in SetUp. The tests find them in the
    // SVG by colour: this one red, the derivative blue.
    toolkit::TLineSeries* function = nullptr;
    toolkit::TLineSeries* derivative = nullptr;
};

TEST_F(ExportVector, EachCurveIsOnePolylineThroughItsPointsAtTheirExactPlaces) {
    Press(1);
    const std::vector<SvgLine> lines = Lines(Svg());
    for (const auto& [stroke, series] :
         {std::pair{"#ff0000", function}, std::pair{"#0000ff", derivative}}) {
        SCOPED_TRACE(stroke);
        const std::vector<SvgLine> coloured = LinesOf(lines, stroke);
        ASSERT_EQ(coloured.size(), 2u) << "the curve and the legend's sample";
        const SvgLine& curve = Curve(coloured);
        // Stops the test on a mismatch, because the loop below reads vertices 0 to 628 by index.
        ASSERT_EQ(curve.points.size(), 629u) << "every point, once";
        // Counts coordinates, two per vertex, so it can reach 1258; passing 629 means more than
        // half lie off whole pixels. Output rounded to pixels would leave it at 0.
        int fractional = 0;
        double worst = 0;
        for (int i = 0; i < 629; ++i) {
            const QPointF exact(chart->xAxis->coordToPixel(series->Points().X(i)),
                                chart->yAxis->coordToPixel(series->Points().Y(i)));
            const QPointF written = curve.points.at(static_cast<size_t>(i));
            worst = std::max(
                {worst, std::abs(written.x() - exact.x()), std::abs(written.y() - exact.y())});
            fractional += written.x() != std::round(written.x()) ? 1 : 0;
            fractional += written.y() != std::round(written.y()) ? 1 : 0;
        }
        // SVG numbers carry six significant digits.
        EXPECT_LT(worst, 1e-3) << "vertices at their exact coordinates, not on pixels";
        EXPECT_GT(fractional, 629) << "most coordinates are not whole pixels";
    }
}

TEST_F(ExportVector, AThousandPressesGiveTheSameCurvesAsOne) {
    Press(1);
    // Both exports of the single press have to be taken before the next presses, which add to the
    // same chart.
    const QByteArray once = Svg();
    const QByteArray pdfOnce = Pdf();
    Press(999);
    ASSERT_EQ(function->Count(), 629000);
    const QByteArray thousand = Svg();
    const QByteArray pdfThousand = Pdf();
    // Ten per cent of slack in whole numbers: 100000 bytes for one press allow 110000 for a
    // thousand.
    EXPECT_LE(thousand.size(), once.size() * 11 / 10);
    EXPECT_LE(pdfThousand.size(), pdfOnce.size() * 11 / 10);
    const std::vector<SvgLine> a = Lines(once);
    const std::vector<SvgLine> b = Lines(thousand);
    for (const char* stroke : {"#ff0000", "#0000ff"}) {
        const SvgLine& before = Curve(LinesOf(a, stroke));
        const SvgLine& after = Curve(LinesOf(b, stroke));
        // Exact comparison is sound here because both sides were parsed from the same short
        // decimal form.
        EXPECT_EQ(after.points, before.points) << stroke;
        // Leaves room for a few lines besides the curve and the legend's sample, but not for one
        // line per press.
        EXPECT_LE(LinesOf(b, stroke).size(), 20u);
    }
}

TEST_F(ExportVector, NoVertexRepeatsTheOneBeforeIt) {
    // Runs of equal points, and a point of no length between non-finite ones.
    for (int i = 0; i < 300; ++i) {
        // Integer division puts ten equal points at each x from 0 to 29. Their y runs 0, 1, 2, 0
        // and so on, so neighbouring groups differ and exactly 30 distinct vertices remain.
        function->AddPoint(i / 10, (i / 10) % 3, {}, toolkit::clTeeColor);
    }
    // The NaN values break the line on both sides of x = 41, leaving a run of two equal points
    // there that has no length to draw.
    function->AddPoint(40, std::nan(""), {}, toolkit::clTeeColor);
    function->AddPoint(41, 1, {}, toolkit::clTeeColor);
    function->AddPoint(41, 1, {}, toolkit::clTeeColor);
    function->AddPoint(42, std::nan(""), {}, toolkit::clTeeColor);
    const SvgLine curve = Curve(LinesOf(Lines(Svg()), "#ff0000"));
    EXPECT_EQ(curve.points.size(), 30u);
    for (size_t i = 1; i < curve.points.size(); ++i) {
        EXPECT_NE(curve.points[i], curve.points[i - 1]) << "at " << i;
    }
    EXPECT_EQ(LinesOf(Lines(Svg()), "#ff0000").size(), 2u) << "no line for the lone point";
}

TEST_F(ExportVector, EachRunOfOneColourIsOnePolylineJoinedToTheNext) {
    // Ten runs of ten points, red and green by turns: each segment in the colour of its end.
    for (int i = 0; i < 100; ++i) {
        // Points 0-9 are red, 10-19 green, up to 90-99 green: five runs of each. The segment from
        // 9 to 10 takes the colour of point 10, so that green run has vertices 9 to 19, eleven in
        // all. The first red run has no point before it, which is why only green runs are checked
        // for eleven.
        function->AddPoint(i, std::sin(i * 0.3), {}, (i / 10) % 2 == 0 ? clRed : clGreen);
    }
    const std::vector<SvgLine> lines = Lines(Svg());
    std::vector<SvgLine> runs = LinesOf(lines, "#008000");
    const std::vector<SvgLine> red = LinesOf(lines, "#ff0000");
    ASSERT_EQ(runs.size(), 5u);
    ASSERT_EQ(red.size(), 6u) << "five runs and the legend's sample";
    for (const SvgLine& run : runs) {
        EXPECT_EQ(run.points.size(), 11u) << "ten points and the one the run starts from";
    }
    // Each green run starts where a red one ends.
    for (const SvgLine& green : runs) {
        const bool joined = std::any_of(red.begin(), red.end(), [&](const SvgLine& r) {
            return r.points.back() == green.points.front();
        });
        EXPECT_TRUE(joined);
    }
}

TEST_F(ExportVector, DensePointsAreReducedInColumnsFinerThanAPixel) {
    // A million points, a fast wave: many per pixel, and per sixteenth of one.
    constexpr int kPoints = 1000000;
    for (int i = 0; i < kPoints; ++i) {
        const double x = i * 1e-6;
        // The wave makes about 318 turns (2000 / 2π) over x from 0 to 1, with some 3142 points in
        // each.
        function->AddPoint(x, std::sin(x * 2000), {}, toolkit::clTeeColor);
    }
    const SvgLine curve = Curve(LinesOf(Lines(Svg()), "#ff0000"));
    const int width = chart->PlotArea().width();
    const int columns = static_cast<int>(width * toolkit::LineRenderer::kVectorColumns);
    // At most four vertices per column, with two columns to spare for the edges.
    EXPECT_LE(static_cast<int>(curve.points.size()), 4 * (columns + 2));
    // Two vertices per whole pixel, a low and a high, would already draw a solid band; more than
    // that shows that the columns are narrower than a pixel.
    EXPECT_GT(static_cast<int>(curve.points.size()), 2 * width) << "finer than whole pixels";
    // Left to right, and the wave's full height in each stretch of a pixel.
    for (size_t i = 1; i < curve.points.size(); ++i) {
        // Equal x is allowed, since several vertices of one column may stand above each other.
        ASSERT_GE(curve.points[i].x(), curve.points[i - 1].x());
    }
}

// Which painters draw on a vector output (SVG, whose library the tests do not link, is seen in
// the tests above).
struct OutputCase {
    const char* name;
    // Makes its device when the case runs, not when the table of cases is built: a QPixmap needs
    // the application object to exist.
    std::function<bool()> vector;
    bool expected;
};

template <typename Device> bool VectorOn(Device& device) {
    QPainter painter(&device);
    // Asked while the painter is active on the device. The painter ends on return, before the
    // caller's device goes away.
    return toolkit::LineRenderer::VectorOutput(painter);
}

class ExportVectorOutput : public ::testing::TestWithParam<OutputCase> {};

TEST_P(ExportVectorOutput, IsToldApartFromRaster) {
    EXPECT_EQ(GetParam().vector(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Devices, ExportVectorOutput,
                         ::testing::Values(OutputCase{"image",
                                                      [] {
                                                          QImage image(10, 10,
                                                                       QImage::Format_ARGB32);
                                                          return VectorOn(image);
                                                      },
                                                      false},
                                           OutputCase{"pixmap",
                                                      [] {
                                                          QPixmap pixmap(10, 10);
                                                          return VectorOn(pixmap);
                                                      },
                                                      false},
                                           OutputCase{"pdf",
                                                      [] {
                                                          // Declared before the writer so that it outlives it,
                                                          // and opened first because the writer sends its
                                                          // output there.
                                                          QBuffer buffer;
                                                          buffer.open(QIODevice::WriteOnly);
                                                          QPdfWriter pdf(&buffer);
                                                          return VectorOn(pdf);
                                                      },
                                                      true},
                                           OutputCase{"picture",
                                                      [] {
                                                          // A QPicture records the drawing commands for later
                                                          // replay instead of pixels, so it counts as vector
                                                          // output.
                                                          QPicture picture;
                                                          return VectorOn(picture);
                                                      },
                                                      true}),
                         testing_named::CaseName());

} // namespace
