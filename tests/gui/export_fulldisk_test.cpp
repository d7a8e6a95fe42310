// Exports onto a real disk that fills up (a small tmpfs): every format, small and large, written
// over an older file. A write that does not fit fails with the system's reason, leaves the older
// file byte for byte as it was and no temporary file; Ctrl+S shows the same through the error
// display. One that fits is written whole.
#include "app/seriescsv.h"
#include "support/events.h"
#include "support/named.h"
#include "support/smalldisk.h"
#include "toolkit/chart/export/chartexport.h"
#include "toolkit/chart/export/filewriter.h"
#include "toolkit/chart/interaction/chartshortcuts.h"
#include "toolkit/chart/tchart.h"
#include "toolkit/forms/tapplication.h"
#include "ui/unit1.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

using testing_named::PrintTo;

using testing_disk::SmallDisk;
using toolkit::Application;
using toolkit::ChartExport;
using toolkit::ExportFormat;
using toolkit::FileWriter;

const QByteArray kOlder = "the older file, which must survive\n";

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

struct DiskCase {
    const char* name;
    ExportFormat format;
    int presses;
    QSize size;         // of a picture; ignored for CSV
    double room;        // the free space left, as a share of what the file needs: < 1 cannot fit
    qint64 shortBy = 0; // bytes less than that share
};

class ExportOntoSmallDisk : public ::testing::TestWithParam<DiskCase> {
protected:
    void SetUp() override {
        if (!disk.Mounted()) {
            GTEST_SKIP() << disk.Problem().toStdString();
        }
        Application.CreateForm(Form1);
        for (int press = 0; press < GetParam().presses; ++press) {
            Form1->Button1->Click();
        }
    }
    void TearDown() override {
        delete Form1;
        Form1 = nullptr;
    }

    // Writes the case's file to `path` the way the command line does.
    static void Write(const QString& path) {
        const DiskCase& c = GetParam();
        if (c.format == ExportFormat::Csv) {
            FileWriter::Write(path, [](QIODevice& out) {
                WriteSeriesCsv(*Form1->Series1, *Form1->Series2, out);
            });
            return;
        }
        ChartExport exporter(*Form1->Chart1);
        exporter.SetSize(c.size);
        exporter.SetDevicePixelRatio(1.0);
        exporter.Save(path);
    }
    // What Write() puts in the file, made in memory.
    static QByteArray Expected() {
        const DiskCase& c = GetParam();
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        if (c.format == ExportFormat::Csv) {
            WriteSeriesCsv(*Form1->Series1, *Form1->Series2, buffer);
            return buffer.data();
        }
        ChartExport exporter(*Form1->Chart1);
        exporter.SetSize(c.size);
        exporter.SetDevicePixelRatio(1.0);
        return exporter.Encode(c.format);
    }

    SmallDisk disk{QStringLiteral("16m")};
};

TEST_P(ExportOntoSmallDisk, FailsWithTheReasonAndKeepsTheOlderFileOrWritesItWhole) {
    const DiskCase& c = GetParam();
    const QString path = disk.FilePath(QStringLiteral("older.") +
                                       QLatin1String(toolkit::InfoOf(c.format).extension));
    {
        QFile older(path);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        ASSERT_EQ(older.write(kOlder), kOlder.size());
    }
    const QByteArray expected = Expected();
    const bool fits = c.room >= 1 && c.shortBy == 0;
    disk.Fill(static_cast<qint64>(expected.size() * c.room) - c.shortBy);
    ASSERT_EQ(fits, disk.Free() >= expected.size()) << "free " << disk.Free();
    if (!fits) {
        try {
            Write(path);
            ADD_FAILURE() << "a file of " << expected.size() << " bytes fitted into "
                          << disk.Free();
        } catch (const FileWriter::Error& error) {
            EXPECT_EQ(error.Reason(), QStringLiteral("No space left on device"));
            EXPECT_EQ(std::string(error.what()),
                      "cannot write \"" + path.toStdString() + "\": No space left on device");
        }
        EXPECT_EQ(ReadAll(path), kOlder);
    } else {
        Write(path);
        EXPECT_EQ(ReadAll(path), expected);
    }
    const QStringList left =
        QDir(disk.Path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    EXPECT_EQ(left, QStringList({QStringLiteral("fill"), QFileInfo(path).fileName()}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportOntoSmallDisk,
    ::testing::Values(
        // Small files sit in a buffer until the end in a buffered writer: the last write is the
        // one that must be checked.
        DiskCase{"png_small_full", ExportFormat::Png, 1, QSize(320, 200), 0},
        DiskCase{"svg_small_full", ExportFormat::Svg, 1, QSize(320, 200), 0},
        DiskCase{"pdf_small_full", ExportFormat::Pdf, 1, QSize(320, 200), 0},
        DiskCase{"csv_small_full", ExportFormat::Csv, 1, {}, 0},
        // Large files fail part of the way through.
        DiskCase{"png_large_half", ExportFormat::Png, 1, QSize(4000, 3000), 0.5},
        DiskCase{"svg_large_half", ExportFormat::Svg, 20, QSize(2000, 1500), 0.5},
        DiskCase{"pdf_large_half", ExportFormat::Pdf, 20, QSize(2000, 1500), 0.5},
        DiskCase{"csv_large_half", ExportFormat::Csv, 200, {}, 0.5},
        // Short by less than a block of rows, and by less than a buffer of 16 KB: the last
        // write is the one that fails, or only the final flush.
        DiskCase{"csv_large_nearly", ExportFormat::Csv, 200, {}, 0.999},
        DiskCase{"csv_short_by_one_page", ExportFormat::Csv, 176, {}, 1, 4096},
        DiskCase{"pdf_short_by_one_page", ExportFormat::Pdf, 20, QSize(2000, 1500), 1, 4096},
        // Enough room: the whole file.
        DiskCase{"png_fits", ExportFormat::Png, 1, QSize(689, 385), 1.5},
        DiskCase{"csv_fits", ExportFormat::Csv, 20, {}, 1.5}),
    testing_named::CaseName());

// Ctrl+S onto a full disk: the error display says why, the older file stays.
TEST(SaveOntoFullDisk, CtrlSShowsTheReasonAndKeepsTheOlderFile) {
    SmallDisk disk;
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.Problem().toStdString();
    }
    const QString path = disk.FilePath(QStringLiteral("chart.png"));
    {
        QFile older(path);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        ASSERT_EQ(older.write(kOlder), kOlder.size());
    }
    disk.Fill();
    Application.CreateForm(Form1);
    Form1->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    Form1->Button1->click();
    testing_events::Settle();
    QStringList errors;
    toolkit::ChartShortcuts& shortcuts = *Form1->Chart1->Shortcuts();
    shortcuts.SetErrorDisplay([&errors](const QString& message) { errors.append(message); });
    shortcuts.SetFileNameChooser([&path](QWidget*, const toolkit::ChartShortcuts::SaveRequest&) {
        return std::optional(toolkit::ChartShortcuts::FileChoice{path, toolkit::ExportFormat::Png});
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    testing_events::Settle();
    delete Form1;
    Form1 = nullptr;
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], "cannot write \"" + path + "\": No space left on device");
    EXPECT_EQ(ReadAll(path), kOlder);
    EXPECT_EQ(QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("chart.png"), QStringLiteral("fill")}));
}

} // namespace
