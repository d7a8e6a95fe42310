// The command line: which lines open the window, which export and with what, and which are
// refused with exit status 2 and one line saying why. Exports themselves run in the end-to-end
// tests, in a process of their own.
#include "app/commandline.h"
#include "app/commandlinerun.h"
#include "support/named.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using testing_named::PrintTo;

using Action = CommandLine::Action;
using Format = CommandLine::Format;

// Puts the program's path in front, as in argv, so that the cases list just what a user types
// after it. Its last part, "derivplot", is the name the messages are expected to begin with.
QStringList Line(const std::vector<const char*>& arguments) {
    QStringList line{QStringLiteral("/usr/bin/derivplot")};
    for (const char* argument : arguments) {
        line.append(QString::fromUtf8(argument));
    }
    return line;
}

// Runs the command line as main() does; what it printed goes to `out` and `err`.
std::optional<int> RunLine(const std::vector<const char*>& arguments, std::string& out,
                           std::string& err) {
    // Owns the bytes that argv points into, and so has to outlive the call to RunCommandLine().
    std::vector<QByteArray> storage;
    std::vector<char*> argv;
    for (const QString& argument : Line(arguments)) {
        // main() receives its arguments in the local 8-bit encoding, so the text is converted to
        // that and not to UTF-8.
        storage.push_back(argument.toLocal8Bit());
    }
    for (QByteArray& argument : storage) {
        // Pointers are collected in a second loop, once storage has stopped growing. data() gives
        // a writable buffer of the array's own, as the char* of argv requires.
        argv.push_back(argument.data());
    }
    // argv[argc] is a null pointer in C and C++. The count passed below comes from storage, so it
    // leaves this entry out.
    argv.push_back(nullptr);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const auto status = RunCommandLine(static_cast<int>(storage.size()), argv.data());
    // Fetching the text also ends the capture. Both streams are fetched before the function
    // returns, so the assertions of the tests print normally again.
    out = ::testing::internal::GetCapturedStdout();
    err = ::testing::internal::GetCapturedStderr();
    return status;
}

// A line that must be accepted and what it must be read as. The defaults are those of a bare
// --export with a .png name: PNG, one press and no size, where std::nullopt means that --size was
// not given. The fields from file on are compared for exports only.
struct GoodCase {
    const char* name;
    std::vector<const char*> arguments;
    Action action;
    QString file = {};
    Format format = Format::Png;
    int presses = 1;
    std::optional<QSize> size = std::nullopt;
};

class GoodCommandLine : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodCommandLine, IsReadAsMeant) {
    const GoodCase& good = GetParam();
    // Calls the parser directly, because running a good export line would go on to the export
    // itself.
    const CommandLine line = CommandLine::Parse(Line(good.arguments));
    // Fatal, since the export values below mean nothing if the line was read as something else. A
    // refused line shows its message in the failure.
    ASSERT_EQ(line.Requested(), good.action) << line.Message().toStdString();
    EXPECT_EQ(line.ProgramName(), QStringLiteral("derivplot"));
    if (good.action == Action::Export) {
        EXPECT_EQ(line.File(), good.file);
        EXPECT_EQ(line.FileFormat(), good.format);
        EXPECT_EQ(line.Presses(), good.presses);
        EXPECT_EQ(line.Size(), good.size);
    }
}

// Includes both ends of each range: 1 and 1000 presses, sides of 16 and 8192. Options may come in
// any order and with one dash or two, and the size takes "x" or "X". A value may begin with a
// dash, so "-.png" after --export is a file name. Help wins even over a complete export line.
// Zeros in front do not count towards a number's length, so a long run of them before 1000 still
// reads as 1000.
INSTANTIATE_TEST_SUITE_P(
    Lines, GoodCommandLine,
    ::testing::Values(
        GoodCase{"no_arguments", {}, Action::Window},
        GoodCase{"only_end_of_options", {"--"}, Action::Window},
        GoodCase{"png_defaults", {"--export", "out.png"}, Action::Export, "out.png"},
        GoodCase{"svg_upper_case", {"--export", "OUT.SVG"}, Action::Export, "OUT.SVG", Format::Svg},
        GoodCase{"pdf_with_equals", {"--export=a b.pdf"}, Action::Export, "a b.pdf", Format::Pdf},
        GoodCase{"csv_presses",
                 {"--export", "t.csv", "--presses", "2"},
                 Action::Export,
                 "t.csv",
                 Format::Csv,
                 2},
        GoodCase{"options_in_any_order",
                 {"--size", "800x600", "--presses", "3", "--export", "p.png"},
                 Action::Export,
                 "p.png",
                 Format::Png,
                 3,
                 QSize(800, 600)},
        GoodCase{"smallest",
                 {"--export", "s.png", "--presses", "1", "--size", "16x16"},
                 Action::Export,
                 "s.png",
                 Format::Png,
                 1,
                 QSize(16, 16)},
        GoodCase{"largest",
                 {"--export", "l.png", "--presses", "1000", "--size", "8192X8192"},
                 Action::Export,
                 "l.png",
                 Format::Png,
                 1000,
                 QSize(8192, 8192)},
        GoodCase{"single_dash_words",
                 {"-export", "w.png", "-presses", "5"},
                 Action::Export,
                 "w.png",
                 Format::Png,
                 5},
        // Leading zeros are read the same however many there are.
        GoodCase{"presses_nine_digits_with_zeros",
                 {"--export", "z.csv", "--presses", "000000001"},
                 Action::Export,
                 "z.csv",
                 Format::Csv,
                 1},
        GoodCase{"presses_ten_digits_with_zeros",
                 {"--export", "z.csv", "--presses", "0000000001"},
                 Action::Export,
                 "z.csv",
                 Format::Csv,
                 1},
        GoodCase{"presses_many_zeros",
                 {"--export", "z.csv", "--presses", "000000000000000000001000"},
                 Action::Export,
                 "z.csv",
                 Format::Csv,
                 1000},
        GoodCase{"size_with_zeros",
                 {"--export", "z.png", "--size", "0000000000000320x0200"},
                 Action::Export,
                 "z.png",
                 Format::Png,
                 1,
                 QSize(320, 200)},
        GoodCase{"dash_file_name", {"--export", "-.png"}, Action::Export, "-.png"},
        GoodCase{"help", {"--help"}, Action::Help}, GoodCase{"help_short", {"-h"}, Action::Help},
        GoodCase{"help_wins_over_export", {"--export", "x.png", "--help"}, Action::Help},
        GoodCase{"version", {"--version"}, Action::Version},
        GoodCase{"version_short", {"-v"}, Action::Version}),
    testing_named::CaseName());

// A line that must be refused. The message is given without the program's name in front and the
// newline behind, which the test adds.
struct BadCase {
    const char* name;
    std::vector<const char*> arguments;
    const char* message;
};

class BadCommandLine : public ::testing::TestWithParam<BadCase> {};

// Runs each line through RunCommandLine(), so the exit status and the streams are tested along
// with the parser.
TEST_P(BadCommandLine, ExitsWithStatusTwoAndOneLineSayingWhy) {
    const BadCase& bad = GetParam();
    std::string out;
    std::string err;
    EXPECT_EQ(RunLine(bad.arguments, out, err), 2);
    // Comparing the whole of stderr also proves that nothing else was printed, such as a second
    // message or the help text.
    EXPECT_EQ(err, std::string("derivplot: ") + bad.message + "\n");
    // Errors belong on stderr alone, so a script that reads stdout gets nothing from a refused
    // line.
    EXPECT_EQ(out, "");
}

// The limits are tried just outside: 0 and 1001 presses, sides of 15 and 8193. Signs, spaces and
// fractions are refused although some number parsers take them, and 99999999999 does not fit a
// 32-bit int. Two values test the message itself: "%2" must not be taken for a placeholder of
// QString::arg(), and a newline must be shown as a backslash and an n, or the message would break
// into two lines. An unknown option given as "--colour=red" is named without its value.
INSTANTIATE_TEST_SUITE_P(
    Lines, BadCommandLine,
    ::testing::Values(
        BadCase{"unknown_option", {"--bogus"}, "unknown option \"--bogus\" (see --help)"},
        BadCase{"unknown_short_option", {"-x"}, "unknown option \"-x\" (see --help)"},
        BadCase{"unknown_with_value",
                {"--colour=red", "--export", "a.png"},
                "unknown option \"--colour\" (see --help)"},
        BadCase{"qt_option", {"-platform", "xcb"}, "unknown option \"-platform\" (see --help)"},
        BadCase{"stray_argument", {"chart.png"}, "unexpected argument \"chart.png\""},
        BadCase{
            "stray_after_export", {"--export", "a.png", "b.png"}, "unexpected argument \"b.png\""},
        BadCase{
            "stray_after_end_of_options", {"--", "--export"}, "unexpected argument \"--export\""},
        BadCase{"export_without_value", {"--export"}, "missing value after \"--export\""},
        BadCase{"presses_without_value",
                {"--export", "a.png", "--presses"},
                "missing value after \"--presses\""},
        BadCase{"value_for_help", {"--help=all"}, "unexpected value after \"--help\""},
        BadCase{"empty_file_name", {"--export="}, "--export: no file name given"},
        BadCase{"unknown_extension",
                {"--export", "chart.bmp"},
                "--export: unknown extension \".bmp\" (use .png, .svg, .pdf or .csv)"},
        BadCase{"no_extension",
                {"--export", "chart"},
                "--export: \"chart\" has no extension (use .png, .svg, .pdf or .csv)"},
        BadCase{"export_twice",
                {"--export", "a.png", "--export", "b.png"},
                "--export is given more than once"},
        BadCase{"presses_twice",
                {"--export", "a.png", "--presses", "1", "--presses", "2"},
                "--presses is given more than once"},
        BadCase{"presses_alone", {"--presses", "2"}, "--presses needs --export"},
        BadCase{"size_alone", {"--size", "100x100"}, "--size needs --export"},
        BadCase{"presses_zero",
                {"--export", "a.png", "--presses", "0"},
                "--presses: \"0\" is not a whole number from 1 to 1000"},
        BadCase{"presses_negative",
                {"--export", "a.png", "--presses=-3"},
                "--presses: \"-3\" is not a whole number from 1 to 1000"},
        BadCase{"presses_word",
                {"--export", "a.png", "--presses", "abc"},
                "--presses: \"abc\" is not a whole number from 1 to 1000"},
        BadCase{"presses_fraction",
                {"--export", "a.png", "--presses", "1.5"},
                "--presses: \"1.5\" is not a whole number from 1 to 1000"},
        BadCase{"presses_signed",
                {"--export", "a.png", "--presses", "+2"},
                "--presses: \"+2\" is not a whole number from 1 to 1000"},
        BadCase{"presses_spaced",
                {"--export", "a.png", "--presses", " 2"},
                "--presses: \" 2\" is not a whole number from 1 to 1000"},
        BadCase{"presses_over_maximum",
                {"--export", "a.png", "--presses", "1001"},
                "--presses: \"1001\" is not a whole number from 1 to 1000"},
        BadCase{"presses_beyond_int",
                {"--export", "a.png", "--presses", "99999999999"},
                "--presses: \"99999999999\" is not a whole number from 1 to 1000"},
        BadCase{"presses_like_a_placeholder",
                {"--export", "a.png", "--presses", "%2"},
                "--presses: \"%2\" is not a whole number from 1 to 1000"},
        BadCase{"presses_with_a_newline",
                {"--export", "a.png", "--presses", "1\n2"},
                "--presses: \"1\\n2\" is not a whole number from 1 to 1000"},
        BadCase{"presses_zeros_only",
                {"--export", "a.png", "--presses", "0000000000"},
                "--presses: \"0000000000\" is not a whole number from 1 to 1000"},
        BadCase{"presses_zeros_then_too_many",
                {"--export", "a.png", "--presses", "00000000001001"},
                "--presses: \"00000000001001\" is not a whole number from 1 to 1000"},
        BadCase{"size_zeros_then_too_small",
                {"--export", "a.png", "--size", "0000000015x100"},
                "--size: \"0000000015x100\" is not WIDTHxHEIGHT with each side from 16 to 8192"},
        BadCase{"size_one_number",
                {"--export", "a.png", "--size", "800"},
                "--size: \"800\" is not WIDTHxHEIGHT with each side from 16 to 8192"},
        BadCase{"size_separator",
                {"--export", "a.png", "--size", "800*600"},
                "--size: \"800*600\" is not WIDTHxHEIGHT with each side from 16 to 8192"},
        BadCase{"size_too_small",
                {"--export", "a.png", "--size", "15x100"},
                "--size: \"15x100\" is not WIDTHxHEIGHT with each side from 16 to 8192"},
        BadCase{"size_too_large",
                {"--export", "a.png", "--size", "100x8193"},
                "--size: \"100x8193\" is not WIDTHxHEIGHT with each side from 16 to 8192"},
        BadCase{"size_negative",
                {"--export", "a.png", "--size", "-100x100"},
                "--size: \"-100x100\" is not WIDTHxHEIGHT with each side from 16 to 8192"},
        BadCase{"size_for_csv",
                {"--export", "a.csv", "--size", "100x100"},
                "--size: a .csv file has no image size"}),
    testing_named::CaseName());

// std::nullopt is not an exit status: it tells the caller to carry on and open the window, where 0
// would mean that the work is done.
TEST(CommandLineRun, NoArgumentsLeaveTheProgramToOpenItsWindow) {
    std::string out;
    std::string err;
    EXPECT_EQ(RunLine({}, out, err), std::nullopt);
    // Joined, so that one comparison covers both streams.
    EXPECT_EQ(out + err, "");
}

// Help that was asked for is a success: it goes to stdout with status 0, while refused lines use
// stderr and status 2. The checks look for key phrases and leave the wording between them free.
TEST(CommandLineRun, HelpDocumentsOptionsRangesAndExitStatuses) {
    std::string out;
    std::string err;
    EXPECT_EQ(RunLine({"--help"}, out, err), 0);
    EXPECT_EQ(err, "");
    const QString help = QString::fromStdString(out);
    EXPECT_TRUE(help.startsWith("Usage: derivplot [--export FILE [--presses N] [--size WxH]]\n"));
    // These strings repeat the limits and the default size used elsewhere in the tests, so
    // changing a limit means changing the help text and this list together.
    for (const char* text :
         {"--export FILE", "--presses N", "--size WxH", "--help", "--version", ".png", ".svg",
          ".pdf", ".csv", "x,y,dy", "from 1 to 1000", "from 16 to 8192", "689x385"}) {
        EXPECT_TRUE(help.contains(QLatin1String(text))) << text;
    }
    // The line break and the spaces around each digit tie it to a row of the status table; a bare
    // "1" would also be found in "1000".
    for (const char* status : {"\n  0  ", "\n  1  ", "\n  2  "}) {
        EXPECT_TRUE(help.contains(QLatin1String(status))) << "exit status" << status;
    }
    // Each row must fit a terminal 80 columns wide. On failure the row itself is printed, which
    // shows the one to shorten.
    for (const QString& row : help.split('\n')) {
        EXPECT_LE(row.size(), 80) << row.toStdString();
    }
}

TEST(CommandLineRun, VersionPrintsTheProgramsNameAndVersion) {
    std::string out;
    std::string err;
    EXPECT_EQ(RunLine({"--version"}, out, err), 0);
    EXPECT_EQ(err, "");
    // The pattern asks for three numbers separated by dots and not for a certain version, so a new
    // release leaves the test alone. The name has to come first on the line.
    EXPECT_TRUE(QRegularExpression("^derivplot [0-9]+\\.[0-9]+\\.[0-9]+\n$")
                    .match(QString::fromStdString(out))
                    .hasMatch())
        << out;
}

// Parses directly, because Line() puts the same program path in front of each case. The folder is
// dropped from "/opt/bin/plot-tool", and the rest is used as the name.
TEST(CommandLineRun, MessagesUseTheNameTheProgramWasStartedBy) {
    const CommandLine line = CommandLine::Parse({"/opt/bin/plot-tool", "--bogus"});
    EXPECT_EQ(line.ProgramName(), QStringLiteral("plot-tool"));
    // The line itself is refused for its unknown option, yet the help text can still be had from
    // it, with the new name in the usage row.
    EXPECT_TRUE(line.HelpText().startsWith("Usage: plot-tool "));
}

} // namespace
