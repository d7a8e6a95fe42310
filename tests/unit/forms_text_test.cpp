// The application's title from its program file, and the error box text from an exception.
#include "support/named.h"
#include "toolkit/forms/applicationtext.h"

#include <gtest/gtest.h>

namespace {

using testing_named::PrintTo;

// Checks two string functions by exact comparison, one table of input and expected text for each.
// The title is what follows the last slash, cut at the first dot, with its first character kept
// and the rest in lower case. The error text is the message itself, with a full stop added or not
// depending on its last character alone.
struct TextCase {
    const char* name;
    QString input;
    QString expected;
};

class ApplicationTitleTest : public testing::TestWithParam<TextCase> {};

TEST_P(ApplicationTitleTest, FollowsTheProgramFileName) {
    EXPECT_EQ(toolkit::ApplicationTitle(GetParam().input), GetParam().expected);
}

// The folder has to go before the cut at the dot, or "/home/a.b/Plot" would lose its file name. A
// name that starts with a dot, or a path that ends in a slash, leaves an empty title. The first
// character may be a surrogate pair, two QChars that stay together.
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

// The comparison is by character code, not by kind of punctuation: the slash (0x2F) and the colon
// (0x3A) sort after the full stop (0x2E) and get one, so "reason:" ends in ":.", while the hyphen
// (0x2D), comma, parenthesis and space sort before it and stay last. Empty text has no last
// character and stays empty.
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

} // namespace
