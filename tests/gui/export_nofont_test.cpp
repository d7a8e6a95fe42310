// Exports on a system where fontconfig finds no font at all: this program starts Qt with a
// fontconfig whose only font folder is empty. Every text would come out as an empty box, so
// every picture is refused with "no font found", an older file is left as it was and nothing is
// written; the numbers (CSV) need no font.
#include "curves/curves.h"
#include "support/chartpanel.h"
#include "support/fontconfig.h"
#include "support/named.h"
#include "toolkit/chart/export/chartexport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using testing_named::PrintTo;

using toolkit::ChartExport;

struct PictureCase {
    const char* name;
    const char* file;
};

class NoFontChart : public testing_fixtures::ChartPanel {
protected:
    void SetUp() override {
        TitleAsTheMainForm();
        InitRange();
        SampleCurves(*series1, *series2);
    }
};

class NoFont : public NoFontChart, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(NoFont, APictureIsRefusedAndTheOlderFileStays) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QString::fromLatin1(GetParam().file));
    {
        QFile older(path);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("older\n");
    }
    QString reason;
    try {
        ChartExport(*chart).Save(path);
    } catch (const ChartExport::Error& error) {
        reason = error.Reason();
    }
    EXPECT_EQ(reason, QStringLiteral("no font found"));
    QFile older(path);
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), "older\n");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QString::fromLatin1(GetParam().file)});
}

INSTANTIATE_TEST_SUITE_P(Formats, NoFont,
                         ::testing::Values(PictureCase{"png", "chart.png"},
                                           PictureCase{"svg", "chart.svg"},
                                           PictureCase{"pdf", "chart.pdf"}),
                         testing_named::CaseName());

TEST_F(NoFontChart, TheClipboardImageIsRefusedToo) {
    EXPECT_THROW(ChartExport(*chart).Image(), std::runtime_error);
}

} // namespace

// Qt reads the fontconfig set-up once, when it starts: the fixture's goes in first.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir(dir.path()).mkdir(QStringLiteral("none"))) {
        return 1;
    }
    if (!testing_fontconfig::UseOnlyFontsIn(dir.path(), dir.filePath(QStringLiteral("none")))) {
        return 1;
    }
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
