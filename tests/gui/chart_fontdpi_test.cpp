// The main form's chart on screens of every logical resolution a user can set (QT_FONT_DPI 12 to
// 400): the form rescales its layout, the chart gets whatever size that gives, and a press draws
// without an error. Each case starts its own Qt application, on an offscreen screen configured
// with that resolution, in a child process.
#include "toolkit/chart/plot/tlineseries.h"
#include "toolkit/chart/tchart.h"
#include "toolkit/forms/tapplication.h"
#include "ui/unit1.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using toolkit::Application;

char* g_programPath = nullptr;

// Brings the application up on a screen of `dpi`, presses the button and draws; prints what it
// found and tells whether it went without an error.
bool DrawsWithoutError(int dpi, const QString& configFile) {
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + configFile.toLocal8Bit());
    int argc = 1;
    char* argv[] = {g_programPath, nullptr};
    Application.Initialize(argc, argv);
    QStringList errors;
    Application.SetErrorDisplay(
        [&errors](const QString&, const QString& text) { errors.append(text); });
    Application.CreateForm(Form1);
    Form1->show();
    QCoreApplication::processEvents();
    Form1->Button1->Click();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const QImage image = Form1->Chart1->grab().toImage();
    const QRect plot = Form1->Chart1->PlotArea();
    std::fprintf(stderr, "dpi %d chart %dx%d plot area %dx%d points %d errors: %s\n", dpi,
                 Form1->Chart1->width(), Form1->Chart1->height(), plot.width(), plot.height(),
                 Form1->Series1->Count(), qPrintable(errors.join(QLatin1Char('\n'))));
    const bool fine = errors.isEmpty() && Form1->Series1->Count() == 629 &&
                      image.size() == Form1->Chart1->size() * Form1->Chart1->devicePixelRatio();
    // The form goes first, so that Run() finds no main form to show and only shuts Qt down.
    delete Form1;
    Form1 = nullptr;
    Application.SetErrorDisplay({});
    Application.Run();
    return fine;
}

// Runs in the child: exits with 0 when the press drew without an error.
[[noreturn]] void CheckDpi(int dpi) {
    QTemporaryFile config;
    if (!config.open()) {
        std::exit(3);
    }
    config.write(QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 2560,
        "height": 1600, "logicalDpi": %1, "logicalBaseDpi": %1}]})")
                     .arg(dpi)
                     .toUtf8());
    config.flush();
    const bool fine = DrawsWithoutError(dpi, config.fileName());
    config.remove(); // exit() runs no destructors here
    std::exit(fine ? 0 : 1);
}

class ChartFontDpi : public testing::TestWithParam<int> {};

TEST_P(ChartFontDpi, APressDrawsWithoutAnError) {
    EXPECT_EXIT(CheckDpi(GetParam()), testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Screens, ChartFontDpi,
                         testing::Values(12, 16, 24, 48, 72, 96, 120, 144, 200, 300, 400),
                         [](const auto& info) { return "dpi_" + std::to_string(info.param); });

} // namespace

// No Qt application here: each case forks and starts its own.
int main(int argc, char** argv) {
    g_programPath = argv[0];
    ::testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "fast");
    return RUN_ALL_TESTS();
}
