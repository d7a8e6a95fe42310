// The check before Qt starts asks neither display servers nor platform plugins, which Qt asks
// anyway; a start that takes long asks the servers. What the program says when a plugin or a
// display fails stays what the full check says, once Qt has failed.
#include "support/named.h"
#include "toolkit/forms/displayenvironment.h"
#include "toolkit/forms/tapplication.h"

#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using testing_named::PrintTo;

using toolkit::DisplayEnvironment;
using toolkit::DisplayProbes;

// A system where the plugins "xcb", "offscreen" and "wayland" exist, "broken" exists but does not
// load, the X server ":0" is up and no other, and no Wayland compositor answers. It counts what
// it is asked.
struct FakeSystem {
    int asked = 0;

    DisplayProbes Probes() {
        return {
            [this](const QString& platform) -> std::optional<QString> {
                ++asked;
                if (platform == QLatin1String("broken")) {
                    return QStringLiteral("plugin \"broken\" cannot be loaded");
                }
                if (platform == QLatin1String("xcb") || platform == QLatin1String("offscreen")) {
                    return std::nullopt;
                }
                return QStringLiteral("no plugin \"%1\"").arg(platform);
            },
            [this](const QString& display) -> std::optional<QString> {
                ++asked;
                if (display == QLatin1String(":0")) {
                    return std::nullopt;
                }
                return QStringLiteral("no X server");
            },
            [this](const QString&) -> std::optional<QString> {
                ++asked;
                return QStringLiteral("no compositor");
            },
        };
    }
};

struct StartCase {
    const char* name;
    QString platform;
    QString x11Display;
    QString fontDpi;
    // What the check before the start says; empty: Qt is let try.
    QString beforeStart;
    // What the check of a start that takes long says; empty: Qt is let wait.
    QString whileStarting;
    // What the full check says, also after Qt has failed; empty: nothing is at fault.
    QString full;
    // Whether the check before the start asks the system anything.
    bool asksBeforeStart;
    QString scaleFactor = {};
};

class PlatformStart : public testing::TestWithParam<StartCase> {
protected:
    static DisplayEnvironment Environment() {
        DisplayEnvironment environment;
        environment.platform = GetParam().platform;
        environment.x11Display = GetParam().x11Display;
        environment.waylandDisplay = QStringLiteral("/nonexistent/wayland-0");
        environment.fontDpi = GetParam().fontDpi;
        environment.scaleFactor = GetParam().scaleFactor;
        return environment;
    }
};

TEST_P(PlatformStart, AsksOnlyWhereQtCannotTellAndKeepsTheFullChecksReasons) {
    FakeSystem system;
    const auto before = toolkit::DisplayProblemBeforeStart(Environment(), system.Probes());
    EXPECT_EQ(before.value_or(QString()), GetParam().beforeStart);
    EXPECT_EQ(system.asked > 0, GetParam().asksBeforeStart);
    const auto whileStarting = toolkit::DisplayProblemWhileStarting(Environment(), system.Probes());
    EXPECT_EQ(whileStarting.value_or(QString()), GetParam().whileStarting);
    const auto full = toolkit::DisplayProblem(Environment(), system.Probes());
    EXPECT_EQ(full.value_or(QString()), GetParam().full);
}

const QString kNoX = QStringLiteral(R"(cannot open display ":9": no X server)");
const QString kNoDisplay = QStringLiteral("cannot open display: DISPLAY is not set");
const QString kNoWaylandPlugin = QStringLiteral(R"(no plugin "wayland")");

INSTANTIATE_TEST_SUITE_P(
    Environments, PlatformStart,
    testing::Values(
        StartCase{"x11_up", "xcb", ":0", "", "", "", "", false},
        StartCase{"offscreen", "offscreen", "", "", "", "", "", false},
        // Qt fails on these at once, and the full check names the plugin or the display.
        StartCase{"unknown_plugin", "bogus", ":0", "", "", "", R"(no plugin "bogus")", false},
        StartCase{"unloadable_plugin", "broken", "", "", "", "",
                  R"(plugin "broken" cannot be loaded)", false},
        StartCase{"unknown_then_x11_down", "bogus;xcb", ":9", "", "", "", R"(no plugin "bogus")",
                  false},
        StartCase{"x11_down_then_unknown", "xcb;bogus", ":9", "", "", "", kNoX, false},
        // Qt could wait for ever on these: a long start asks the servers.
        StartCase{"x11_down", "xcb", ":9", "", "", kNoX, kNoX, false},
        StartCase{"x11_down_then_wayland_without_plugin", "xcb;wayland", ":9", "", "", kNoX, kNoX,
                  false},
        // Told without a server: the reason is the full check's, a plugin's first.
        StartCase{"x11_without_display", "xcb", "", "", kNoDisplay, kNoDisplay, kNoDisplay, true},
        StartCase{"wayland_without_plugin_or_compositor", "wayland", "", "", kNoWaylandPlugin,
                  kNoWaylandPlugin, kNoWaylandPlugin, true},
        StartCase{"font_dpi_absurd", "offscreen", "", "100000",
                  R"(QT_FONT_DPI="100000" is more than 960 dots per inch)",
                  R"(QT_FONT_DPI="100000" is more than 960 dots per inch)",
                  R"(QT_FONT_DPI="100000" is more than 960 dots per inch)", false},
        StartCase{"scale_factor_negative", "xcb", ":9", "",
                  R"(QT_SCALE_FACTOR="-2" is not a positive finite number)",
                  R"(QT_SCALE_FACTOR="-2" is not a positive finite number)",
                  R"(QT_SCALE_FACTOR="-2" is not a positive finite number)", false, "-2"}),
    testing_named::CaseName());

TEST(WaitsForDisplayServer, WhereACandidateConnectsToOne) {
    const auto waits = [](const char* platform) {
        DisplayEnvironment environment;
        environment.platform = QString::fromLatin1(platform);
        return toolkit::WaitsForDisplayServer(environment);
    };
    EXPECT_TRUE(waits("xcb"));
    EXPECT_TRUE(waits("offscreen;wayland-egl"));
    EXPECT_TRUE(waits("XCB:nograb"));
    EXPECT_FALSE(waits("offscreen"));
    EXPECT_FALSE(waits("minimal;eglfs"));
    EXPECT_TRUE(waits("")); // Qt's default: X11
}

TEST(RememberingProbes, AskTheSystemOncePerArgument) {
    int asked = 0;
    const auto probe = [&asked](const QString& argument) -> std::optional<QString> {
        ++asked;
        if (argument == QLatin1String(":0")) {
            return std::nullopt;
        }
        return QStringLiteral("down ") + argument;
    };
    const DisplayProbes probes = toolkit::RememberingProbes({probe, probe, probe});
    EXPECT_EQ(probes.x11(QStringLiteral(":9")).value_or(QString()), "down :9");
    EXPECT_EQ(probes.x11(QStringLiteral(":9")).value_or(QString()), "down :9");
    EXPECT_FALSE(probes.x11(QStringLiteral(":0")).has_value());
    EXPECT_FALSE(probes.x11(QStringLiteral(":0")).has_value());
    EXPECT_EQ(asked, 2);
    // Each probe keeps answers of its own.
    EXPECT_EQ(probes.wayland(QStringLiteral(":9")).value_or(QString()), "down :9");
    EXPECT_EQ(asked, 3);
}

void InitializeOn(const char* platform) {
    setenv("QT_QPA_PLATFORM", platform, 1);
    char program[] = "/usr/bin/derivplot";
    char* argv[] = {program, nullptr};
    int argc = 1;
    toolkit::Application.Initialize(argc, argv);
    std::exit(0);
}

// Qt fails to find the plugin; the program says which there are, in one line.
TEST(PlatformStartDeathTest, NamesTheMissingPluginAndThoseThereAre) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(InitializeOn("bogus"), testing::ExitedWithCode(1),
                "^derivplot: there is no Qt platform plugin \"bogus\" \\(there are: [^\n]*"
                "offscreen[^\n]*\\)\n$");
}

// A platform plugin whose library needs a library the system does not have: Qt's minimal plugin,
// its key and the name of one library it needs changed (each to a name of the same length).
class BrokenPlugin : public testing::Test {
protected:
    void SetUp() override {
        QFile original(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                       QStringLiteral("/platforms/libqminimal.so"));
        if (!original.open(QIODevice::ReadOnly)) {
            GTEST_SKIP() << "Qt's minimal platform plugin is not installed";
        }
        QByteArray library = original.readAll();
        const qsizetype key = library.indexOf(QByteArrayLiteral("dKeys\x81gminimal"));
        const qsizetype needed = library.indexOf(QByteArrayLiteral("libQt6Gui.so.6\0"));
        if (key < 0 || needed < 0) {
            GTEST_SKIP() << "the minimal plugin is not laid out as expected";
        }
        library.replace(key + 7, 7, "brokenx");
        library.replace(needed, 14, "libQt6Gux.so.6");
        ASSERT_TRUE(m_folder.isValid());
        QFile broken(m_folder.filePath(QStringLiteral("libqbrokenx.so")));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        ASSERT_EQ(broken.write(library), library.size());
    }

    QTemporaryDir m_folder;
};

// Qt finds the plugin and fails to load it; the program says why, as the library loader does.
TEST_F(BrokenPlugin, IsNamedWithTheReasonItDoesNotLoad) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("QT_QPA_PLATFORM_PLUGIN_PATH", qPrintable(m_folder.path()), 1);
    EXPECT_EXIT(InitializeOn("brokenx"), testing::ExitedWithCode(1),
                "^derivplot: the Qt platform plugin \"brokenx\" cannot be loaded: Cannot load "
                "library [^\n]*libqbrokenx.so: \\(libQt6Gux.so.6: cannot open shared object "
                "file: No such file or directory\\)\n$");
    unsetenv("QT_QPA_PLATFORM_PLUGIN_PATH");
}

} // namespace
