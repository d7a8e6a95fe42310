// The main form as the user meets it, on the offscreen platform: a fresh form per test, rendered
// to an image and inspected by pixel and by object.
#include "curves/curves.h"
#include "support/events.h"
#include "support/mainform.h"
#include "support/named.h"
#include "support/pixels.h"
#include "toolkit/base/qtcolour.h"
#include "toolkit/forms/tapplication.h"
#include "toolkit/points/faultinjection.h"
#include "toolkit/points/pointstore.h"
#include "ui/unit1.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <limits>
#include <memory>

namespace {

using testing_named::PrintTo;

using testing_events::Settle;

using toolkit::Application;

class MainForm : public testing_fixtures::MainFormTest {
protected:
    void TearDown() override {
        toolkit::testing::ClearAddFailure();
        MainFormTest::TearDown();
    }

    QImage Chart() const {
        return form->Chart1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    QImage Window() const { return form->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Pixels of `area` (the whole image when null) of this colour, alpha aside.
    static int Count(const QImage& image, QRgb colour, QRect area = {}) {
        return testing_pixels::Count(image, area.isNull() ? image.rect() : area,
                                     [colour](QRgb p) { return ((p ^ colour) & 0xFFFFFF) == 0; });
    }
    // The plot area inside its frame.
    QRect Inside() const { return form->Chart1->PlotArea().adjusted(1, 1, -1, -1); }
};

constexpr QRgb kRed = 0xFF0000;
constexpr QRgb kBlue = 0x0000FF;
constexpr QRgb kGreen = 0x008000;

TEST_F(MainForm, CreationReplacesTheStoredTitleAndColours) {
    EXPECT_EQ(form->Chart1->Title()->Text()->Strings(),
              QStringList({QStringLiteral("Графики функции y=e^sin(2x)"),
                           QStringLiteral("и ее производной")}));
    EXPECT_EQ(form->Series1->Title(), QStringLiteral("y=e^sin(2x)"));
    EXPECT_EQ(form->Series2->Title(), QStringLiteral("y=2*cos(2x)*exp(sin(2x)"));
    EXPECT_EQ(form->Series1->SeriesColor(), 0x000000FFu);
    EXPECT_EQ(form->Series2->SeriesColor(), 0x00FF0000u);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(XMin), 0xC00921FB54442D18u);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(XMax), 0x400921FB54442D18u);
    EXPECT_EQ(form->Chart1->SeriesCount(), 2);
    EXPECT_EQ(form->Chart1->Series(0), form->Series1);
    EXPECT_EQ(form->Chart1->Series(1), form->Series2);
}

TEST_F(MainForm, StoredLayout) {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Form1"));
    EXPECT_EQ(form->Chart1->geometry(), QRect(24, 8, 689, 385));
    EXPECT_EQ(form->Button1->geometry(), QRect(288, 416, 161, 41));
    EXPECT_EQ(form->Button1->text(), QStringLiteral("Button1"));
    EXPECT_TRUE(form->Button1->hasFocus());
    EXPECT_TRUE(form->Button1->isDefault());
    EXPECT_EQ(form->Chart1->focusPolicy(), Qt::NoFocus);
}

TEST_F(MainForm, BeforeAPressTheLegendShowsBothSamplesAndNoCurveIsDrawn) {
    const QImage image = Chart();
    EXPECT_EQ(form->Series1->Count(), 0);
    EXPECT_EQ(form->Series2->Count(), 0);
    // The legend's two samples, outside the plot area.
    EXPECT_GT(Count(image, kRed), 5);
    EXPECT_GT(Count(image, kBlue), 5);
    EXPECT_EQ(Count(image, kRed, Inside()), 0);
    EXPECT_EQ(Count(image, kBlue, Inside()), 0);
    // The stored green never shows.
    EXPECT_EQ(Count(Window(), kGreen), 0);
}

TEST_F(MainForm, TitleIsDrawnAsTwoBlueLinesAboveThePlot) {
    const QImage image = Chart();
    const QRect above(0, 0, image.width(), form->Chart1->PlotArea().top());
    // Blue title text: count the rows that hold blue pixels and group them into lines.
    int lines = 0;
    bool inLine = false;
    for (int y = above.top(); y < above.bottom(); ++y) {
        const bool blue = Count(image, 0x0000FF, QRect(0, y, image.width(), 1)) > 0;
        lines += blue && !inLine;
        inLine = blue;
    }
    EXPECT_EQ(lines, 2);
}

TEST_F(MainForm, OnePressAddsSixHundredTwentyNinePointsAndDrawsBothCurves) {
    Press();
    EXPECT_EQ(form->Series1->Count(), 629);
    EXPECT_EQ(form->Series2->Count(), 629);
    const QImage image = Chart();
    EXPECT_GT(Count(image, kRed, Inside()), 600);
    EXPECT_GT(Count(image, kBlue, Inside()), 600);
    EXPECT_EQ(Count(Window(), kGreen), 0);
    // The series hold exactly what the sampling run computes.
    EXPECT_EQ(form->Series1->Points().X(0), -3.141592653589793);
    EXPECT_EQ(form->Series1->Points().Y(0), Func(-3.141592653589793));
    EXPECT_EQ(form->Series2->Points().Y(628), Deriv(form->Series2->Points().X(628)));
}

TEST_F(MainForm, ASecondPressDoublesThePointsAndLeavesTheDrawingAsItWas) {
    Press();
    const QImage once = Window();
    Press();
    EXPECT_EQ(form->Series1->Count(), 1258);
    EXPECT_EQ(form->Series2->Count(), 1258);
    for (int i = 0; i + 1 < 1258; i += 2) {
        ASSERT_EQ(form->Series1->Points().X(i), form->Series1->Points().X(i + 1)) << i;
    }
    EXPECT_TRUE(Window() == once);
}

// Keys sent to the focused widget, and whether each makes a press.
struct KeyCase {
    const char* name;
    Qt::Key key;
    int points;
};

class MainFormKeys : public MainForm, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MainFormKeys, PressTheButtonOrNot) {
    QWidget* focused = QApplication::focusWidget();
    ASSERT_EQ(focused, form->Button1);
    QTest::keyClick(focused, GetParam().key);
    Settle();
    EXPECT_EQ(form->Series1->Count(), GetParam().points);
    EXPECT_EQ(form->Series2->Count(), GetParam().points);
    EXPECT_TRUE(form->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Keys, MainFormKeys,
                         ::testing::Values(KeyCase{"Return", Qt::Key_Return, 629},
                                           KeyCase{"Enter", Qt::Key_Enter, 629},
                                           KeyCase{"Space", Qt::Key_Space, 629},
                                           KeyCase{"Escape", Qt::Key_Escape, 0}),
                         testing_named::CaseName());

TEST_F(MainForm, ResizingMovesNothingAndASmallWindowScrolls) {
    for (const QSize size : {QSize(300, 200), QSize(1200, 900), QSize(720, 470), QSize(1, 1)}) {
        form->resize(size);
        Settle();
        EXPECT_EQ(form->Chart1->geometry(), QRect(24, 8, 689, 385)) << size.width();
        EXPECT_EQ(form->Button1->geometry(), QRect(288, 416, 161, 41)) << size.width();
    }
    form->resize(400, 300);
    Settle();
    EXPECT_TRUE(form->HorzScrollBar()->isVisible());
    EXPECT_TRUE(form->VertScrollBar()->isVisible());
    form->resize(1000, 800);
    Settle();
    EXPECT_FALSE(form->HorzScrollBar()->isVisible());
    EXPECT_FALSE(form->VertScrollBar()->isVisible());
}

TEST_F(MainForm, AFloatingPointFaultInAPressIsShownAndTheNextPressComputesTheSameBits) {
    // A fresh press, for comparison.
    Press();
    std::vector<double> fresh;
    for (int i = 0; i < form->Series2->Count(); ++i) {
        fresh.push_back(form->Series2->Points().Y(i));
    }
    // An infinite start makes the first curve value an invalid operation.
    XMin = -std::numeric_limits<double>::infinity();
    Press();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].title, Application.Title());
    EXPECT_THAT(errors[0].text.toStdString(),
                ::testing::HasSubstr("Invalid floating point operation"));
    EXPECT_EQ(form->Series1->Count(), 629);
    EXPECT_TRUE(form->isVisible());
    // The loop goes on and, with the bounds back, a press adds the same bits as before.
    InitRange();
    Press();
    ASSERT_EQ(form->Series2->Count(), 1258);
    for (int i = 0; i < 629; ++i) {
        ASSERT_EQ(std::bit_cast<std::uint64_t>(form->Series2->Points().Y(2 * i + 1)),
                  std::bit_cast<std::uint64_t>(fresh[static_cast<std::size_t>(i)]))
            << i;
    }
    EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0);
}

TEST_F(MainForm, AStormOfPressesThroughTheEventLoopKeepsEveryPointInOrder) {
    constexpr int kPresses = 5000;
    for (int i = 0; i < kPresses; ++i) {
        QTest::keyClick(form->Button1, Qt::Key_Space);
        if (i % 50 == 0) {
            Settle();
        }
    }
    Settle();
    EXPECT_TRUE(errors.empty());
    for (auto* series : {form->Series1, form->Series2}) {
        const auto& points = series->Points();
        ASSERT_EQ(points.Count(), 629 * kPresses);
        // Each abscissa kPresses times in a row, the abscissae ascending.
        for (int i = 0; i < points.Count(); i += kPresses) {
            ASSERT_EQ(points.X(i), points.X(i + kPresses - 1)) << i;
            if (i > 0) {
                ASSERT_LT(points.X(i - 1), points.X(i)) << i;
            }
        }
    }
    // Still responsive: one more press is drawn as the first was.
    Press();
    EXPECT_EQ(form->Series1->Count(), 629 * (kPresses + 1));
    EXPECT_GT(Count(Chart(), kRed, Inside()), 600);
}

// Memory running out at the k-th point of a press: the points so far stay, the error is shown,
// and the next press works.
class MainFormFault : public MainForm, public ::testing::WithParamInterface<int> {};

TEST_P(MainFormFault, APointThatCannotBeAddedStopsThePressAndIsShown) {
    const int k = GetParam();
    toolkit::testing::FailAddAfter(k);
    QTest::keyClick(form->Button1, Qt::Key_Space);
    Settle();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].title, Application.Title());
    EXPECT_FALSE(errors[0].text.isEmpty());
    // Adds alternate between the series: the k-th add failed and nothing after it ran.
    EXPECT_EQ(form->Series1->Count() + form->Series2->Count(), k);
    EXPECT_EQ(form->Series1->Count(), (k + 1) / 2);
    Press();
    EXPECT_EQ(form->Series1->Count(), (k + 1) / 2 + 629);
    EXPECT_EQ(form->Series2->Count(), k / 2 + 629);
    for (auto* series : {form->Series1, form->Series2}) {
        const auto& points = series->Points();
        for (int i = 1; i < points.Count(); ++i) {
            ASSERT_LE(points.X(i - 1), points.X(i)) << i;
        }
    }
    EXPECT_TRUE(form->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Fault, MainFormFault, ::testing::Values(0, 1, 2, 629, 1256, 1257));

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    Application.Initialize(argc, argv);
    const int status = RUN_ALL_TESTS();
    Application.Run(); // no main form left: returns at once and shuts Qt down
    return status;
}
