// The chart at any size: exports from 16x16 to 8192x8192 in every format give a picture of that
// size with no painter left unbalanced; a chart that was never shown is laid out for its own size;
// the legend is drawn whole or not at all; and what a part of the chart throws while drawing
// reaches the application's error display (or the caller of an export) once the painter is back
// in order, leaving the chart able to draw again.
#include "curves/curves.h"
#include "support/chartpanel.h"
#include "support/named.h"
#include "toolkit/chart/export/chartexport.h"
#include "toolkit/chart/plot/tlineseries.h"
#include "toolkit/chart/tchart.h"
#include "toolkit/forms/tapplication.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

using testing_named::PrintTo;

using toolkit::Application;
using toolkit::ChartExport;
using toolkit::TChart;

// Qt's warnings while an object of this class lives.
class Warnings {
public:
    Warnings() {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&Warnings::Record);
    }
    ~Warnings() { qInstallMessageHandler(m_previous); }
    Warnings(const Warnings&) = delete;
    Warnings& operator=(const Warnings&) = delete;
    QStringList Lines() const { return s_lines; }

private:
    static void Record(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg &&
            !text.startsWith(QLatin1String("QStandardPaths"))) {
            s_lines.append(text);
        }
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

class ChartSizes : public testing_fixtures::ChartPanel {
protected:
    void SetUp() override {
        Application.SetErrorDisplay(
            [this](const QString&, const QString& text) { errors.append(text); });
        TitleAsTheMainForm();
        InitRange();
        SampleCurves(*series1, *series2);
    }
    void TearDown() override {
        panel.reset();
        QCoreApplication::processEvents();
        Application.SetErrorDisplay({});
    }

    QStringList errors;
};

struct SizeCase {
    const char* name;
    QSize size;
    ChartExport::Format format;
};

// The size a file states: the image's, the SVG's width and height, the PDF page's media box.
QSize StatedSize(const QByteArray& data, ChartExport::Format format) {
    switch (format) {
    case ChartExport::Format::Png:
        return QImage::fromData(data, "PNG").size();
    case ChartExport::Format::Svg: {
        QXmlStreamReader xml(data);
        if (!xml.readNextStartElement()) {
            return {};
        }
        return {xml.attributes().value("width").toInt(), xml.attributes().value("height").toInt()};
    }
    case ChartExport::Format::Pdf: {
        static const QRegularExpression box(
            QStringLiteral(R"(/MediaBox \[0 0 ([\d.]+) ([\d.]+)\])"));
        const auto match = box.match(QString::fromLatin1(data));
        return match.hasMatch() ? QSize(qRound(match.captured(1).toDouble()),
                                        qRound(match.captured(2).toDouble()))
                                : QSize();
    }
    case ChartExport::Format::Csv:
        break; // not a picture
    }
    return {};
}

class ChartExportSizes : public ChartSizes, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(ChartExportSizes, GiveAPictureOfThatSizeAndLeaveNoPainterUnbalanced) {
    const Warnings warnings;
    ChartExport exporter(*chart);
    exporter.SetSize(GetParam().size);
    QByteArray data;
    ASSERT_NO_THROW(data = exporter.Encode(GetParam().format));
    EXPECT_EQ(StatedSize(data, GetParam().format), GetParam().size);
    QCoreApplication::processEvents(); // the replot that lays the chart out for itself again
    EXPECT_TRUE(warnings.Lines().isEmpty()) << warnings.Lines().join('\n').toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(chart->viewport(), chart->rect());
}

std::vector<SizeCase> SizeCases() {
    const std::pair<const char*, QSize> sizes[] = {
        {"16x16", {16, 16}},     {"50x50", {50, 50}},     {"66x385", {66, 385}},
        {"92x385", {92, 385}},   {"90x16", {90, 16}},     {"16x8192", {16, 8192}},
        {"8192x16", {8192, 16}}, {"100x100", {100, 100}}, {"120x90", {120, 90}},
        {"300x200", {300, 200}}, {"689x385", {689, 385}}, {"2000x1200", {2000, 1200}},
    };
    const std::pair<const char*, ChartExport::Format> formats[] = {
        {"png", ChartExport::Format::Png},
        {"svg", ChartExport::Format::Svg},
        {"pdf", ChartExport::Format::Pdf},
    };
    static std::vector<std::string> names;
    names.reserve(64);
    std::vector<SizeCase> cases;
    for (const auto& [size, extent] : sizes) {
        for (const auto& [format, kind] : formats) {
            names.push_back(std::string(size) + "_" + format);
            cases.push_back({names.back().c_str(), extent, kind});
        }
    }
    // The largest, where an image would take a quarter of a gigabyte: the vector formats.
    cases.push_back({"8192x8192_svg", {8192, 8192}, ChartExport::Format::Svg});
    cases.push_back({"8192x8192_pdf", {8192, 8192}, ChartExport::Format::Pdf});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Sizes, ChartExportSizes, ::testing::ValuesIn(SizeCases()),
                         testing_named::CaseName());

// Window sizes: the plot area's room, the legend, and what is drawn in the plot area.
struct WindowCase {
    const char* name;
    QSize size;
    bool plotArea; // has the chart room for a plot area
    bool legend;   // and beside it for the legend
};

class ChartWindowSizes : public ChartSizes, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(ChartWindowSizes, DrawWhatFitsAndTheLegendWholeOrNotAtAll) {
    const Warnings warnings;
    chart->resize(GetParam().size);
    panel->show();
    QCoreApplication::processEvents();
    const QImage image = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(image.size(), GetParam().size);
    const QRect plot = chart->PlotArea();
    EXPECT_EQ(!plot.isEmpty(), GetParam().plotArea) << plot.width() << "x" << plot.height();
    const bool legend = chart->legend->visible() && chart->legend->layout() != nullptr &&
                        chart->legend->realVisibility();
    EXPECT_EQ(legend, GetParam().legend);
    if (legend) {
        EXPECT_TRUE(chart->rect().contains(chart->legend->outerRect())) << "the legend is whole";
    }
    // The function's red only inside the plot area and on the legend's sample (the title is
    // blue, as the derivative).
    int stray = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool curve = image.pixel(x, y) == qRgb(255, 0, 0);
            const bool allowed =
                plot.contains(x, y) || (legend && chart->legend->outerRect().contains(x, y));
            stray += curve && !allowed ? 1 : 0;
        }
    }
    EXPECT_EQ(stray, 0);
    EXPECT_TRUE(warnings.Lines().isEmpty()) << warnings.Lines().join('\n').toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sizes, ChartWindowSizes,
                         ::testing::Values(WindowCase{"w16x16", {16, 16}, false, false},
                                           WindowCase{"w50x50", {50, 50}, true, false},
                                           WindowCase{"w66x385", {66, 385}, true, false},
                                           WindowCase{"w120x90", {120, 90}, true, false},
                                           WindowCase{"w300x200", {300, 200}, true, true},
                                           WindowCase{"w689x385", {689, 385}, true, true}),
                         testing_named::CaseName());

TEST_F(ChartSizes, AChartNeverShownIsLaidOutForItsOwnSize) {
    chart->replot();
    EXPECT_EQ(chart->viewport(), QRect(0, 0, 689, 385));
    EXPECT_GT(chart->PlotArea().width(), 400);
}

// A part of the chart whose drawing throws, as the chart's own parts hand it on.
class Thrower : public QCPLayerable {
public:
    explicit Thrower(TChart& chart)
        : QCPLayerable(&chart, QStringLiteral("main"))
        , m_chart(chart) {}

protected:
    void applyDefaultAntialiasingHint(QCPPainter*) const override {}
    void draw(QCPPainter* painter) override {
        m_chart.DrawGuarded([&] {
            painter->drawLine(QLineF(0, 0, 10, 10));
            throw std::runtime_error("the drawing failed");
        });
    }

private:
    TChart& m_chart;
};

TEST_F(ChartSizes, AnExportWhoseDrawingThrowsFailsWithThatErrorAndEndsItsPainter) {
    auto* thrower = new Thrower(*chart);
    for (const ChartExport::Format format :
         {ChartExport::Format::Png, ChartExport::Format::Svg, ChartExport::Format::Pdf}) {
        const Warnings warnings;
        ChartExport exporter(*chart);
        exporter.SetSize(QSize(300, 200));
        try {
            exporter.Encode(format);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "the drawing failed");
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(warnings.Lines().filter(QStringLiteral("QPainter")).isEmpty())
            << warnings.Lines().join('\n').toStdString();
    }
    errors.clear(); // the replots between the exports reported it too
    delete thrower;
    // The chart draws again, at its own size.
    const QByteArray png = ChartExport(*chart).Encode(ChartExport::Format::Png);
    EXPECT_EQ(QImage::fromData(png, "PNG").size(), QSize(689, 385));
    QCoreApplication::processEvents();
    EXPECT_EQ(chart->viewport(), chart->rect());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(ChartSizes, ADrawingThatThrowsInTheWindowIsShownOnceAndTheChartDrawsOn) {
    panel->show();
    QCoreApplication::processEvents();
    const Warnings warnings;
    auto* thrower = new Thrower(*chart);
    chart->replot();
    QCoreApplication::processEvents();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.at(0).contains(QStringLiteral("the drawing failed")))
        << errors.at(0).toStdString();
    delete thrower;
    int replots = 0;
    QObject::connect(chart, &QCustomPlot::afterReplot, [&replots] { ++replots; });
    chart->replot();
    EXPECT_EQ(replots, 1) << "QCustomPlot still replots";
    QCoreApplication::processEvents();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(warnings.Lines().filter(QStringLiteral("QPainter")).isEmpty())
        << warnings.Lines().join('\n').toStdString();
}

} // namespace

// The application object's own Qt application, which reports what event handlers throw.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    Application.Initialize(argc, argv);
    const int result = RUN_ALL_TESTS();
    Application.Run(); // no main form: only shuts the Qt application down
    return result;
}
