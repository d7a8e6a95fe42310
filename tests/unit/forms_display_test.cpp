// Whether the platform Qt will run on can open its display, and what the program says when it
// cannot.
#include "support/named.h"
#include "toolkit/forms/applicationtext.h"
#include "toolkit/forms/displayenvironment.h"
#include "toolkit/forms/tapplication.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

using testing_named::PrintTo;

using toolkit::DisplayEnvironment;
using toolkit::DisplayProbes;
using toolkit::DisplayProblem;

// The system of a test: these plugins exist ("broken" does but cannot be loaded), the X server
// ":0" is up and no other, the compositor at "wayland-frozen" never answers.
const DisplayProbes kFakeSystem{
    [](const QString& platform) -> std::optional<QString> {
        // The test cases pass names such as "xcb:nograb" and "XCB", yet this list matches bare
        // lower-case names exactly, so DisplayProblem() must cut off options and lower the case
        // before it asks. "broken" is left out on purpose and gets its own answer.
        static const QStringList known{"xcb",         "offscreen", "minimal", "wayland",
                                       "wayland-egl", "vnc",       "eglfs"};
        // Has to come before the generic reason below: "broken" is not in the list, so it would
        // otherwise be reported as having no plugin.
        if (platform == QLatin1String("broken")) {
            return QStringLiteral("cannot be loaded");
        }
        if (known.contains(platform)) {
            return std::nullopt;
        }
        // The name is quoted as it was received, which is how the case " xcb" shows that its
        // leading space was kept.
        return QStringLiteral("no plugin \"%1\"").arg(platform);
    },
    [](const QString& display) -> std::optional<QString> {
        if (display == QLatin1String(":0")) {
            return std::nullopt;
        }
        return QStringLiteral("no X server is reachable");
    },
    [](const QString& socket) -> std::optional<QString> {
        // Compares only the end of the path, since the folder in front of it is a temporary one
        // with a new name on each run. Any other path counts as answering, so the "no compositor
        // at" reason in the cases below comes from DisplayProblem() itself and not from here.
        if (socket.endsWith(QLatin1String("/wayland-frozen"))) {
            return QStringLiteral("the compositor did not answer");
        }
        return std::nullopt;
    },
};

// Both the runtime folder and the expected text may hold the placeholder "$RUNTIME". The
// parameters are built before the suite creates its folder, so the real path can only be filled in
// while a test runs.
struct DisplayCase {
    const char* name;
    DisplayEnvironment environment;
    // Empty: the display can be opened.
    QString expected;
};

class DisplayProblemTest : public testing::TestWithParam<DisplayCase> {
protected:
    // Runs once before the first case. The two entries are plain empty files, not sockets, which
    // is enough because the fake compositor probe looks at nothing but the path. "wayland-0" is
    // deliberately not created: the case for a missing socket relies on its absence.
    static void SetUpTestSuite() {
        s_runtime = new QTemporaryDir;
        for (const char* name : {"wayland-1", "wayland-frozen"}) {
            // Opening for writing creates the file; it is closed at the end of each round and
            // stays in the folder.
            QFile socket(s_runtime->filePath(QLatin1String(name)));
            ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
        }
    }
    // Deleting the QTemporaryDir also removes the folder and the files in it, so the path must not
    // be used after the last case.
    static void TearDownTestSuite() { delete s_runtime; }

    // The case's environment with "$RUNTIME" replaced by a folder that holds a "wayland-1".
    static DisplayEnvironment Environment() {
        // A copy, because GetParam() returns a const reference and the placeholder is replaced in
        // place. An empty runtimeDir stays empty, which the case for an unset XDG_RUNTIME_DIR
        // depends on.
        DisplayEnvironment environment = GetParam().environment;
        environment.runtimeDir.replace(QLatin1String("$RUNTIME"), s_runtime->path());
        return environment;
    }

    // Static because GoogleTest builds a new fixture object for each case, while the folder is
    // shared by the whole suite.
    static QTemporaryDir* s_runtime;
};

QTemporaryDir* DisplayProblemTest::s_runtime = nullptr;

TEST_P(DisplayProblemTest, NamesTheDisplayAndTheReason) {
    const auto problem = DisplayProblem(Environment(), kFakeSystem);
    QString expected = GetParam().expected;
    // Messages quote the socket path, so they need the same replacement as the environment:
    // "$RUNTIME/wayland-0" becomes the path of "wayland-0" in the temporary folder.
    expected.replace(QLatin1String("$RUNTIME"), s_runtime->path());
    // No problem is compared as an empty string, which is why an empty expectation means that the
    // display can be opened.
    EXPECT_EQ(problem.value_or(QString()), expected);
}

// Arguments are handed on by position and must keep the order of the fields of DisplayEnvironment.
// All are strings, so the compiler would not notice two that were swapped. The defaults let a case
// stop at the last value it cares about.
DisplayEnvironment Env(QString platform, QString display, QString wayland = {},
                       QString runtime = {}, QString session = {}, QString fontDpi = {},
                       QString scaleFactor = {}) {
    return {std::move(platform), std::move(display), std::move(wayland),    std::move(runtime),
            std::move(session),  std::move(fontDpi), std::move(scaleFactor)};
}

// Uses "offscreen", which needs no display, so that the scale factor is the only thing left that
// can be reported.
DisplayEnvironment Scaled(const char* factor) {
    return Env("offscreen", "", "", "", "", "", QString::fromUtf8(factor));
}

// The platform the application asks Qt for in an environment.
struct PlatformCase {
    const char* name;
    DisplayEnvironment environment;
    // May be a list separated by semicolons, such as "wayland;xcb", and not just one name.
    const char* platform;
};

class ChosenPlatformTest : public testing::TestWithParam<PlatformCase> {};

TEST_P(ChosenPlatformTest, PrefersX11WhereADisplayIsNamed) {
    // No probes are passed: the choice rests on what the environment names, not on whether a
    // server answers there.
    EXPECT_EQ(toolkit::ChosenPlatform(GetParam().environment), GetParam().platform);
}

// The cases fix an order of precedence. A given platform or list is kept as it is; otherwise a
// named X display gives "xcb", even in a Wayland session; then a named Wayland display gives
// "wayland", with or without a session type. With neither named, a Wayland session gives
// "wayland;xcb" and anything else "xcb".
INSTANTIATE_TEST_SUITE_P(
    Environments, ChosenPlatformTest,
    testing::Values(
        PlatformCase{"given_platform_stays", Env("wayland", ":0", "wayland-1"), "wayland"},
        PlatformCase{"given_list_stays", Env("offscreen;xcb", ":0"), "offscreen;xcb"},
        PlatformCase{"x11_only", Env("", ":0"), "xcb"},
        // XWayland: the stored window position holds there, and Qt on Wayland cannot place it.
        PlatformCase{"wayland_session_with_xwayland",
                     Env("", ":0", "wayland-0", "/run/user/1", "wayland"), "xcb"},
        PlatformCase{"wayland_only", Env("", "", "wayland-0", "/run/user/1", "wayland"), "wayland"},
        PlatformCase{"wayland_only_without_session_type", Env("", "", "wayland-0"), "wayland"},
        PlatformCase{"wayland_session_nothing_named", Env("", "", "", "/run/user/1", "wayland"),
                     "wayland;xcb"},
        PlatformCase{"nothing_at_all", Env("", ""), "xcb"}),
    testing_named::CaseName());

// In a list one usable entry is enough, and when all fail the first one's reason is reported:
// "xcb;bogus" with ":9" complains about the display, not the plugin. An unnamed Wayland display is
// taken as "wayland-0". The font limit is inclusive, so 960 passes, and hex is read too: 0x186A0
// is 100000. A scale factor that does not parse, such as "2x", or does not fit a double, such as
// "1e400", is no problem, whereas "nan" and "inf" do parse and are refused.
INSTANTIATE_TEST_SUITE_P(
    Environments, DisplayProblemTest,
    testing::Values(
        DisplayCase{"default_x11_up", Env("", ":0"), ""},
        DisplayCase{"default_x11_down", Env("", ":9"),
                    R"(cannot open display ":9": no X server is reachable)"},
        DisplayCase{"default_no_display", Env("", ""), "cannot open display: DISPLAY is not set"},
        DisplayCase{"xcb_down", Env("xcb", ":9"),
                    R"(cannot open display ":9": no X server is reachable)"},
        DisplayCase{"xcb_with_options", Env("xcb:nograb", ":0"), ""},
        DisplayCase{"offscreen_needs_nothing", Env("offscreen", ""), ""},
        DisplayCase{"offscreen_with_options", Env("offscreen:fontengine=freetype", ""), ""},
        DisplayCase{"minimal_needs_nothing", Env("minimal", ":9"), ""},
        DisplayCase{"platforms_qt_checks_itself", Env("vnc", ""), ""},
        DisplayCase{"fallback_used", Env("xcb;offscreen", ""), ""},
        DisplayCase{"every_fallback_fails_first_reason", Env("xcb;wayland", ":9", "", "$RUNTIME"),
                    R"(cannot open display ":9": no X server is reachable)"},
        DisplayCase{"wayland_socket_present", Env("wayland", "", "wayland-1", "$RUNTIME"), ""},
        DisplayCase{
            "wayland_socket_missing", Env("wayland", "", "", "$RUNTIME"),
            R"(cannot open Wayland display "wayland-0": no compositor at "$RUNTIME/wayland-0")"},
        DisplayCase{"wayland_no_runtime_dir", Env("wayland-egl", "", "wayland-1"),
                    R"(cannot open Wayland display "wayland-1": XDG_RUNTIME_DIR is not set)"},
        DisplayCase{"wayland_session_falls_back_to_x11", Env("", ":0", "", "$RUNTIME", "wayland"),
                    ""},
        DisplayCase{"wayland_session_without_x11", Env("", "", "wayland-1", "$RUNTIME", "wayland"),
                    ""},
        DisplayCase{"only_wayland_named_in_an_x11_session",
                    Env("", "", "wayland-1", "$RUNTIME", "x11"), ""},
        // Plugins: a name Qt finds no plugin for, or one whose library does not load.
        DisplayCase{"unknown_plugin", Env("bogus", ":0"), R"(no plugin "bogus")"},
        DisplayCase{"unloadable_plugin", Env("broken", ":0"), "cannot be loaded"},
        DisplayCase{"name_with_a_space_is_not_trimmed", Env(" xcb", ":0"), R"(no plugin " xcb")"},
        DisplayCase{"name_in_upper_case_is_lowered", Env("XCB", ":9"),
                    R"(cannot open display ":9": no X server is reachable)"},
        DisplayCase{"unknown_then_usable", Env("bogus;offscreen", ""), ""},
        DisplayCase{"usable_x11_then_unknown", Env("xcb;bogus", ":0"), ""},
        DisplayCase{"x11_down_then_unknown", Env("xcb;bogus", ":9"),
                    R"(cannot open display ":9": no X server is reachable)"},
        DisplayCase{"unknown_wayland_variant", Env("wayland-bogus", "", "wayland-1", "$RUNTIME"),
                    R"(no plugin "wayland-bogus")"},
        DisplayCase{"platform_without_display_server", Env("eglfs", ""), ""},
        // A compositor that takes the connection and never answers.
        DisplayCase{
            "wayland_frozen", Env("wayland", "", "wayland-frozen", "$RUNTIME"),
            R"(cannot open Wayland display "wayland-frozen": the compositor did not answer)"},
        // The logical resolution Qt lays text out at.
        DisplayCase{"font_dpi_absurd", Env("offscreen", "", "", "", "", "100000"),
                    R"(QT_FONT_DPI="100000" is more than 960 dots per inch)"},
        DisplayCase{"font_dpi_in_hex", Env("offscreen", "", "", "", "", "0x186A0"),
                    R"(QT_FONT_DPI="0x186A0" is more than 960 dots per inch)"},
        DisplayCase{"font_dpi_largest", Env("offscreen", "", "", "", "", "960"), ""},
        DisplayCase{"font_dpi_not_a_number_is_ignored_as_qt_does",
                    Env("offscreen", "", "", "", "", "lots"), ""},
        // The factor Qt scales screens by: what Qt reads as a number must be one it can use.
        DisplayCase{"scale_factor_negative", Scaled("-2"),
                    R"(QT_SCALE_FACTOR="-2" is not a positive finite number)"},
        DisplayCase{"scale_factor_zero", Scaled("0"),
                    R"(QT_SCALE_FACTOR="0" is not a positive finite number)"},
        DisplayCase{"scale_factor_nan", Scaled("nan"),
                    R"(QT_SCALE_FACTOR="nan" is not a positive finite number)"},
        DisplayCase{"scale_factor_infinite", Scaled("inf"),
                    R"(QT_SCALE_FACTOR="inf" is not a positive finite number)"},
        DisplayCase{"scale_factor_fractional_with_a_space", Scaled(" 0.5"), ""},
        DisplayCase{"scale_factor_large", Scaled("48"), ""},
        DisplayCase{"scale_factor_not_a_number_is_ignored_as_qt_does", Scaled("2x"), ""},
        DisplayCase{"scale_factor_beyond_double_is_ignored_as_qt_does", Scaled("1e400"), ""},
        DisplayCase{"font_dpi_checked_before_scale_factor",
                    Env("offscreen", "", "", "", "", "100000", "-2"),
                    R"(QT_FONT_DPI="100000" is more than 960 dots per inch)"}),
    testing_named::CaseName());

TEST(CurrentDisplayEnvironmentTest, CommandLineOptionsWinOverTheEnvironment) {
    // Sets values that differ from those of the options below, so that each result shows which
    // source it came from.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("DISPLAY", ":5", 1);
    char program[] = "derivplot";
    char platformOption[] = "-platform";
    char platform[] = "offscreen";
    char displayOption[] = "--display";
    char display[] = ":7";
    // The closing null pointer is not counted in argc, hence the 5 below for six elements.
    char* argv[] = {program, platformOption, platform, displayOption, display, nullptr};
    const DisplayEnvironment fromArguments = toolkit::CurrentDisplayEnvironment(5, argv);
    EXPECT_EQ(fromArguments.platform, "offscreen");
    EXPECT_EQ(fromArguments.x11Display, ":7");
    // An argc of 1 hides the options in the same argv, so the values of the environment must come
    // through.
    const DisplayEnvironment fromEnvironment = toolkit::CurrentDisplayEnvironment(1, argv);
    EXPECT_EQ(fromEnvironment.platform, "xcb");
    EXPECT_EQ(fromEnvironment.x11Display, ":5");
}

TEST(ProbeX11DisplayTest, ReportsADisplayWithoutServer) {
    // Asks the real system and not the fake one, so the test depends on no X server running as
    // display 187.
    const auto reason = toolkit::ProbeX11Display(QStringLiteral(":187"));
    ASSERT_TRUE(reason.has_value());
    EXPECT_EQ(*reason, "no X server is reachable or it refused the connection");
}

TEST(ProbeX11DisplayTest, ReportsAMalformedDisplayName) {
    // A display name needs a colon before its number; without one the reason differs from that for
    // an unreachable server.
    EXPECT_EQ(toolkit::ProbeX11Display(QStringLiteral("no-colon-here")).value_or(QString()),
              "the display name is not valid");
}

// Initialize() must print one line and exit with status 1 rather than let Qt abort.
TEST(InitializeDeathTest, ExitsWithOneLineWhenTheDisplayCannotBeOpened) {
    // In this style the child process starts the test program afresh and runs only this test,
    // instead of carrying on from a fork of a process that may have threads. GoogleTest restores
    // its flags after each test, so each death test sets it again.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The body runs only in the child process, so the changed variables do not reach the other
    // tests.
    const auto initialize = [] {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("DISPLAY", ":187", 1);
        char program[] = "/usr/bin/derivplot";
        char* argv[] = {program, nullptr};
        int argc = 1;
        toolkit::Application.Initialize(argc, argv);
    };
    // The pattern is matched against the child's standard error, and the anchors at both ends rule
    // out any further output. The folder of the program path is expected to be gone from the
    // prefix.
    EXPECT_EXIT(initialize(), testing::ExitedWithCode(1),
                "^derivplot: cannot open display \":187\": no X server is reachable or it "
                "refused the connection\n$");
}

// Without a platform named, Initialize() picks Wayland where only a Wayland display is named,
// and says so when it cannot be opened.
TEST(InitializeDeathTest, ChoosesWaylandWhereOnlyAWaylandDisplayIsNamed) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto initialize = [] {
        // The child inherits the variables of whoever runs the tests; a platform or X display left
        // over from there would win over Wayland.
        unsetenv("QT_QPA_PLATFORM");
        unsetenv("DISPLAY");
        setenv("WAYLAND_DISPLAY", "wayland-none", 1);
        setenv("XDG_RUNTIME_DIR", "/nonexistent", 1);
        char program[] = "/usr/bin/derivplot";
        char* argv[] = {program, nullptr};
        int argc = 1;
        toolkit::Application.Initialize(argc, argv);
    };
    EXPECT_EXIT(initialize(), testing::ExitedWithCode(1),
                "^derivplot: cannot open Wayland display \"wayland-none\": no compositor at "
                "\"/nonexistent/wayland-none\"\n$");
}

// With -platform offscreen on the command line no display is needed; Qt takes its options out
// of argc and argv, and the application is named after the program file.
TEST(InitializeDeathTest, StartsOnThePlatformOfTheCommandLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto initialize = [] {
        // With both variables gone the option is the only source of a platform. Were it ignored,
        // the default "xcb" would fail for want of a display.
        unsetenv("QT_QPA_PLATFORM");
        unsetenv("DISPLAY");
        char program[] = "/usr/bin/derivplot";
        char platformOption[] = "-platform";
        char platform[] = "offscreen";
        char extra[] = "extra";
        char* argv[] = {program, platformOption, platform, extra, nullptr};
        int argc = 4;
        toolkit::Application.Initialize(argc, argv);
        // Two of the four arguments are Qt's, so 4 - 2 = 2 remain. The comparison is of pointers:
        // the very same "extra" must have moved up to index 1, with the closing null pointer right
        // behind it.
        const bool argumentsLeft = argc == 2 && argv[1] == extra && argv[2] == nullptr;
        const bool named = QCoreApplication::applicationName() ==
                           toolkit::ApplicationTitle(QCoreApplication::applicationFilePath());
        // Written to standard error because that is the stream a death test matches; the text also
        // tells which of the two checks failed.
        std::fprintf(stderr, "arguments %s, name %s\n", argumentsLeft ? "ok" : "wrong",
                     qPrintable(QCoreApplication::applicationName()));
        // Status 2 keeps a failed check apart from status 1, with which Initialize() ends when a
        // display cannot be opened.
        std::exit(argumentsLeft && named ? 0 : 2);
    };
    // The name is that of the running test program, not "derivplot" from argv, since it is derived
    // from applicationFilePath(). The pattern has no anchors, so other lines on standard error do
    // no harm.
    EXPECT_EXIT(initialize(), testing::ExitedWithCode(0), "arguments ok, name forms_display_test");
}

} // namespace
