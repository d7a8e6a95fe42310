// The application's title from its program file, the error box text from an exception, and a
// message made a sentence for a window (the quotation marks as the English texts have them).
#include "support/named.h"
#include "toolkit/forms/applicationtext.h"

#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

namespace {

using testing_named::PrintTo;

// Runs three text functions of the toolkit over tables of inputs and expected results. The title
// and exception suites share one case type and compare whole strings. The sentence suite compares
// twice: the text with its word joiners (U+2060) taken out, and then, on the text as returned,
// whether Qt's line breaking finds a break inside a quoted name.
struct TextCase {
    const char* name;
    QString input;
    QString expected;
};

// Two suites take the same case type, so each has its own empty fixture: GoogleTest ties a table
// to a fixture class, and one class would run both tests over both tables.
class ApplicationTitleTest : public testing::TestWithParam<TextCase> {};

TEST_P(ApplicationTitleTest, FollowsTheProgramFileName) {
    EXPECT_EQ(toolkit::ApplicationTitle(GetParam().input), GetParam().expected);
}

// The folder goes up to the last slash, then everything from the first dot; the first character
// keeps its case and the rest is lowered. "/usr/bin/DerivPlot.x86" becomes "DerivPlot", then
// "Derivplot". For ".Plot" the first dot is also the first character, so nothing is left.
INSTANTIATE_TEST_SUITE_P(
    Titles, ApplicationTitleTest,
    testing::Values(TextCase{"folder_and_extension", "/usr/bin/DerivPlot.x86", "Derivplot"},
                    TextCase{"plain_name", "derivplot", "derivplot"},
                    TextCase{"first_character_kept_lower", "/opt/dERIVPLOT", "derivplot"},
                    TextCase{"everything_from_the_first_dot", "./Project1.tar.gz", "Project1"},
                    TextCase{"relative_folders", "build/release/DERIVPLOT", "Derivplot"},
                    TextCase{"dot_in_folder_only", "/home/a.b/Plot", "Plot"},
                    TextCase{"hidden_file", "/tmp/.Plot", ""}, TextCase{"empty", "", ""},
                    TextCase{"folder_only", "/usr/bin/", ""},
                    TextCase{"cyrillic", QString::fromUtf8("/bin/ГРАФИК.bin"),
                             QString::fromUtf8("График")},
                    TextCase{"astral_first_character", QString::fromUtf8("/bin/\U0001D400BC"),
                             QString::fromUtf8("\U0001D400bc")},
                    TextCase{"digits_and_signs", "/bin/X11-Tool_2", "X11-tool_2"}),
    testing_named::CaseName());

class ExceptionTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(ExceptionTextTest, EndsWithAFullStopWhenTheLastCharacterSortsAfterIt) {
    EXPECT_EQ(toolkit::ExceptionText(GetParam().input), GetParam().expected);
}

// The order is that of character codes, with the full stop at 0x2E. Comma (0x2C), hyphen (0x2D)
// and closing parenthesis (0x29) come before it and stay last; slash (0x2F), digits, colon (0x3A)
// and letters come after it and get a stop, hence "reason:.".
INSTANTIATE_TEST_SUITE_P(
    Texts, ExceptionTextTest,
    testing::Values(TextCase{"empty", "", ""}, TextCase{"ends_in_full_stop", "Done.", "Done."},
                    TextCase{"ends_in_exclamation", "Stop!", "Stop!"},
                    TextCase{"ends_in_letter", "Out of memory", "Out of memory."},
                    TextCase{"ends_in_digit", "Error 42", "Error 42."},
                    TextCase{"ends_in_slash", "see /tmp/", "see /tmp/."},
                    TextCase{"ends_in_comma", "a,", "a,"}, TextCase{"ends_in_hyphen", "a-", "a-"},
                    TextCase{"ends_in_space", "trailing ", "trailing "},
                    TextCase{"ends_in_closing_parenthesis", "(a)", "(a)"},
                    TextCase{"ends_in_colon", "reason:", "reason:."},
                    TextCase{"ends_in_non_ascii", QString::fromUtf8("Ошибка"),
                             QString::fromUtf8("Ошибка.")},
                    TextCase{"only_a_full_stop", ".", "."}),
    testing_named::CaseName());

// What is shown, word joiners aside, and whether its names can break across lines.
struct SentenceCase {
    const char* name;
    QString message;
    QString sentence;
    // Also true for a message without any quoted name, since no break can then be found inside
    // one.
    bool namesWhole;
};

// Whether a line may break between two characters of a quoted name in `text`.
bool BreaksInsideAName(const QString& text) {
    // The finder gets the text with its joiners, as they are what forbids the breaks.
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    bool inName = false;
    QChar previous; // word joiners aside
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skipping the joiner leaves `previous` at the last visible character, so the tests for a
        // quote or backslash before this one see through it.
        if (text[i] == QChar(0x2060)) {
            continue;
        }
        // A boundary at i is a break before text[i]; both count UTF-16 units.
        lines.setPosition(i);
        // A quote after a backslash belongs to the name and does not end it. Breaks just before
        // the closing quote or just after a quote are not counted.
        if (text[i] == QLatin1Char('"') && previous != QLatin1Char('\\')) {
            inName = !inName;
        } else if (inName && previous != QLatin1Char('"') && lines.isAtBoundary()) {
            return true;
        }
        previous = text[i];
    }
    return false;
}

class SentenceTest : public testing::TestWithParam<SentenceCase> {};

TEST_P(SentenceTest, StartsWithACapitalEndsWithAFullStopAndKeepsShortNamesOnOneLine) {
    const SentenceCase& c = GetParam();
    const QString shown = toolkit::Sentence(c.message);
    // Joiners are removed from a copy, because the next check needs them in place.
    EXPECT_EQ(QString(shown).remove(QChar(0x2060)), c.sentence);
    EXPECT_EQ(BreaksInsideAName(shown), !c.namesWhole) << shown.toStdString();
}

// 55 characters long: its first 48, up to "/ch", must stay whole, while the full path may break.
const QString kLong = QStringLiteral("/home/user/a-folder-with-a-long-name/and/more/chart.png");

// Unlike the exception text, a sentence ending in a parenthesis does get a full stop; one ending
// in an ellipsis does not. A message opening with a quoted name keeps that name's case.
INSTANTIATE_TEST_SUITE_P(
    Messages, SentenceTest,
    testing::Values(
        SentenceCase{
            "missing_folder",
            R"(cannot write "/nonexistent/chart.png": the folder "/nonexistent" does not exist)",
            R"(Cannot write "/nonexistent/chart.png": the folder "/nonexistent" does not exist.)",
            true},
        SentenceCase{"spaces_and_hyphens_in_a_name",
                     R"(cannot write "/my pictures/a-b c.svg": it is a folder)",
                     R"(Cannot write "/my pictures/a-b c.svg": it is a folder.)", true},
        SentenceCase{"escaped_quote_in_a_name", R"(cannot write "/tmp/a\"b/c": it is a folder)",
                     R"(Cannot write "/tmp/a\"b/c": it is a folder.)", true},
        SentenceCase{"exactly_the_longest_whole_name", "cannot write \"" + kLong.left(48) + "\"",
                     "Cannot write \"" + kLong.left(48) + "\".", true},
        // Longer than a line of the box: it may break where it must.
        SentenceCase{"long_name", "cannot write \"" + kLong + "\"",
                     "Cannot write \"" + kLong + "\".", false},
        SentenceCase{"ends_in_parenthesis",
                     "a name in the path is longer than the system allows (255 bytes)",
                     "A name in the path is longer than the system allows (255 bytes).", true},
        SentenceCase{"ends_in_full_stop", "done.", "Done.", true},
        SentenceCase{"ends_in_ellipsis", QString::fromUtf8("wait…"), QString::fromUtf8("Wait…"),
                     true},
        SentenceCase{"starts_with_a_name", R"("/x" is not a folder)", R"("/x" is not a folder.)",
                     true},
        SentenceCase{"unpaired_quote", R"(it is "odd)", R"(It is "odd.)", true},
        SentenceCase{"cyrillic", QString::fromUtf8("не удаётся"), QString::fromUtf8("Не удаётся."),
                     true},
        SentenceCase{"empty", "", "", true}),
    testing_named::CaseName());

} // namespace
