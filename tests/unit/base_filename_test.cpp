// File names as bytes and names in messages: any byte string survives the trip through a
// QString exactly, and a quoted name is always one line that tells its bytes apart.
#include "support/named.h"
#include "toolkit/base/filename.h"
#include "toolkit/base/quoted.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace {

using testing_named::PrintTo;

using toolkit::FileNameBytes;
using toolkit::FileNameFromBytes;
using toolkit::Quoted;

struct NameCase {
    const char* name;
    QByteArray bytes;
    // The name as a message quotes it (UTF-8).
    const char* quoted;
};

class FileNameRoundTrip : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNameRoundTrip, KeepsTheBytesAndQuotesThemOnOneLine) {
    const QString text = FileNameFromBytes(GetParam().bytes);
    EXPECT_EQ(FileNameBytes(text), GetParam().bytes);
    EXPECT_EQ(Quoted(text).toUtf8(), QByteArray(GetParam().quoted));
    // Valid UTF-8 reads as Qt reads it.
    if (QString::fromUtf8(GetParam().bytes).toUtf8() == GetParam().bytes) {
        EXPECT_EQ(text, QString::fromUtf8(GetParam().bytes));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileNameRoundTrip,
    ::testing::Values(
        NameCase{"ascii", "chart.png", R"("chart.png")"},
        NameCase{"cyrillic", "график.png", R"("график.png")"},
        NameCase{"four_byte_character", "\xf0\x9f\x93\x88.svg", "\"\xf0\x9f\x93\x88.svg\""},
        NameCase{"latin1_bytes", "bad\xff\xfe.csv", R"("bad\xff\xfe.csv")"},
        NameCase{"stray_continuation_byte", "a\x80z", R"("a\x80z")"},
        NameCase{"cut_short_sequence", "a\xe2\x82", R"("a\xe2\x82")"},
        NameCase{"overlong_slash", "\xc0\xaf", R"("\xc0\xaf")"},
        NameCase{"encoded_surrogate", "\xed\xb2\x80", R"("\xed\xb2\x80")"},
        NameCase{"past_the_last_code_point", "\xf4\x90\x80\x80", R"("\xf4\x90\x80\x80")"},
        NameCase{"newline_and_tab", "a\nb\tc\rd", R"("a\nb\tc\rd")"},
        NameCase{"other_controls", "\x01\x1b[31m\x7f", R"("\u0001\u001b[31m\u007f")"},
        NameCase{"c1_control_and_line_separator", "\xc2\x85\xe2\x80\xa8", R"("\u0085\u2028")"},
        NameCase{"quote_and_backslash", "say \"a\\b\"", R"("say \"a\\b\"")"},
        NameCase{"empty", "", R"("")"}),
    testing_named::CaseName());

} // namespace
