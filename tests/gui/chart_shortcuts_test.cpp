// The chart's Copy and Save keys on the main form, on the offscreen platform: pressed while the
// button has the focus, as a user presses them. The file dialog is replaced by a stand-in that
// answers with a path.
#include "support/events.h"
#include "support/mainform.h"
#include "support/named.h"
#include "support/pixels.h"
#include "toolkit/chart/export/chartexport.h"
#include "toolkit/chart/interaction/chartinteraction.h"
#include "toolkit/chart/interaction/chartreadout.h"
#include "toolkit/chart/interaction/chartshortcuts.h"
#include "toolkit/chart/interaction/exportmemory.h"
#include "toolkit/chart/interaction/rubberband.h"
#include "toolkit/chart/tchart.h"
#include "toolkit/forms/tapplication.h"
#include "toolkit/translations/translations.h"
#include "ui/unit1.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using testing_named::PrintTo;

using testing_events::Settle;
using testing_pixels::DifferentPixels;

using toolkit::Application;
using toolkit::ChartShortcuts;

class ChartKeys : public testing_fixtures::MainFormTest {
protected:
    void SetUp() override {
        // What an earlier test's saves left for the dialogs to remember.
        QFile::remove(toolkit::ExportMemory::ConfigPath());
        MainFormTest::SetUp();
        // An ASSERT that fails inside the base SetUp returns only from there. Without this check
        // the lines below would go on to use a form that may not exist.
        ASSERT_FALSE(HasFatalFailure());
        chart = form->Chart1;
        Press();
        // Keys go to the widget with the focus, so the tests hold only if that is the button and
        // not the chart.
        ASSERT_EQ(QApplication::focusWidget(), form->Button1);
        ASSERT_TRUE(folder.isValid());
        // With a display of its own the chart reports here and not to the application. One test
        // below takes it away again to follow the other route.
        shortcuts().SetErrorDisplay([this](const QString& message) { saveErrors.append(message); });
        shortcuts().SetFileNameChooser(
            [this](QWidget* parent, const ChartShortcuts::SaveRequest& request)
                -> std::optional<ChartShortcuts::FileChoice> {
                asked.append({parent, request.path});
                // An empty answer stands for Cancel. `answer` starts out empty, so a test that
                // sets nothing has a user who cancels.
                if (answer.isEmpty()) {
                    return std::nullopt;
                }
                return ChartShortcuts::FileChoice{answer, answerFormat};
            });
    }
    void TearDown() override {
        // Checked after each test, while the form still exists: no shortcut may move the focus,
        // and the series must still hold the 629 points of the single press in SetUp.
        EXPECT_EQ(QApplication::focusWidget(), form->Button1);
        EXPECT_EQ(form->Series1->Count(), 629) << "a key pressed the button";
        MainFormTest::TearDown();
    }

    ChartShortcuts& shortcuts() const { return *chart->Shortcuts(); }
    // A key with Ctrl, sent where the keyboard goes.
    static void Ctrl(Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key, Qt::ControlModifier);
        Settle();
    }
    // A pointer move over the chart with no button held.
    void Hover(QPoint at) { testing_events::Hover(chart, at); }
    // Brought to one fixed format, so that == between two pictures compares their pixels and does
    // not fail over how the clipboard stored them.
    static QImage ClipboardImage() {
        return QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    }
    // Gives fewer bytes for a short file and none for one that cannot be opened. Either way the
    // comparison with an expected beginning fails.
    static QByteArray Head(const QString& path, int bytes) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.read(bytes) : QByteArray();
    }
    // Names only, sorted, and without subfolders. Comparing the whole list also catches a stray
    // file left beside the saved one.
    QStringList Files() const { return QDir(folder.path()).entryList(QDir::Files); }

    struct Question {
        QWidget* parent;
        QString suggested;
    };

    toolkit::TChart* chart = nullptr;
    QTemporaryDir folder;
    QString answer; // what the stand-in dialog answers
    toolkit::ExportFormat answerFormat = toolkit::ExportFormat::Png; // and its chosen filter
    QList<Question> asked;
    QStringList saveErrors;
};

TEST_F(ChartKeys, CtrlCPutsAPictureOfTheChartOnTheClipboard) {
    // Emptied first, so that a picture from an earlier copy cannot pass for this one.
    QGuiApplication::clipboard()->clear();
    Ctrl(Qt::Key_C);
    const QImage image = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(image.isNull());
    // The copy is in device pixels: a chart of 600 by 400 at a ratio of 2 gives a picture of 1200
    // by 800.
    EXPECT_EQ(image.size(), chart->size() * chart->devicePixelRatio());
    // What the chart shows on screen.
    // What the chart shows on screen, but for text drawn without the screen's glyph cache.
    EXPECT_LT(DifferentPixels(image, chart->grab().toImage()),
              image.width() * image.height() / 200);
    EXPECT_TRUE(saveErrors.isEmpty());
}

TEST_F(ChartKeys, TheCopyLeavesOutTheReadoutAndTheScreenKeepsIt) {
    Ctrl(Qt::Key_C);
    // Taken before the pointer enters the chart, this is the picture the second copy has to match
    // exactly.
    const QImage plain = ClipboardImage();
    Hover(chart->PlotArea().center());
    const QImage hovering = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Without a readout on the screen both comparisons below would pass and prove nothing.
    ASSERT_TRUE(chart->Interaction()->Readout()->Current().has_value());
    QGuiApplication::clipboard()->clear();
    Ctrl(Qt::Key_C);
    EXPECT_TRUE(ClipboardImage() == plain);
    EXPECT_TRUE(chart->grab().toImage().convertToFormat(QImage::Format_RGB32) == hovering);
}

// The tip after a copy, in either language: centred over the plot, clear of the legend.
class ChartCopyTip : public ChartKeys, public ::testing::WithParamInterface<const char*> {};

TEST_P(ChartCopyTip, StandsOverThePlotClearOfTheLegend) {
    // Has to be a named object: the language must still be in force when the key makes the tip,
    // and a temporary would be gone by then.
    const toolkit::Translations translations{QLocale(QString::fromLatin1(GetParam()))};
    Ctrl(Qt::Key_C);
    const QWidget* tip = nullptr;
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        // QTipLabel is Qt's private widget behind QToolTip, so it can be recognised only by its
        // class name. A hidden one may linger among the top-level widgets, hence the check for
        // visibility.
        tip = widget->inherits("QTipLabel") && widget->isVisible() ? widget : tip;
    }
    ASSERT_NE(tip, nullptr) << "no tip after the copy";
    // The tip is a window of its own, placed in screen coordinates, so the legend and the plot are
    // mapped to the screen before they are compared with it.
    const QRect legend(chart->mapToGlobal(chart->legend->outerRect().topLeft()),
                       chart->legend->outerRect().size());
    const QRect plot(chart->mapToGlobal(chart->PlotArea().topLeft()), chart->PlotArea().size());
    // Apart by a few pixels at least, not touching.
    EXPECT_FALSE(tip->geometry().adjusted(-4, -4, 4, 4).intersects(legend))
        << "tip " << tip->geometry().x() << "+" << tip->geometry().width() << ", legend at "
        << legend.x();
    // A few pixels of slack, as the tip's width depends on the font and the language.
    EXPECT_LE(std::abs(tip->geometry().center().x() - plot.center().x()), 8);
    EXPECT_GE(tip->geometry().left(), plot.left());
    QToolTip::hideText();
}

INSTANTIATE_TEST_SUITE_P(Languages, ChartCopyTip, ::testing::Values("en_GB", "ru_RU"));

// A file type chosen by the name typed into the dialog, and how its contents begin.
struct SaveCase {
    const char* name;
    const char* fileName;
    QByteArray head;
};

class ChartSave : public ChartKeys, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(ChartSave, CtrlSWritesTheFileNamedInTheDialog) {
    answer = QDir(folder.path()).filePath(QString::fromLatin1(GetParam().fileName));
    // Read before the key, because a save that succeeds changes what the next request suggests.
    const QString suggested = ChartShortcuts::PictureRequest().path;
    Ctrl(Qt::Key_S);
    ASSERT_EQ(asked.size(), 1);
    // The dialog belongs to the main form, although the key was sent to the button and the
    // shortcut is the chart's.
    EXPECT_EQ(asked[0].parent, form);
    EXPECT_EQ(asked[0].suggested, suggested);
    EXPECT_TRUE(saveErrors.isEmpty()) << saveErrors.join('\n').toStdString();
    EXPECT_EQ(Files(), QStringList({QString::fromLatin1(GetParam().fileName)}));
    EXPECT_EQ(Head(answer, GetParam().head.size()), GetParam().head);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChartSave,
                         ::testing::Values(SaveCase{"png", "chart.png", "\x89PNG\r\n"},
                                           SaveCase{"png_in_capitals", "CHART.PNG", "\x89PNG\r\n"},
                                           SaveCase{"svg", "chart.svg", "<?xml"},
                                           SaveCase{"pdf", "chart.pdf", "%PDF-"}),
                         testing_named::CaseName());

TEST_F(ChartKeys, APngIsSavedAtTheScreensPixelRatio) {
    answer = QDir(folder.path()).filePath(QStringLiteral("chart.png"));
    Ctrl(Qt::Key_S);
    // Read back from the disk, so the size is that of the file itself. It follows the same rule as
    // the copy on the clipboard.
    const QImage image(answer);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), chart->size() * chart->devicePixelRatio());
}

// Names the save cannot write, and words the message must hold.
struct FailedSaveCase {
    const char* name;
    const char* fileName;
    const char* reason;
};

class ChartFailedSave : public ChartKeys, public ::testing::WithParamInterface<FailedSaveCase> {};

TEST_P(ChartFailedSave, ShowsWhyAndWritesNothing) {
    answer = QDir(folder.path()).filePath(QString::fromLatin1(GetParam().fileName));
    Ctrl(Qt::Key_S);
    ASSERT_EQ(saveErrors.size(), 1);
    // The message must hold the path as answered. Looking for it with contains also fits the case
    // without an extension, whether or not one has been added by then.
    EXPECT_TRUE(saveErrors[0].contains(answer)) << saveErrors[0].toStdString();
    EXPECT_TRUE(saveErrors[0].contains(QString::fromLatin1(GetParam().reason)))
        << saveErrors[0].toStdString();
    EXPECT_TRUE(Files().isEmpty()) << Files().join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, ChartFailedSave,
                         ::testing::Values(FailedSaveCase{"missing_folder", "missing/chart.png",
                                                          "does not exist"},
                                           FailedSaveCase{"missing_folder_no_extension",
                                                          "missing/chart", "does not exist"}),
                         testing_named::CaseName());

// A name as the dialog answers it, the filter chosen there, and the file written.
struct NameCase {
    const char* name;
    const char* answer;
    toolkit::ExportFormat chosen;
    const char* written;
};

class ChartSaveName : public ChartKeys, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ChartSaveName, AnExtensionNoPictureHasGetsTheChosenFormats) {
    answer = QDir(folder.path()).filePath(QString::fromLatin1(GetParam().answer));
    answerFormat = GetParam().chosen;
    Ctrl(Qt::Key_S);
    EXPECT_TRUE(saveErrors.isEmpty()) << saveErrors.join('\n').toStdString();
    EXPECT_EQ(Files(), QStringList({QString::fromLatin1(GetParam().written)}));
    // The format is worked out from the expected name, so the contents are checked against the
    // extension the file ends up with, not against the filter chosen.
    const auto format = toolkit::ExportFormatOf(QString::fromLatin1(GetParam().written),
                                                toolkit::ExportKinds::Pictures);
    ASSERT_TRUE(format.has_value());
    // Indexed by the value of the format, so the order must stay PNG, SVG, PDF, counted from 0.
    // Only the first 4 bytes are compared: "<?xml" is cut to "<?xm" and "%PDF-" to "%PDF".
    const QByteArray heads[] = {"\x89PNG", "<?xml", "%PDF-"};
    const QString written = QDir(folder.path()).filePath(QString::fromLatin1(GetParam().written));
    EXPECT_EQ(Head(written, 4), heads[static_cast<int>(*format)].left(4));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChartSaveName,
    ::testing::Values(
        NameCase{"unknown_extension", "chart.bmp", toolkit::ExportFormat::Png, "chart.bmp.png"},
        NameCase{"no_extension", "chart", toolkit::ExportFormat::Svg, "chart.svg"},
        NameCase{"trailing_dot", "chart.", toolkit::ExportFormat::Pdf, "chart.pdf"},
        NameCase{"csv_is_no_picture", "chart.csv", toolkit::ExportFormat::Png, "chart.csv.png"},
        NameCase{"another_picture_extension_wins", "chart.pdf", toolkit::ExportFormat::Png,
                 "chart.pdf"},
        NameCase{"extension_in_capitals", "CHART.SVG", toolkit::ExportFormat::Png, "CHART.SVG"}),
    testing_named::CaseName());

TEST_F(ChartKeys, ACancelledDialogDoesNothing) {
    answer.clear();
    Ctrl(Qt::Key_S);
    // The dialog was opened, so the key did arrive; giving up in it is not an error and leaves no
    // message.
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(saveErrors.isEmpty());
    EXPECT_TRUE(Files().isEmpty());
}

TEST_F(ChartKeys, CtrlSInTheMiddleOfADragEndsTheDragFirst) {
    const QPoint from = chart->PlotArea().center();
    QTest::mousePress(chart, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(chart, from + QPoint(40, 40));
    Settle();
    // Makes sure that a drag is really under way; otherwise the checks after the save would hold
    // without anything having been ended.
    ASSERT_TRUE(chart->Interaction()->Band()->Shown());
    answer.clear();
    Ctrl(Qt::Key_S);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(chart->Interaction()->Dragging(), toolkit::ChartInteraction::Drag::None);
    EXPECT_FALSE(chart->Interaction()->Band()->Shown());
    // The user still lets go of the button after the dialog. By then the drag is over, so this
    // release must not zoom to the 40 by 40 rectangle and switch off the automatic axes.
    QTest::mouseRelease(chart, Qt::LeftButton, Qt::NoModifier, from + QPoint(40, 40));
    Settle();
    EXPECT_TRUE(chart->AutomaticAxes()) << "the release after the save zoomed";
}

TEST_F(ChartKeys, TheSaveDialogStartsWithTheApplicationsNameInThePicturesOrHomeFolder) {
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("derivplot"));
    const QFileInfo suggested(ChartShortcuts::PictureRequest().path);
    // Put back before any check, so the rest of the program sees the changed name for this one
    // request only.
    QCoreApplication::setApplicationName(name);
    EXPECT_EQ(suggested.fileName(), QStringLiteral("derivplot.png"));
    EXPECT_TRUE(suggested.dir().exists());
    EXPECT_TRUE(suggested.dir() == QDir::home() ||
                suggested.dir() ==
                    QDir(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)));
}

// Without an error display of its own, a failure goes to the application's: its title, and the
// message as a sentence, naming the path and the reason.
TEST_F(ChartKeys, WithoutAnErrorDisplayAFailedSaveGoesToTheApplicationsErrorDisplay) {
    shortcuts().SetErrorDisplay({});
    answer = QDir(folder.path()).filePath(QStringLiteral("missing/chart.png"));
    Ctrl(Qt::Key_S);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].title, Application.Title());
    // The message carries invisible characters inside the names. They are taken out so that the
    // sentence can be compared as plain text.
    const QString text = QString(errors[0].text).remove(QChar(0x2060)); // the names' word joiners
    // For /t/missing/chart.png the text is: Cannot write "/t/missing/chart.png": the folder
    // "/t/missing" does not exist. Both values go into a single arg call, so a percent sign in the
    // first path is not taken for a place to fill.
    EXPECT_EQ(text, QStringLiteral("Cannot write \"%1\": the folder \"%2\" does not exist.")
                        .arg(answer, QFileInfo(answer).path()));
}

} // namespace
