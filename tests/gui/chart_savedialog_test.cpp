// The chart's save dialogs on the main form, on the offscreen platform: what they remember
// between runs (a fresh form stands for a new run), that a broken configuration never stands in
// the way of a save, the real file dialog completing a name's extension, Export samples writing
// the command line's CSV, and the tip a copy shows. The configuration lives in the temporary
// XDG_CONFIG_HOME that gui_main.cpp sets.
#include "app/seriescsv.h"
#include "support/events.h"
#include "support/named.h"
#include "toolkit/chart/interaction/chartmenu.h"
#include "toolkit/chart/interaction/chartshortcuts.h"
#include "toolkit/chart/interaction/exportmemory.h"
#include "toolkit/chart/tchart.h"
#include "toolkit/forms/tapplication.h"
#include "ui/unit1.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>

namespace {

using testing_named::PrintTo;

using testing_events::Settle;

using toolkit::Application;
using toolkit::ChartShortcuts;
using toolkit::ExportFormat;
using toolkit::ExportMemory;

// A file that cannot be opened reads as empty, so a missing file fails a comparison with real
// contents instead of stopping the test.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets a first run: SetUp empties the configuration, then starts the form. Tests set
// `answer` and `answerFormat`, save, and read back `requests`, `errors` and the files in `folder`.
// A test that provokes an error has to clear `errors` itself, since TearDown expects none.
class SaveDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // Comes before Start, because the configuration's folder is shared by the whole test
        // program and would carry one test's last save into the next.
        ClearConfig();
        // This is the application's display. The chart's shortcuts get none of their own in this
        // fixture, so their failed saves are reported here too.
        Application.SetErrorDisplay(
            [this](const QString&, const QString& text) { errors.append(text); });
        Start();
    }
    void TearDown() override {
        // The form goes while errors are still being collected, so one raised as it closes is
        // counted. The display is dropped last, since its lambda holds this fixture and must not
        // outlive it.
        Quit();
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        Application.SetErrorDisplay({});
    }
    // Takes away whatever an earlier test left in the configuration's folder, or in its place.
    static void ClearConfig() {
        const QString config = ExportMemory::ConfigPath();
        QDir(QFileInfo(config).path()).removeRecursively();
        // Needed when a test put a plain file where the folder belongs: removeRecursively handles
        // only a directory and leaves such a file standing.
        QFile::remove(QFileInfo(config).path());
    }
    // A run of the program: a fresh main form with one press, the stand-in dialog answering.
    void Start() {
        Application.CreateForm(Form1);
        form = Form1;
        form->show();
        // The tests send keys to QApplication::focusWidget(), which is null until a window of the
        // program is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        // Gives the chart its CSV writer. Export samples stays disabled without one, even when the
        // series have points.
        OfferSeriesCsv(*form->Chart1, *form->Series1, *form->Series2);
        form->Button1->click();
        Settle();
        // The chooser belongs to this form's chart, so every new run has to install it again. It
        // reads `answer` and `answerFormat` when called, so a test can change them between saves.
        shortcuts().SetFileNameChooser([this](QWidget*, const ChartShortcuts::SaveRequest& request)
                                           -> std::optional<ChartShortcuts::FileChoice> {
            requests.push_back(request);
            return ChartShortcuts::FileChoice{answer, answerFormat};
        });
    }
    // Clears both pointers, so that neither the fixture nor the global Form1 is left pointing at a
    // deleted form. A second call, or one after a SetUp that failed early, deletes null and does
    // nothing.
    void Quit() {
        delete form;
        form = nullptr;
        Form1 = nullptr;
    }
    ChartShortcuts& shortcuts() const { return *form->Chart1->Shortcuts(); }
    QString InFolder(const char* name) const {
        return QDir(folder.path()).filePath(QString::fromUtf8(name));
    }
    // `chosen` plays the filter picked in the dialog. It decides the format only when the name has
    // no picture extension: "chart.svg" with Png chosen is written as SVG.
    void SavePicture(const QString& path, ExportFormat chosen) {
        answer = path;
        answerFormat = chosen;
        shortcuts().SaveAs();
        Settle();
    }
    // The request of a first run: the pictures folder or home, the application's name, PNG.
    static ChartShortcuts::SaveRequest FirstRun() {
        ChartShortcuts::SaveRequest request;
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        // Qt may name a pictures folder that was never created, hence the check that it exists
        // before falling back to home.
        const QDir start(!pictures.isEmpty() && QDir(pictures).exists() ? pictures
                                                                        : QDir::homePath());
        // `formats` is not filled in here, so the tests compare only the path and the format with
        // this request.
        request.path = start.filePath(QCoreApplication::applicationName() + ".png");
        request.format = ExportFormat::Png;
        return request;
    }

    TForm1* form = nullptr;
    QTemporaryDir folder;
    QString answer;
    ExportFormat answerFormat = ExportFormat::Png;
    std::vector<ChartShortcuts::SaveRequest> requests;
    QStringList errors;
};

TEST_F(SaveDialog, TheNextRunStartsInTheLastFolderWithTheLastPictureFormat) {
    // PictureRequest is static, so what a dialog would start with can be read without opening one.
    const ChartShortcuts::SaveRequest first = ChartShortcuts::PictureRequest();
    EXPECT_EQ(first.path, FirstRun().path);
    EXPECT_EQ(first.format, ExportFormat::Png);
    EXPECT_EQ(first.formats,
              std::vector<ExportFormat>({ExportFormat::Png, ExportFormat::Svg, ExportFormat::Pdf}));

    ASSERT_TRUE(QDir(folder.path()).mkdir("pictures"));
    // The name says SVG and the filter PNG, on purpose: only then can the next run show which of
    // the two was remembered.
    SavePicture(InFolder("pictures/chart.svg"), ExportFormat::Png);
    ASSERT_TRUE(QFile::exists(InFolder("pictures/chart.svg")));
    Quit();
    Start();
    const ChartShortcuts::SaveRequest next = ChartShortcuts::PictureRequest();
    EXPECT_EQ(next.format, ExportFormat::Svg) << "the format written, not the filter";
    // Just the folder and the format carry over. The name "chart" does not come back; the
    // application's name is suggested again.
    EXPECT_EQ(next.path, InFolder("pictures/") + QCoreApplication::applicationName() + ".svg");

    // The samples go elsewhere: both dialogs then start there; the picture format stays.
    ASSERT_TRUE(QDir(folder.path()).mkdir("numbers"));
    answer = InFolder("numbers/samples.csv");
    answerFormat = ExportFormat::Csv;
    shortcuts().ExportSamples();
    ASSERT_TRUE(QFile::exists(answer));
    Quit();
    Start();
    // The folder is shared by both dialogs while the picture format is kept apart, so after a CSV
    // export into "numbers" the picture dialog suggests that folder with ".svg", not ".csv".
    EXPECT_EQ(ChartShortcuts::SamplesRequest().path,
              InFolder("numbers/") + QCoreApplication::applicationName() + ".csv");
    EXPECT_EQ(ChartShortcuts::PictureRequest().path,
              InFolder("numbers/") + QCoreApplication::applicationName() + ".svg");

    // Kept where the standard location is, in plain text.
    const QString config = ExportMemory::ConfigPath();
    // With XDG_CONFIG_HOME at /tmp/c and an application named plot, this is /tmp/c/plot/plot.conf.
    EXPECT_EQ(config, QDir(qEnvironmentVariable("XDG_CONFIG_HOME"))
                          .filePath(QCoreApplication::applicationName() + "/" +
                                    QCoreApplication::applicationName() + ".conf"));
    // Read as raw text and not through the settings classes, so a renamed key or a changed
    // notation fails here even if the program still reads its own files.
    const QByteArray text = Contents(config);
    EXPECT_TRUE(text.contains("PictureFormat=svg")) << text.toStdString();
    EXPECT_TRUE(text.contains("Folder=" + InFolder("numbers").toUtf8())) << text.toStdString();
}

TEST_F(SaveDialog, AFailedSaveIsNotRemembered) {
    // The folder "missing" is never made, so the write fails. PDF is chosen because it differs
    // from the first run's PNG: a format remembered too early would show.
    SavePicture(InFolder("missing/chart.pdf"), ExportFormat::Pdf);
    ASSERT_EQ(errors.size(), 1);
    errors.clear();
    EXPECT_EQ(ChartShortcuts::PictureRequest().path, FirstRun().path);
    EXPECT_EQ(ChartShortcuts::PictureRequest().format, ExportFormat::Png);
}

// A configuration broken in some way, made by `make` from its path; every one leaves the dialog
// as on a first run and the save working, and the folder saved to is remembered for the rest of
// the session at least. A file that cannot be parsed (`kept`) is left byte for byte as it was.
struct BrokenCase {
    const char* name;
    // Runs after SetUp has removed the configuration's folder, so each case has to create the
    // folders it needs.
    std::function<void(const QString& config)> make;
    bool kept = false;
};

// 4,000 bytes as random as a file could hold, the same in every run.
QByteArray RandomBytes() {
    QByteArray bytes;
    quint32 state = 24;
    while (bytes.size() < 4000) {
        // Unsigned arithmetic wraps at 32 bits, which makes the sequence the same on every
        // platform. The top byte is taken because the low bits of such a generator repeat after
        // few steps. First round: 24 * 1664525 + 1013904223 = 1053852823, whose top byte is 62.
        state = state * 1664525u + 1013904223u;
        bytes.append(static_cast<char>(state >> 24));
    }
    return bytes;
}

// Creates the missing folders first, since QFile does not. A failed ASSERT leaves only this
// function, and the calling test goes on. The file is closed on return, so its bytes can be read
// at once.
void WriteFile(const QString& path, const QByteArray& contents) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

class BrokenConfig : public SaveDialog, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenConfig, IsIgnoredAndNeverStopsASave) {
    const QString config = ExportMemory::ConfigPath();
    ASSERT_FALSE(config.isEmpty());
    GetParam().make(config);
    const QFileInfo before(config);
    const QFileInfo folderBefore(QFileInfo(config).path());
    // True for a folder or a FIFO in the file's place. Contents is then skipped below, because
    // opening a FIFO for reading blocks until someone writes to it.
    const bool special = before.exists() && !before.isFile();
    const QByteArray bytes = before.isFile() ? Contents(config) : QByteArray();
    const ChartShortcuts::SaveRequest request = ChartShortcuts::PictureRequest();
    EXPECT_EQ(request.path, FirstRun().path);
    EXPECT_EQ(request.format, ExportFormat::Png);
    SavePicture(InFolder("chart.png"), ExportFormat::Png);
    EXPECT_TRUE(QFile::exists(InFolder("chart.png")));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // A folder or FIFO in the configuration's place, or a file in its folder's, is left alone.
    const QFileInfo after(config);
    const QFileInfo folderAfter(QFileInfo(config).path());
    if (special) {
        EXPECT_TRUE(after.exists() && !after.isFile());
        EXPECT_EQ(after.isDir(), before.isDir());
    }
    EXPECT_EQ(folderAfter.isFile(), folderBefore.isFile());
    if (GetParam().kept) {
        EXPECT_EQ(Contents(config), bytes) << "the file was written over";
    }
    // Holds also where the file had to be left as it was: the folder then comes from what this
    // session remembers, not from the disk.
    EXPECT_EQ(QFileInfo(ChartShortcuts::PictureRequest().path).path(), folder.path());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenConfig,
    ::testing::Values(
        BrokenCase{"garbage",
                   [](const QString& config) {
                       // The length is given explicitly because the data starts with a zero byte,
                       // where a plain C string would end.
                       WriteFile(config, QByteArray("\x00\xff[Export\n=\x01Folder\n\xfe", 17));
                   },
                   true},
        BrokenCase{"random_bytes", [](const QString& config) { WriteFile(config, RandomBytes()); },
                   true},
        BrokenCase{"a_line_that_is_no_setting",
                   [](const QString& config) {
                       // The first two lines are a proper setting that has nothing to do with
                       // saving. Writing the file anew would lose it, so the whole file has to
                       // stay.
                       WriteFile(config, "[View]\nTangentLine=false\nsomething else\n");
                   },
                   true},
        BrokenCase{"values_that_make_no_sense",
                   [](const QString& config) {
                       // This file parses, and only its values are useless, so `kept` stays false
                       // and the save may replace them with good ones.
                       WriteFile(config, "[Export]\nFolder=relative/path\nPictureFormat=bmp\n");
                   }},
        BrokenCase{"a_csv_is_no_picture_format",
                   [](const QString& config) {
                       // Csv is a format the program knows, but only for samples. Taken over
                       // unchecked, it would give the picture dialog a format it does not offer.
                       WriteFile(config, "[Export]\nFolder=/nonexistent\nPictureFormat=csv\n");
                   }},
        BrokenCase{"a_folder_in_its_place",
                   [](const QString& config) {
                       QDir().mkpath(config);
                   }},
        // Reading a FIFO would wait for a writer that never comes.
        BrokenCase{"a_fifo_in_its_place",
                   [](const QString& config) {
                       QDir().mkpath(QFileInfo(config).path());
                       ASSERT_EQ(mkfifo(QFile::encodeName(config).constData(), 0600), 0);
                   }},
        BrokenCase{"a_file_where_its_folder_goes",
                   [](const QString& config) {
                       // A plain file stands where the directory should be, so the configuration
                       // can be neither read nor created.
                       WriteFile(QFileInfo(config).path(), "x");
                   }},
        BrokenCase{"far_too_large",
                   [](const QString& config) {
                       // The setting at the top is valid, yet the test expects PNG. That shows the
                       // file, 102,427 bytes long, is passed over whole and not read up to some
                       // limit.
                       WriteFile(config,
                                 "[Export]\nPictureFormat=svg\n" + QByteArray(100 * 1024, '#'));
                   },
                   true}),
    testing_named::CaseName());

// The real file dialog, answered by typing a name as a user would.
struct TypedCase {
    const char* name;
    const char* typed;
    const char* filter; // the filter chosen before typing
    const char* written;
};

class TypedName : public SaveDialog, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedName, TheDialogCompletesTheExtensionOfTheChosenFormat) {
    SavePicture(InFolder("first.pdf"), ExportFormat::Pdf); // the dialog then starts there
    shortcuts().SetFileNameChooser({});
    QString startFolder;
    QString startFilter;
    QString startName;
    // Queued before the key is sent: the dialog runs its own event loop inside keyClick, which
    // returns only once the dialog is closed. The timer fires in that loop and does the typing.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        startFolder = dialog->directory().absolutePath();
        startFilter = dialog->selectedNameFilter();
        startName = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
        dialog->selectNameFilter(QString::fromLatin1(GetParam().filter));
        // Emitted by hand, so that whatever listens for the user's choice of a filter hears of
        // this one too.
        emit dialog->filterSelected(QString::fromLatin1(GetParam().filter));
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        edit->setText(QString::fromUtf8(GetParam().typed));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    Settle();
    // Only the dialog's caller is replaced; nothing else is asked.
    EXPECT_EQ(startFolder, folder.path());
    EXPECT_EQ(startFilter, "PDF document (*.pdf)");
    EXPECT_EQ(startName, QCoreApplication::applicationName() + ".pdf");
    EXPECT_TRUE(QFile::exists(InFolder(GetParam().written)))
        << QDir(folder.path()).entryList(QDir::Files).join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TypedName,
    ::testing::Values(
        TypedCase{"unknown_extension", "chart.bmp", "PNG image (*.png)", "chart.bmp.png"},
        TypedCase{"no_extension", "chart", "SVG image (*.svg)", "chart.svg"},
        TypedCase{"known_extension_kept", "chart.png", "PDF document (*.pdf)", "chart.png"},
        TypedCase{"not_utf8_looking_name", "график.bmp", "SVG image (*.svg)", "график.bmp.svg"}),
    testing_named::CaseName());

TEST_F(SaveDialog, AFolderThatIsMissingIsReportedAfterTheDialog) {
    shortcuts().SetFileNameChooser({});
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        edit->setText(InFolder("missing/chart.png"));
        QTest::keyClick(edit, Qt::Key_Return);
        // If the first Return leaves the dialog open, a second one follows. With the dialog still
        // open its event loop would go on and the test would hang.
        if (QApplication::activeModalWidget() == dialog) {
            QTest::keyClick(edit, Qt::Key_Return);
        }
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    Settle();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(InFolder("missing"))) << errors[0].toStdString();
    errors.clear();
}

TEST_F(SaveDialog, ExportSamplesWritesTheCommandLinesCsv) {
    QAction* item = form->Chart1->Menu()->Action(toolkit::ChartMenu::Command::ExportSamples);
    // The items' enabled state is brought up to date by this call, so it comes before the state is
    // read.
    form->Chart1->Menu()->UpdateActions();
    ASSERT_TRUE(item->isEnabled());
    // No extension is given, so the file expected further down is "samples.csv".
    answer = InFolder("samples");
    answerFormat = ExportFormat::Csv;
    item->trigger();
    Settle();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].formats, std::vector<ExportFormat>({ExportFormat::Csv}));
    QBuffer expected;
    expected.open(QIODevice::WriteOnly);
    // The same writer fills a buffer in memory, so the two agree by construction if the export
    // uses it. The literal start checked last pins the header and the first x, minus pi in 17
    // digits, independently.
    WriteSeriesCsv(*form->Series1, *form->Series2, expected);
    EXPECT_EQ(Contents(InFolder("samples.csv")), expected.data());
    EXPECT_TRUE(Contents(InFolder("samples.csv")).startsWith("x,y,dy\n-3.1415926535897931,"));
}

TEST_F(SaveDialog, ExportSamplesIsDisabledWithoutPointsOrWithoutAWriter) {
    // The form from SetUp already has points and a writer, so a bare one replaces it, without
    // Start. Points and then the writer are added one at a time, to show that both are required.
    Quit();
    Application.CreateForm(Form1);
    form = Form1;
    auto& menu = *form->Chart1->Menu();
    menu.UpdateActions();
    EXPECT_FALSE(menu.Action(toolkit::ChartMenu::Command::ExportSamples)->isEnabled());
    form->Button1->click();
    Settle();
    menu.UpdateActions();
    EXPECT_FALSE(menu.Action(toolkit::ChartMenu::Command::ExportSamples)->isEnabled())
        << "enabled without a writer";
    OfferSeriesCsv(*form->Chart1, *form->Series1, *form->Series2);
    menu.UpdateActions();
    EXPECT_TRUE(menu.Action(toolkit::ChartMenu::Command::ExportSamples)->isEnabled());
}

TEST_F(SaveDialog, ACopyShowsATipOverThePlot) {
    // A tip left over from elsewhere should not count as this copy's. The text is compared as
    // well, so a tip about something else fails too.
    QToolTip::hideText();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    Settle();
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "Chart copied to the clipboard");
    QToolTip::hideText();
}

} // namespace
