// Entry point of the GUI test programs: a QApplication on the offscreen platform, then the
// tests. A test program that needs its own application object defines main() itself, and the
// linker then leaves this one out.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
