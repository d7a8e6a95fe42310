// Entry point of the GUI test programs: a QApplication on the offscreen platform, with one
// 1280 x 1024 screen as the end-to-end tests' X server has, then the tests. A test program that
// needs its own application object defines main() itself, and the linker then leaves this one
// out.
//
// The tests write configuration (what the save dialogs remember) into a folder of their own,
// never into the user's: XDG_CONFIG_HOME points at a fresh temporary folder.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QTemporaryDir config;
    QFile screens(config.filePath(QStringLiteral("screens.json")));
    if (!config.isValid() || !screens.open(QIODevice::WriteOnly) ||
        screens.write(R"({"screens": [{"name": "screen", "width": 1280, "height": 1024}]})") < 0) {
        return 1;
    }
    screens.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
