// Fonts named by stored descriptions are drawn in an installed face: the named one where the
// system has it, else its metric-compatible free face, else whatever the system picks.
#include "support/named.h"
#include "toolkit/base/tfont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

using testing_named::PrintTo;

using toolkit::TFont;

// A negative height is a size in pixels: the default of -11 has to come out as pixelSize 11.
QFont Font(const QString& name, int height = -11) {
    TFont font;
    font.SetName(name);
    font.SetHeight(height);
    return font.ToQFont();
}

struct FaceCase {
    const char* name;
    const char* face; // drawn in
};

class FontFace : public ::testing::TestWithParam<FaceCase> {};

TEST_P(FontFace, IsDrawnInTheExpectedFace) {
    const QString name = QString::fromLatin1(GetParam().name);
    const QString face = QString::fromLatin1(GetParam().face);
    // Where the system has the named face there is no substitution to test, so the case is
    // skipped. Names that are their own expected face, such as "DejaVu Sans", still run.
    if (QFontDatabase::hasFamily(name) && name.compare(face, Qt::CaseInsensitive) != 0) {
        GTEST_SKIP() << name.toStdString() << " itself is installed here";
    }
    ASSERT_TRUE(QFontDatabase::hasFamily(face)) << face.toStdString() << " is not installed";
    const QFont font = Font(name);
    // family() is the name the conversion put in the font, while QFontInfo reports the face the
    // system really matched. Checking both catches a right name that resolves to another face.
    EXPECT_EQ(font.family(), face);
    EXPECT_EQ(QFontInfo(font).family(), face);
    EXPECT_EQ(QFontInfo(font).pixelSize(), 11);
}

INSTANTIATE_TEST_SUITE_P(Names, FontFace,
                         ::testing::Values(FaceCase{"Arial", "Liberation Sans"},
                                           FaceCase{"MS Sans Serif", "Liberation Sans"},
                                           FaceCase{"ms sans serif", "Liberation Sans"},
                                           FaceCase{"Times New Roman", "Liberation Serif"},
                                           FaceCase{"Courier New", "Liberation Mono"},
                                           FaceCase{"DejaVu Sans", "DejaVu Sans"},
                                           FaceCase{"Liberation Serif", "Liberation Serif"}),
                         testing_named::CaseName());

TEST(FontFace, AnUnknownNameIsLeftToTheSystemsFallback) {
    const QFont font = Font(QStringLiteral("No Such Face 7f3a"));
    // An unknown name passes through unchanged; the checks below only ask that the system finds
    // some face with a usable width, since which one depends on the machine.
    EXPECT_EQ(font.family(), QStringLiteral("No Such Face 7f3a"));
    EXPECT_FALSE(QFontInfo(font).family().isEmpty());
    EXPECT_GT(QFontMetrics(font).horizontalAdvance(QStringLiteral("Button1")), 0);
}

TEST(FontFace, TheFormsFontAndTheChartsShareOneFace) {
    TFont form; // MS Sans Serif, 11 pixels
    TFont chart;
    chart.SetName(QStringLiteral("Arial"));
    // At 96 dots per inch, 8 points are 8 * 96 / 72 = 10.67 pixels, which rounds to the form's 11.
    chart.SetSize(8);
    const QFont a = form.ToQFont();
    const QFont b = chart.ToQFont();
    EXPECT_EQ(QFontInfo(a).family(), QFontInfo(b).family());
    EXPECT_EQ(QFontInfo(a).pixelSize(), QFontInfo(b).pixelSize());
    // Equal advances show that both fonts measure text alike, beyond sharing a family name and a
    // size.
    EXPECT_EQ(QFontMetrics(a).horizontalAdvance(QStringLiteral("Button1")),
              QFontMetrics(b).horizontalAdvance(QStringLiteral("Button1")));
}

} // namespace
