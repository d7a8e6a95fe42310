// Exports on a system whose only fonts are DejaVu (Debian's usual fallback, without Liberation
// Sans): this program starts Qt with a fontconfig that names the DejaVu folder alone, and the
// chart, never shown, exports in every format and at every size as it does with its own face.
#include "curves/curves.h"
#include "support/chartpanel.h"
#include "support/fontconfig.h"
#include "support/named.h"
#include "support/pixels.h"
#include "toolkit/chart/export/chartexport.h"
#include "toolkit/chart/plot/tlineseries.h"
#include "toolkit/chart/tchart.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

using testing_named::PrintTo;

using toolkit::ChartExport;

const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu";

class DejaVuOnly : public testing_fixtures::ChartPanel {
protected:
    void SetUp() override {
        if (!QDir(QString::fromLatin1(kDejaVu)).exists()) {
            GTEST_SKIP() << kDejaVu << " is not installed";
        }
        TitleAsTheMainForm();
        InitRange();
        SampleCurves(*series1, *series2);
    }
};

TEST_F(DejaVuOnly, TheFixtureOffersDejaVuAndNoLiberation) {
    const QStringList families = QFontDatabase::families();
    EXPECT_TRUE(families.contains(QStringLiteral("DejaVu Sans")))
        << families.join(", ").toStdString();
    EXPECT_TRUE(families.filter(QStringLiteral("Liberation")).isEmpty())
        << families.join(", ").toStdString();
    EXPECT_TRUE(QFontInfo(chart->xAxis->tickLabelFont()).family().startsWith("DejaVu"))
        << QFontInfo(chart->xAxis->tickLabelFont()).family().toStdString();
}

struct ExportCase {
    const char* name;
    ChartExport::Format format;
    QSize size;
};

class DejaVuExport : public DejaVuOnly, public ::testing::WithParamInterface<ExportCase> {};

TEST_P(DejaVuExport, WorksAndDrawsTheCurves) {
    ChartExport exporter(*chart);
    exporter.SetSize(GetParam().size);
    QByteArray data;
    ASSERT_NO_THROW(data = exporter.Encode(GetParam().format));
    // The chart was laid out for its own size before any drawing, and is again after this one.
    QCoreApplication::processEvents();
    EXPECT_EQ(chart->viewport(), chart->rect());
    EXPECT_GT(chart->PlotArea().width(), 400);
    switch (GetParam().format) {
    case ChartExport::Format::Png: {
        const QImage image = QImage::fromData(data, "PNG");
        ASSERT_EQ(image.size(), GetParam().size);
        if (GetParam().size.width() >= 300) {
            EXPECT_GT(testing_pixels::CountColour(image, image.rect(), qRgb(255, 0, 0)), 400);
            EXPECT_GT(testing_pixels::CountColour(image, image.rect(), qRgb(0, 0, 255)), 400);
        }
        break;
    }
    case ChartExport::Format::Svg:
        EXPECT_TRUE(data.contains(QStringLiteral("и ее производной").toUtf8())) << "the title";
        EXPECT_TRUE(data.contains("#ff0000"));
        EXPECT_TRUE(data.contains("#0000ff"));
        break;
    case ChartExport::Format::Pdf:
        EXPECT_TRUE(data.startsWith("%PDF"));
        EXPECT_TRUE(data.contains("DejaVu")) << "the face embedded";
        break;
    case ChartExport::Format::Csv:
        ADD_FAILURE() << "not a picture";
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DejaVuExport,
    ::testing::Values(ExportCase{"png", ChartExport::Format::Png, {689, 385}},
                      ExportCase{"svg", ChartExport::Format::Svg, {689, 385}},
                      ExportCase{"pdf", ChartExport::Format::Pdf, {689, 385}},
                      ExportCase{"png_50x50", ChartExport::Format::Png, {50, 50}},
                      ExportCase{"svg_50x50", ChartExport::Format::Svg, {50, 50}},
                      ExportCase{"pdf_50x50", ChartExport::Format::Pdf, {50, 50}},
                      ExportCase{"png_16x8192", ChartExport::Format::Png, {16, 8192}},
                      ExportCase{"png_1200x700", ChartExport::Format::Png, {1200, 700}}),
    testing_named::CaseName());

} // namespace

// Qt reads the fontconfig set-up once, when it starts: the fixture's goes in first.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        return 1;
    }
    if (!testing_fontconfig::UseOnlyFontsIn(dir.path(), QString::fromLatin1(kDejaVu))) {
        return 1;
    }
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
