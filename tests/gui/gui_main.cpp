// Entry point of the GUI test programs: a QApplication on the offscreen platform, then the
// tests. A test program that needs its own application object defines main() itself, and the
// linker then leaves this one out.
//
// The tests write configuration (what the save dialogs remember) into a folder of their own,
// never into the user's: XDG_CONFIG_HOME points at a fresh temporary folder.
#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    if (!config.isValid()) {
        return 1;
    }
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
