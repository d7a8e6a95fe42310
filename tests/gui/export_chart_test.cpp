// Exporting a chart: PNG, SVG and PDF files of the requested size, drawn as the window draws the
// chart, written atomically, and failures that leave nothing behind and say why.
#include "curves/curves.h"
#include "support/chartpanel.h"
#include "support/named.h"
#include "support/pixels.h"
#include "toolkit/base/qtcolour.h"
#include "toolkit/chart/export/chartexport.h"
#include "toolkit/chart/plot/tlineseries.h"
#include "toolkit/chart/tchart.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <optional>

namespace {

using testing_named::PrintTo;

using testing_pixels::DifferentPixels;

using toolkit::ChartExport;
using toolkit::TChart;
using toolkit::TLineSeries;

// The fixture makes this the only title line, and the SVG test looks for it as one unbroken
// string.
const QString kTitleLine = QStringLiteral("Графики функции y=e^sin(2x)");
// Red marks the function's curve and blue the derivative's. The SVG test spells the same two
// colours as #ff0000 and #0000ff, so a change of colour has to be made in both places.
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);

int CountColour(const QImage& image, QRgb colour) {
    return testing_pixels::CountColour(image, image.rect(), colour);
}

// A file that cannot be opened reads as empty, so callers compare with contents that are not
// empty, or check the folder with Entries() as well.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file and folder below `root`, relative to it.
QStringList Entries(const QString& root) {
    QStringList entries;
    // Hidden and system entries are listed too, so that a temporary file left under a dotted name
    // would show up.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        entries.append(QDir(root).relativeFilePath(it.next()));
    }
    // QDirIterator promises no order, and the lists are compared whole, before against after a
    // save.
    entries.sort();
    return entries;
}

// A chart as the main form holds it after one press, on a button-face panel, never shown: the
// way the command line exports it.
class ChartExportTest : public testing_fixtures::ChartPanel {
protected:
    // The PNG test reads the pixel at (0, 0) and expects the button-face colour chosen here.
    ChartExportTest()
        : ChartPanel(Background::ButtonFace) {}

    void SetUp() override {
        // A fatal failure in SetUp() also keeps the test body from running, so no test saves to a
        // path without a folder.
        ASSERT_TRUE(m_dir.isValid());
        // The title may already hold lines; clearing it first leaves kTitleLine alone.
        chart->Title()->Text()->Clear();
        chart->Title()->Text()->Add(kTitleLine);
        TitleSeriesAsTheMainForm();
        InitRange();
        SampleCurves(*series1, *series2);
    }

    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // GoogleTest builds a new fixture for each test, so every test starts with its own empty
    // folder, which goes with its contents when the fixture is destroyed. That is why tests can
    // compare Entries() with a full list of names.
    QTemporaryDir m_dir;
};

// An empty `format` means that the path names no picture format.
struct FormatCase {
    const char* name;
    const char* path;
    std::optional<ChartExport::Format> format;
};

class ExportFormatOf : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ExportFormatOf, FollowsTheExtensionInAnyCase) {
    EXPECT_EQ(ChartExport::FormatOf(QString::fromUtf8(GetParam().path)), GetParam().format);
}

// No file is created for these paths, so the text alone has to decide. In out.png/chart the dot
// belongs to the folder and must not count; chartpng ends in the right letters but has no dot.
INSTANTIATE_TEST_SUITE_P(
    Paths, ExportFormatOf,
    ::testing::Values(FormatCase{"png", "chart.png", ChartExport::Format::Png},
                      FormatCase{"upper_png", "/tmp/CHART.PNG", ChartExport::Format::Png},
                      FormatCase{"mixed_svg", "out/chart.SvG", ChartExport::Format::Svg},
                      FormatCase{"pdf", "chart.pdf", ChartExport::Format::Pdf},
                      FormatCase{"last_dot_counts", "chart.pdf.png", ChartExport::Format::Png},
                      FormatCase{"csv", "chart.csv", std::nullopt},
                      FormatCase{"bmp", "chart.bmp", std::nullopt},
                      FormatCase{"no_extension", "chart", std::nullopt},
                      FormatCase{"extension_of_folder", "out.png/chart", std::nullopt},
                      FormatCase{"png_without_dot", "chartpng", std::nullopt}),
    testing_named::CaseName());

// `size` is in logical pixels and `ratio` scales both sides: {500, 300} at 1.5 must give a file of
// 750 by 450 pixels.
struct PngCase {
    const char* name;
    QSize size;
    qreal ratio;
};

class ExportPng : public ChartExportTest, public ::testing::WithParamInterface<PngCase> {};

TEST_P(ExportPng, HoldsSizeTimesRatioPixelsOfTheChart) {
    const auto [name, size, ratio] = GetParam();
    ChartExport exporter(*chart);
    exporter.SetSize(size);
    // Set even when it is 1.0, because the default is the ratio of the chart's screen and the
    // expected size must not depend on that.
    exporter.SetDevicePixelRatio(ratio);
    exporter.Save(Path("chart.png"));

    QImage image(Path("chart.png"));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(qRound(size.width() * ratio), qRound(size.height() * ratio)));
    // There are 0.0254 metres to an inch. The image holds whole dots per metre, so 96 dpi (3779.5
    // per metre) is kept as 3780 and comes back as 96.01; the tolerance covers that rounding.
    EXPECT_NEAR(image.dotsPerMeterX() * 0.0254, 96 * ratio, 0.5) << "meant to be seen at the ratio";
    // RGB32 pixels read as fully opaque, which is what the colours made by qRgb() are, so the
    // values can be compared directly.
    image = image.convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(image.pixel(0, 0), toolkit::ToQColor(clBtnFace).rgb()) << "the panel's background";
    // A lower bound, not an exact count. The halving is integer division: a width of 689 at ratio
    // 2 asks for more than 344 * 2 = 688 pixels.
    EXPECT_GT(CountColour(image, kRed), size.width() / 2 * ratio) << "the function's curve";
    EXPECT_GT(CountColour(image, kBlue), size.width() / 2 * ratio) << "the derivative's curve";
    EXPECT_EQ(Entries(m_dir.path()), QStringList{"chart.png"}) << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(Sizes, ExportPng,
                         ::testing::Values(PngCase{"stored_size", {689, 385}, 1.0},
                                           PngCase{"small", {320, 200}, 1.0},
                                           PngCase{"tall", {400, 900}, 1.0},
                                           PngCase{"double_ratio", {689, 385}, 2.0},
                                           PngCase{"fractional_ratio", {500, 300}, 1.5}),
                         testing_named::CaseName());

// The window draws text from QCustomPlot's cache of label pixmaps, an export draws it directly:
// the anti-aliased edges of some glyphs may differ. Everything else is the same pixels.
TEST_F(ChartExportTest, ImageAtTheChartsOwnSizeIsWhatTheWindowShows) {
    // No size or ratio is set, so the export uses the chart's own. The conversion is needed
    // because QImage treats images of different formats as unequal.
    const QImage exported = ChartExport(*chart).Image().convertToFormat(QImage::Format_RGB32);
    const QImage screen = Render();
    ASSERT_EQ(exported.size(), screen.size());
    const QRect plot = chart->PlotArea();
    EXPECT_EQ(exported.copy(plot), screen.copy(plot)) << "frame and curves";
    // The strip from the first column right of the plot to the chart's edge. QRect::right() is the
    // last column inside the rectangle, hence the two ones: in a chart 689 wide with plot.right()
    // at 500, the strip starts at 501 and is 188 wide.
    const QRect legend(plot.right() + 1, plot.top(), chart->width() - plot.right() - 1,
                       plot.height());
    EXPECT_EQ(exported.copy(legend), screen.copy(legend)) << "legend box, samples and titles";
    // For 689 by 385 pixels the limit is 265265 / 500 = 530. This comparison covers the whole
    // image, so it also takes in the title and the axis labels that the two exact ones leave out.
    EXPECT_LT(DifferentPixels(exported, screen), exported.width() * exported.height() / 500)
        << "beyond glyph edges";
}

TEST_F(ChartExportTest, ExportAtAnotherSizeLeavesTheWindowAsItWas) {
    const QImage before = Render();
    const QRect plotArea = chart->PlotArea();
    ChartExport exporter(*chart);
    // Narrower and much taller than the chart, so a layout left over from the export would move
    // nearly everything in the second Render().
    exporter.SetSize(QSize(300, 900));
    exporter.Save(Path("tall.png"));
    EXPECT_EQ(Render(), before);
    EXPECT_EQ(chart->PlotArea(), plotArea) << "mouse zoom and hit tests use this layout";
}

TEST_F(ChartExportTest, ClipboardImageHasTheRequestedSizeAndRatio) {
    ChartExport exporter(*chart);
    exporter.SetSize(QSize(400, 250));
    exporter.SetDevicePixelRatio(2.0);
    const QImage image = exporter.Image();
    EXPECT_EQ(image.size(), QSize(800, 500));
    EXPECT_EQ(image.devicePixelRatio(), 2.0);
    // The ratio travels with the image: 800 by 500 pixels divided by 2 is 400 by 250 again.
    EXPECT_EQ(image.deviceIndependentSize(), QSizeF(400, 250));

    exporter.CopyToClipboard();
    const QImage pasted = QGuiApplication::clipboard()->image();
    EXPECT_EQ(pasted.size(), QSize(800, 500));
    // 400 is half of the 800 pixel columns, the same measure as in the PNG test.
    EXPECT_GT(CountColour(pasted.convertToFormat(QImage::Format_RGB32), kBlue), 400);
}

TEST_F(ChartExportTest, DefaultsAreTheChartsSizeAndItsScreensRatio) {
    const ChartExport exporter(*chart);
    EXPECT_EQ(exporter.Size(), QSize(689, 385));
    // Compared with the chart and not with a number, since the ratio depends on the screen the
    // test runs on.
    EXPECT_EQ(exporter.DevicePixelRatio(), chart->devicePixelRatioF());
}

TEST_F(ChartExportTest, SvgStatesItsSizeInPixelsAndDrawsTitleAndBothCurves) {
    ChartExport exporter(*chart);
    exporter.SetSize(QSize(640, 360));
    exporter.SetDevicePixelRatio(3.0); // vector output: no effect
    exporter.Save(Path("chart.svg"));

    const QByteArray svg = ReadAll(Path("chart.svg"));
    QXmlStreamReader xml(svg);
    ASSERT_TRUE(xml.readNextStartElement());
    // Fatal, because the attribute checks below mean nothing on another root element.
    ASSERT_EQ(xml.name(), QLatin1String("svg"));
    EXPECT_EQ(xml.attributes().value("width"), QLatin1String("640"));
    EXPECT_EQ(xml.attributes().value("height"), QLatin1String("360"));
    // The view box equals the stated size, so one drawing unit is one pixel.
    EXPECT_EQ(xml.attributes().value("viewBox"), QLatin1String("0 0 640 360"));
    // Well-formed to the end, with the title as text and a stroke in each series' colour.
    QStringList strokes;
    QString text; // Qt writes a text run per script: the Cyrillic words and the formula apart
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        // Read before the text, because readElementText() moves the reader on to the closing tag,
        // which has no attributes. An element without a stroke adds an empty string, which does no
        // harm to the searches below.
        strokes.append(xml.attributes().value("stroke").toString());
        if (xml.name() == QLatin1String("text")) {
            // The runs are joined without a separator, so the title is found only if the spaces
            // between them are kept in the file. A child element inside the text would raise a
            // reader error, which hasError() then reports.
            text += xml.readElementText();
        }
    }
    // atEnd() is also true after a parse error, so the loop ending does not by itself show that
    // the document is well-formed.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_TRUE(text.contains(kTitleLine));
    EXPECT_TRUE(strokes.contains(QLatin1String("#ff0000")));
    EXPECT_TRUE(strokes.contains(QLatin1String("#0000ff")));
}

TEST_F(ChartExportTest, PdfIsOnePageOfWidthByHeightPoints) {
    ChartExport exporter(*chart);
    exporter.SetSize(QSize(700, 400));
    exporter.SetTitle(QStringLiteral("chart title"));
    // The extension is in capitals so that Save() itself is tried with one, and not FormatOf()
    // alone.
    exporter.Save(Path("chart.PDF"));

    const QByteArray pdf = ReadAll(Path("chart.PDF"));
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    // Trimmed because a line end may follow the marker.
    EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
    const QRegularExpression mediaBox(QStringLiteral(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])"));
    // Latin-1 maps each byte to one character, so the compressed binary parts of the file cannot
    // upset the conversion.
    const auto match = mediaBox.match(QString::fromLatin1(pdf));
    ASSERT_TRUE(match.hasMatch());
    EXPECT_DOUBLE_EQ(match.captured(1).toDouble(), 700.0);
    EXPECT_DOUBLE_EQ(match.captured(2).toDouble(), 400.0);
    // The line end belongs to the pattern: without it "/Type /Pages", the node that holds the
    // pages, would be counted too. Either kind of line end is accepted.
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r"), 1);
}

TEST_F(ChartExportTest, SavingOverAFileReplacesIt) {
    QFile old(Path("chart.png"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("not an image");
    // Closed before the export, so the old text is on disk and not still in this object's buffer.
    old.close();
    ChartExport(*chart).Save(Path("chart.png"));
    // The old text does not load as an image and would give an empty size, so this also shows that
    // the contents are new.
    EXPECT_EQ(QImage(Path("chart.png")).size(), QSize(689, 385));
    EXPECT_EQ(Entries(m_dir.path()), QStringList{"chart.png"});
}

// A failing save: the path below the test's folder (built by `prepare`), and what the reason
// must say, with {} standing for the test's folder.
struct FailureCase {
    const char* name;
    const char* path;
    const char* reason;
    // A plain function pointer, so the lambdas given for it cannot capture anything; the folder
    // comes in as the argument. Null means that the case needs no preparation.
    void (*prepare)(const QDir& dir) = nullptr;
};

class ExportFailure : public ChartExportTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ExportFailure, LeavesNothingBehindAndSaysWhy) {
    const FailureCase& failure = GetParam();
    if (failure.prepare != nullptr) {
        failure.prepare(QDir(m_dir.path()));
    }
    // Taken after `prepare`, so that what it built counts as already there.
    const QStringList before = Entries(m_dir.path());
    const QString path = Path(QString::fromUtf8(failure.path));
    const QString reason = QString::fromUtf8(failure.reason).replace("{}", m_dir.path());
    try {
        ChartExport(*chart).Save(path);
        // FAIL() returns from the test, so the checks below run only after the expected error. An
        // exception of another type is not caught here and fails the test.
        FAIL() << "saved to " << path.toStdString();
    } catch (const ChartExport::Error& error) {
        EXPECT_EQ(error.Path(), path);
        EXPECT_EQ(error.Reason(), reason);
        EXPECT_EQ(std::string(error.what()),
                  QString("cannot write \"%1\": %2").arg(path, reason).toStdString());
    }
    // Equality also rules out that a missing folder was created on the way.
    EXPECT_EQ(Entries(m_dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ExportFailure,
    ::testing::Values(
        FailureCase{"missing_folder", "none/chart.png", "the folder \"{}/none\" does not exist"},
        FailureCase{"folder_as_path", "chart.png", "it is a folder",
                    [](const QDir& dir) {
                        // The target itself exists as a folder, although its name has a valid
                        // extension.
                        dir.mkdir("chart.png");
                    }},
        FailureCase{"below_a_file", "notes.txt/chart.svg", "\"{}/notes.txt\" is not a folder",
                    [](const QDir& dir) {
                        // Opening for writing is enough to create the file, which then stands
                        // where the path needs a folder.
                        QFile file(dir.filePath("notes.txt"));
                        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                    }},
        FailureCase{"unknown_extension", "chart.bmp",
                    "unknown extension \".bmp\" (use .png, .svg or .pdf)"},
        FailureCase{"no_extension", "chart", "no extension (use .png, .svg or .pdf)"}),
    testing_named::CaseName());

TEST_F(ChartExportTest, ReadOnlyFolderIsNamedAsNotWritable) {
    // The permission bits set below do not hold root back, so the save would succeed.
    if (geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    const QString folder = Path("locked");
    ASSERT_TRUE(QDir().mkdir(folder));
    // The owner can enter and list the folder, but without the write bit cannot create an entry in
    // it.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    try {
        ChartExport(*chart).Save(folder + "/chart.pdf");
        FAIL() << "saved into a read-only folder";
    } catch (const ChartExport::Error& error) {
        EXPECT_EQ(error.Reason(), QString("the folder \"%1\" is not writable").arg(folder));
    }
    EXPECT_TRUE(QDir(folder).isEmpty());
    // Removing anything left inside needs write permission on the folder, so it is given back
    // before the temporary folder is cleaned up.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(ChartExportTest, WriterThatFailsHalfwayLeavesTheOldFileWhole) {
    const QString path = Path("data.csv");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents\n");
    old.close();
    try {
        ChartExport::WriteAtomically(path, [](QIODevice& device) {
            // Data has already gone out when the exception comes, so the old file survives only if
            // the target stays untouched until the writer has returned.
            device.write("half of the new");
            throw std::runtime_error("the data ran out");
        });
        FAIL() << "a failed write went unreported";
    } catch (const ChartExport::Error& error) {
        EXPECT_EQ(error.Path(), path);
        // The text of the writer's runtime_error becomes the reason, without any addition.
        EXPECT_EQ(error.Reason(), QStringLiteral("the data ran out"));
    }
    EXPECT_EQ(ReadAll(path), QByteArray("old contents\n"));
    EXPECT_EQ(Entries(m_dir.path()), QStringList{"data.csv"});
}

// std::invalid_argument is a logic_error, not a runtime_error: it stands for a mistake in the
// calling code, not a failed write, and so must not turn into a ChartExport::Error.
TEST_F(ChartExportTest, WriterErrorsThatAreNotRuntimeErrorsPassOnUnchanged) {
    const QString path = Path("data.csv");
    EXPECT_THROW(ChartExport::WriteAtomically(
                     path, [](QIODevice&) { throw std::invalid_argument("a broken caller"); }),
                 std::invalid_argument);
    // The temporary file must go on this path too, and no empty target may appear.
    EXPECT_EQ(Entries(m_dir.path()), QStringList{});
}

TEST_F(ChartExportTest, WriteAtomicallyWritesWhatItIsGiven) {
    const QString path = Path("data.csv");
    ChartExport::WriteAtomically(path, [](QIODevice& device) { device.write("x,y\n1,2\n"); });
    // Compared as bytes, so a translated line end would show.
    EXPECT_EQ(ReadAll(path), QByteArray("x,y\n1,2\n"));
}

} // namespace
