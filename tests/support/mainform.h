#pragma once
// The program's main form as the program makes it, for tests of the form and of the chart on
// it: created by the application object, shown and active. A fresh form per test. What reaches
// the application's error display is kept in `errors` rather than shown in a message box.
// A fixture built on it calls MainFormTest::SetUp() and TearDown() from its own.

#include "ui/unit1.h"

#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace testing_fixtures {

// What the application's error display was given once.
struct ShownError {
    QString title;
    QString text;
};

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Clicks the button and lets the form process what that sent: the queued redraw, the repaint.
    void Press();

    TForm1* form = nullptr;
    std::vector<ShownError> errors;
};

} // namespace testing_fixtures
