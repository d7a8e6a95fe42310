// A form's layout on screens of other resolutions, and where its window opens on screens of other
// sizes. Each case starts its own Qt application, on an offscreen screen configured with that
// resolution and size, in a child process.
#include "support/named.h"
#include "toolkit/forms/tbutton.h"
#include "toolkit/forms/tform.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QTemporaryFile>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

using testing_named::PrintTo;

using toolkit::TButton;

class TTestForm : public toolkit::TForm {
    Q_OBJECT
    Q_PROPERTY(toolkit::TButton* Button1 MEMBER Button1)
    Q_PROPERTY(toolkit::TButton* Button2 MEMBER Button2)

public:
    explicit TTestForm(QObject* owner)
        : TForm(owner) {
        LoadJson(R"({"object": "Form1", "class": "TTestForm",
            "properties": {"Left": 212, "Top": 127, "Width": 754, "Height": 514,
                           "Font.Height": -11, "PixelsPerInch": 96, "TextHeight": 13},
            "children": [
              {"object": "Button2", "class": "TButton",
               "properties": {"Left": 24, "Top": 8, "Width": 689, "Height": 385}},
              {"object": "Button1", "class": "TButton",
               "properties": {"Left": 288, "Top": 416, "Width": 161, "Height": 41}}]})");
    }
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;
};

struct DpiCase {
    const char* name;
    // The screen's logical resolution, and the one its platform takes as 1:1. Where they differ
    // Qt scales whole windows by their ratio (a device pixel ratio) and reports the base to the
    // widgets.
    int logicalDpi;
    int baseDpi;
    // Whether the form has to rescale its layout itself.
    bool rescales;
    int fontHeight;
};

// The bounds the form should give a control stored at `stored` for a text height of `height`:
// each edge times height / 13, rounded.
QRect Expected(const QRect& stored, int height) {
    const auto scale = [height](int v) {
        return static_cast<int>(std::lround(v * height / 13.0));
    };
    const int left = scale(stored.x());
    const int top = scale(stored.y());
    return {left, top, scale(stored.x() + stored.width()) - left,
            scale(stored.y() + stored.height()) - top};
}

QString Text(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Compares the form loaded on the configured screen; prints what it found.
bool LayoutMatches(const DpiCase& c, TTestForm& form) {
    const int textHeight = c.rescales ? QFontMetrics(form.Font()->ToQFont()).height() : 13;
    const QRect button1 = Expected(QRect(288, 416, 161, 41), textHeight);
    const QRect button2 = Expected(QRect(24, 8, 689, 385), textHeight);
    const double ratio = static_cast<double>(c.logicalDpi) / c.baseDpi;
    std::fprintf(stderr,
                 "dpi %d font %d (%d px on the button) ppi %d text height %d button1 %s (%s) "
                 "button2 %s (%s) window %s device pixel ratio %g\n",
                 form.logicalDpiY(), form.Font()->Height(), form.Button1->font().pixelSize(),
                 form.PixelsPerInch(), form.TextHeight(),
                 qPrintable(Text(form.Button1->geometry())), qPrintable(Text(button1)),
                 qPrintable(Text(form.Button2->geometry())), qPrintable(Text(button2)),
                 qPrintable(Text(form.BoundsRect())), form.devicePixelRatioF());
    return form.Font()->Height() == c.fontHeight &&
           form.Button1->font().pixelSize() == -c.fontHeight &&
           form.PixelsPerInch() == (c.rescales ? c.logicalDpi : 96) &&
           form.TextHeight() == textHeight && form.Button1->geometry() == button1 &&
           form.Button2->geometry() == button2 && form.BoundsRect() == QRect(212, 127, 754, 514) &&
           std::abs(form.devicePixelRatioF() - ratio) < 1e-9;
}

// Brings Qt up in the child on one screen of `width` x `height` device pixels, loads the form and
// runs `check` on it: exits with 0 when it holds. Qt is shut down before the exit.
template <class Check>
[[noreturn]] void OnScreen(int width, int height, int logicalDpi, int baseDpi, Check check) {
    QTemporaryFile config;
    if (!config.open()) {
        std::exit(3);
    }
    config.write(QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": %1,
        "height": %2, "logicalDpi": %3, "logicalBaseDpi": %4}]})")
                     .arg(width)
                     .arg(height)
                     .arg(logicalDpi)
                     .arg(baseDpi)
                     .toUtf8());
    config.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
    bool holds = false;
    {
        static int argc = 1;
        static char program[] = "forms_dpi_test";
        static char* argv[] = {program, nullptr};
        QApplication application(argc, argv);
        TTestForm form(nullptr);
        holds = check(form);
    }
    config.remove(); // exit() runs no destructors here
    std::exit(holds ? 0 : 1);
}

[[noreturn]] void CheckLayout(const DpiCase& c) {
    OnScreen(1920, 1200, c.logicalDpi, c.baseDpi,
             [&c](TTestForm& form) { return LayoutMatches(c, form); });
}

class TFormDpiTest : public testing::TestWithParam<DpiCase> {};

TEST_P(TFormDpiTest, LayoutFollowsTheLogicalResolution) {
    EXPECT_EXIT(CheckLayout(GetParam()), testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Screens, TFormDpiTest,
    testing::Values(DpiCase{"designed_for", 96, 96, false, -11},
                    DpiCase{"dpi_120", 120, 120, true, -14}, // -13.75
                    DpiCase{"dpi_144", 144, 144, true, -17}, // -16.5
                    DpiCase{"dpi_192", 192, 192, true, -22},
                    // The platform scales by 1.5 and 2: the layout stays as stored.
                    DpiCase{"device_pixel_ratio_1_5", 144, 96, false, -11},
                    DpiCase{"device_pixel_ratio_2", 192, 96, false, -11}),
    testing_named::CaseName());

// A screen of so many device pixels at a device pixel ratio of logicalDpi / 96, and the window's
// outer frame once shown, in device-independent pixels.
struct ScreenCase {
    const char* name;
    int width, height, logicalDpi;
    QRect frame;
};

bool OpensAt(const ScreenCase& c, TTestForm& form) {
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        return false;
    }
    std::fprintf(stderr, "screen %s, window %s (%s)\n",
                 qPrintable(Text(QGuiApplication::primaryScreen()->availableGeometry())),
                 qPrintable(Text(form.frameGeometry())), qPrintable(Text(c.frame)));
    return form.frameGeometry() == c.frame && form.BoundsRect() == c.frame;
}

class TFormScreenTest : public testing::TestWithParam<ScreenCase> {};

TEST_P(TFormScreenTest, TheWindowOpensWhollyOnTheScreen) {
    const ScreenCase& c = GetParam();
    EXPECT_EXIT(OnScreen(c.width, c.height, c.logicalDpi, 96,
                         [&c](TTestForm& form) { return OpensAt(c, form); }),
                testing::ExitedWithCode(0), "");
}

// The stored frame is 212,127 754x514.
INSTANTIATE_TEST_SUITE_P(
    Screens, TFormScreenTest,
    testing::Values(ScreenCase{"fits", 1280, 1024, 96, QRect(212, 127, 754, 514)},
                    // 853x683 device-independent pixels: moved left, two pixels off the edge,
                    // which the rounding to device pixels may take.
                    ScreenCase{"ratio_1_5", 1280, 1024, 144, QRect(97, 127, 754, 514)},
                    // 640x512: the size cut to the screen's, which it then fills.
                    ScreenCase{"ratio_2", 1280, 1024, 192, QRect(0, 0, 640, 512)},
                    ScreenCase{"small_screen", 800, 600, 96, QRect(46, 86, 754, 514)}),
    testing_named::CaseName());

} // namespace

// No Qt application here: each case forks and starts its own.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "fast");
    return RUN_ALL_TESTS();
}

#include "forms_dpi_test.moc"
