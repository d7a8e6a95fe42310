// Rescaling a layout made for 96 pixels per inch and a text height of 13; a window's stored frame
// brought onto the screen.
#include "support/named.h"
#include "toolkit/forms/scaling.h"

#include <gtest/gtest.h>

namespace {

using testing_named::PrintTo;

// Pins the integer arithmetic that rescales a form: a rounded multiply-then-divide, the font
// height for another resolution, and a control's rectangle for another text height. Tables of
// cases drive the first and the last through parameterised tests, while font heights are checked
// directly. The expected values share one rounding rule, to the nearest integer with halves away
// from zero. No case divides by zero, so that input is left unpinned.
struct MulDivCase {
    const char* name;
    int number, numerator, denominator, expected;
};

class MulDivTest : public testing::TestWithParam<MulDivCase> {};

TEST_P(MulDivTest, RoundsToNearestWithHalvesAwayFromZero) {
    const MulDivCase& c = GetParam();
    EXPECT_EQ(toolkit::MulDiv(c.number, c.numerator, c.denominator), c.expected);
}

// The sign of the quotient decides which way a half goes: -11*144/96 is -16.5 and gives -17, and
// with both signs negative it gives 17. Adding a half and truncating would turn -16.5 into -16.
INSTANTIATE_TEST_SUITE_P(Cases, MulDivTest,
                         testing::Values(MulDivCase{"exact", 26, 3, 2, 39},
                                         MulDivCase{"below_half", 10, 1, 3, 3},
                                         MulDivCase{"above_half", 20, 1, 3, 7},
                                         MulDivCase{"half_up", 5, 1, 2, 3},
                                         MulDivCase{"negative_half", -11, 144, 96, -17},
                                         MulDivCase{"negative_denominator", 11, 144, -96, -17},
                                         MulDivCase{"both_negative", -11, 144, -96, 17},
                                         // The product overflows 32 bits; the result does not.
                                         MulDivCase{"wide_product", 2000000000, 3, 4, 1500000000}),
                         testing_named::CaseName());

TEST(ScaledFontHeightTest, FollowsTheResolution) {
    EXPECT_EQ(toolkit::ScaledFontHeight(-11, 96, 96), -11);
    EXPECT_EQ(toolkit::ScaledFontHeight(-11, 120, 96), -14); // -13.75
    EXPECT_EQ(toolkit::ScaledFontHeight(-11, 144, 96), -17); // -16.5
    EXPECT_EQ(toolkit::ScaledFontHeight(-11, 192, 96), -22);
    EXPECT_EQ(toolkit::ScaledFontHeight(13, 144, 96), 20); // 19.5, a cell height
}

struct BoundsCase {
    const char* name;
    QRect bounds;
    int newTextHeight;
    QRect expected;
};

class ScaledBoundsTest : public testing::TestWithParam<BoundsCase> {};

// Width and height come from the rounded edges, not from scaling the size. The right edge is x +
// width, one more than QRect::right(): for the chart at 20 it is 713, which becomes 1097, and 1097
// - 37 gives the width 1060.
TEST_P(ScaledBoundsTest, ScalesTheEdges) {
    const BoundsCase& c = GetParam();
    EXPECT_EQ(toolkit::ScaledBounds(c.bounds, c.newTextHeight, 13), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ScaledBoundsTest,
    testing::Values(
        BoundsCase{"same_text_height", QRect(24, 8, 689, 385), 13, QRect(24, 8, 689, 385)},
        // 24*20/13 = 36.9, 8*20/13 = 12.3, right 713*20/13 = 1096.9, bottom 393*20/13 = 604.6
        BoundsCase{"chart_at_20", QRect(24, 8, 689, 385), 20, QRect(37, 12, 1060, 593)},
        // 288*20/13 = 443.1, 416*20/13 = 640, right 449*20/13 = 690.8, bottom 457*20/13 = 703.1
        BoundsCase{"button_at_20", QRect(288, 416, 161, 41), 20, QRect(443, 640, 248, 63)},
        BoundsCase{"doubled", QRect(288, 416, 161, 41), 26, QRect(576, 832, 322, 82)},
        // 10*16/13 = 12.3 and 11*16/13 = 13.5: a one-pixel control at 10 grows to two pixels.
        BoundsCase{"edges_round_apart", QRect(10, 10, 1, 1), 16, QRect(12, 12, 2, 2)}),
    testing_named::CaseName());

// Holds only because both controls round the same shared edge, 17. At text height 14 it becomes
// 18, and the first control runs from 8 with width 10; scaling the width by itself would give 11
// and overlap the second by a pixel.
TEST(ScaledBoundsTest, AdjacentControlsStayAdjacent) {
    const QRect first(7, 0, 10, 5);
    const QRect second(17, 0, 10, 5); // starts where the first ends
    for (int textHeight = 14; textHeight <= 40; ++textHeight) {
        const QRect a = toolkit::ScaledBounds(first, textHeight, 13);
        const QRect b = toolkit::ScaledBounds(second, textHeight, 13);
        EXPECT_EQ(a.x() + a.width(), b.x()) << "text height " << textHeight;
    }
}

// A window's frame, the screen's available area, and where the window opens.
struct FitCase {
    const char* name;
    QRect bounds;
    QRect area;
    QRect expected;
};

class FittedBoundsTest : public testing::TestWithParam<FitCase> {};

TEST_P(FittedBoundsTest, KeepsWhatFitsCutsTheSizeThenMovesTheLeast) {
    const FitCase& c = GetParam();
    EXPECT_EQ(toolkit::FittedBounds(c.bounds, c.area), c.expected);
}

// The main window's frame, 212,127 754x514, on 1280x1024 pixels at device pixel ratios 1, 1.5
// (853x682 device-independent pixels) and 2 (640x512).
const QRect kStored(212, 127, 754, 514);

INSTANTIATE_TEST_SUITE_P(
    Screens, FittedBoundsTest,
    testing::Values(
        FitCase{"fits", kStored, QRect(0, 0, 1280, 1024), kStored},
        FitCase{"exactly_fits", QRect(0, 0, 1280, 1024), QRect(0, 0, 1280, 1024),
                QRect(0, 0, 1280, 1024)},
        FitCase{"ratio_1_5_moves_left", kStored, QRect(0, 0, 853, 682), QRect(99, 127, 754, 514)},
        FitCase{"ratio_2_fills_the_screen", kStored, QRect(0, 0, 640, 512), QRect(0, 0, 640, 512)},
        FitCase{"too_wide_only", kStored, QRect(0, 0, 700, 1000), QRect(0, 127, 700, 514)},
        // A panel above and left: the area starts at 40,30.
        FitCase{"area_not_at_the_origin", QRect(0, 0, 300, 200), QRect(40, 30, 1240, 994),
                QRect(40, 30, 300, 200)},
        FitCase{"below_and_right_of_the_area", QRect(1200, 1000, 300, 200), QRect(0, 0, 1280, 1024),
                QRect(980, 824, 300, 200)},
        FitCase{"above_and_left_of_the_area", QRect(-500, -50, 300, 200), QRect(0, 0, 1280, 1024),
                QRect(0, 0, 300, 200)},
        // A second screen to the right of the first, 1920 wide.
        FitCase{"second_screen", QRect(3500, 100, 754, 514), QRect(1280, 0, 1920, 1080),
                QRect(2446, 100, 754, 514)}),
    testing_named::CaseName());

} // namespace
