/*
 * Turns the argument list into a CommandLine value that says what to do and with which file, press
 * count and size. Parse() settles the program name, has ReadWords() split the words into options,
 * answers help and version, checks how the options combine, and last lets ReadExport() check their
 * values. The action starts as Window and becomes Export only once each given value has been
 * accepted. The first problem found goes through Fail() and ends the reading, so a message
 * describes one mistake.
 */
#include "app/commandline.h"

#include "toolkit/base/quoted.h"
#include "toolkit/chart/export/exportformat.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>

using toolkit::Quoted;

namespace {

const QString kExport = QStringLiteral("export");
const QString kPresses = QStringLiteral("presses");
const QString kSize = QStringLiteral("size");
const QString kHelp = QStringLiteral("help");
const QString kVersion = QStringLiteral("version");

QString Dashed(const QString& name) {
    return QStringLiteral("--") + name;
}

// Qt's parse error as a clause: "Missing value after '--size'." -> missing value after "--size"
QString Clause(QString text) {
    text = text.trimmed();
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    // Indexing the first character needs a text that is not empty, and chopping the full stop may
    // have emptied it.
    if (!text.isEmpty()) {
        text[0] = text[0].toLower();
    }
    return text.replace(QLatin1Char('\''), QLatin1Char('"'));
}

// The argument as the user typed it that names the option `name`, for messages.
QString Spelling(const QStringList& arguments, const QString& name) {
    for (const QString& argument : arguments.mid(1)) {
        QString bare = argument.section(QLatin1Char('='), 0, 0);
        if (bare.startsWith(QLatin1Char('-')) &&
            bare.mid(bare.startsWith(QLatin1String("--")) ? 2 : 1) == name) {
            return bare;
        }
    }
    return Dashed(name);
}

std::optional<CommandLine::Format> FormatOf(const QString& path) {
    return toolkit::ExportFormatOf(path, toolkit::ExportKinds::All);
}

// A whole number from `low` to `high`, in plain decimal digits. Leading zeros are allowed, any
// number of them: "007" is 7, however many zeros it carries.
std::optional<int> WholeNumber(const QString& text, int low, int high) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    // A sign, a leading space or an empty text is refused here; toInt() alone would accept "+5"
    // and " 5".
    if (!digits.match(text).hasMatch()) {
        return std::nullopt;
    }
    // Past the leading zeros, keeping the last digit: "000" is 0.
    qsizetype first = 0;
    // The bound keeps `first` at most at the last index, so the slice below is never empty.
    while (first + 1 < text.size() && text[first] == u'0') {
        ++first;
    }
    const QStringView significant = QStringView(text).sliced(first);
    // Nine digits fit in an int; more are out of every range here.
    if (significant.size() > 9) {
        return std::nullopt;
    }
    // No overflow check is needed: the longest text that gets here, 999999999, is below the int
    // limit of 2147483647.
    const int value = significant.toInt();
    if (value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// Wrong shape and a side out of range both give nothing, so the caller has one message for both.
// "640X480" gives 640 by 480; "10x480" fails because 10 is below kMinSide, 16.
std::optional<QSize> ImageSize(const QString& text) {
    static const QRegularExpression size(QStringLiteral("^([0-9]+)[xX]([0-9]+)$"));
    const QRegularExpressionMatch match = size.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const auto width = WholeNumber(match.captured(1), CommandLine::kMinSide, CommandLine::kMaxSide);
    const auto height =
        WholeNumber(match.captured(2), CommandLine::kMinSide, CommandLine::kMaxSide);
    if (!width || !height) {
        return std::nullopt;
    }
    return QSize(*width, *height);
}

// What is wrong with the options that only make sense with --export, if anything.
std::optional<QString> ExportProblem(const QCommandLineParser& parser) {
    // The parser's value() returns the last of several values, so without this check an earlier
    // one would be dropped silently. Repeats are reported before a missing --export.
    for (const QString& name : {kExport, kPresses, kSize}) {
        if (parser.values(name).size() > 1) {
            return Dashed(name) + QStringLiteral(" is given more than once");
        }
    }
    if (!parser.isSet(kExport)) {
        for (const QString& name : {kPresses, kSize}) {
            if (parser.isSet(name)) {
                return Dashed(name) + QStringLiteral(" needs --export");
            }
        }
    }
    return std::nullopt;
}

// Judges the name alone and does not look at the disk. The empty name is tested first to get a
// message of its own, and nothing is returned exactly when FormatOf() knows the extension, which
// ReadFile() relies on.
std::optional<QString> FileProblem(const QString& file) {
    const QString known = toolkit::KnownExtensions(toolkit::ExportKinds::All);
    if (file.isEmpty()) {
        return QStringLiteral("--export: no file name given");
    }
    if (FormatOf(file)) {
        return std::nullopt;
    }
    // The suffix is what follows the last dot, so "a.b.xyz" is reported as ".xyz", with the dot
    // put back.
    const QString suffix = QFileInfo(file).suffix();
    if (suffix.isEmpty()) {
        return QStringLiteral("--export: %1 has no extension %2").arg(Quoted(file), known);
    }
    return QStringLiteral("--export: unknown extension %1 %2")
        .arg(Quoted(QLatin1Char('.') + suffix), known);
}

} // namespace

// The grammar, read in this order:
//
//     derivplot                                       the window
//     derivplot (--help | --version) [other options]  the text, whatever else is given
//     derivplot --export FILE [--presses N] [--size WxH]
//
// Each option at most once; --presses and --size only with --export; no positional arguments.
CommandLine CommandLine::Parse(const QStringList& arguments) {
    CommandLine line;
    // Set before the first return, because error messages and the help text both use it. A path
    // such as "/usr/bin/derivplot" is cut to "derivplot".
    line.m_programName = arguments.isEmpty() || arguments.first().isEmpty()
                             ? QStringLiteral("derivplot")
                             : QFileInfo(arguments.first()).fileName();
    if (arguments.size() <= 1) {
        return line;
    }
    QCommandLineParser parser;
    if (!line.ReadWords(parser, arguments)) {
        return line;
    }
    // Comes before ExportProblem(), so "--help --size 5" still shows the help, and before the
    // version, so help wins when both are given. An unknown option or a stray argument has already
    // ended in an error by now, even next to --help.
    if (parser.isSet(kHelp)) {
        line.m_action = Action::Help;
        return line;
    }
    if (parser.isSet(kVersion)) {
        line.m_action = Action::Version;
        return line;
    }
    if (const auto problem = ExportProblem(parser)) {
        line.Fail(*problem);
        return line;
    }
    if (parser.isSet(kExport)) { // else only "--": the window
        line.ReadExport(parser);
    }
    return line;
}

bool CommandLine::ReadWords(QCommandLineParser& parser, const QStringList& arguments) {
    // One dash or two: each word is one option, so "-export" does not read as "-e -x -p ...".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // An option with a value name takes a value; those without one are plain flags. Since "h" and
    // "help" are one option, isSet(kHelp) is true for either spelling.
    parser.addOptions({
        {kExport, QString(), QStringLiteral("FILE")},
        {kPresses, QString(), QStringLiteral("N")},
        {kSize, QString(), QStringLiteral("WxH")},
        {{QStringLiteral("h"), kHelp}, QString()},
        {{QStringLiteral("v"), kVersion}, QString()},
    });
    // parse() only reports failure, whereas process() would print the error and exit by itself.
    // Failures other than an unknown name, such as a missing value, use Qt's own text.
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        Fail(unknown.isEmpty() ? Clause(parser.errorText())
                               : QStringLiteral("unknown option %1 (see --help)")
                                     .arg(Quoted(Spelling(arguments, unknown.first()))));
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        Fail(QStringLiteral("unexpected argument %1")
                 .arg(Quoted(parser.positionalArguments().first())));
        return false;
    }
    return true;
}

void CommandLine::ReadExport(const QCommandLineParser& parser) {
    // The order matters: ReadSize() looks at the format that ReadFile() stores. Each && stops at
    // the first failure, leaving the Error action in place, and an option that is not set keeps
    // its default.
    if (ReadFile(parser.value(kExport)) &&
        (!parser.isSet(kPresses) || ReadPresses(parser.value(kPresses))) &&
        (!parser.isSet(kSize) || ReadSize(parser.value(kSize)))) {
        m_action = Action::Export;
    }
}

bool CommandLine::ReadFile(const QString& file) {
    if (const auto problem = FileProblem(file)) {
        Fail(*problem);
        return false;
    }
    m_file = file;
    // Dereferencing is valid because FileProblem() found no problem only after FormatOf() gave a
    // value for this same name.
    m_format = *FormatOf(file);
    return true;
}

bool CommandLine::ReadPresses(const QString& value) {
    // Both ends are included: 1 and 1000 pass, 0 and 1001 do not.
    const auto presses = WholeNumber(value, 1, kMaxPresses);
    if (!presses) {
        // One arg() call: a "%2" inside the value must stay as typed.
        Fail(QStringLiteral("--presses: %1 is not a whole number from 1 to %2")
                 .arg(Quoted(value), QString::number(kMaxPresses)));
        return false;
    }
    m_presses = *presses;
    return true;
}

bool CommandLine::ReadSize(const QString& value) {
    // Tested before the value is read, so even a well-formed size is refused for this format.
    if (m_format == Format::Csv) {
        Fail(QStringLiteral("--size: a %1 file has no image size")
                 .arg(QLatin1Char('.') + QLatin1String(toolkit::InfoOf(m_format).extension)));
        return false;
    }
    m_size = ImageSize(value);
    if (!m_size) {
        Fail(QStringLiteral("--size: %1 is not WIDTHxHEIGHT with each side from %2 to %3")
                 .arg(Quoted(value), QString::number(kMinSide), QString::number(kMaxSide)));
        return false;
    }
    return true;
}

// The numbered places are filled in argument order by a single arg() call, and %7 is used twice.
// The limits come from the constants that the checks use, but 629 and 689x385 are plain text and
// must be changed by hand.
QString CommandLine::HelpText() const {
    return QStringLiteral(
               "Usage: %1 [--export FILE [--presses N] [--size WxH]]\n"
               "\n"
               "Plots y = e^sin(2x) and its derivative. Without options it opens its window.\n"
               "\n"
               "Options:\n"
               "  --export FILE  Write FILE and exit, without a window or a display. Its\n"
               "                 extension, in any case, picks what is written:\n"
               "                 %6: the chart as the window shows it;\n"
               "                 %7: the samples as the two curves hold them: a header row\n"
               "                 x,y,dy, then one row per sample, each number with 17\n"
               "                 significant digits.\n"
               "  --presses N    Press the button N times before writing, N from 1 to %2\n"
               "                 (default %3). Each press adds 629 samples to each curve.\n"
               "  --size WxH     Size of the picture in pixels, each side from %4 to %5\n"
               "                 (default: the chart's size in the window, 689x385). A PDF page\n"
               "                 is W x H points. Not for %7.\n"
               "  -h, --help     Show this help and exit.\n"
               "  -v, --version  Show the version and exit.\n"
               "\n"
               "Exit status:\n"
               "  0  success; an export prints nothing\n"
               "  1  the file could not be written: one line on standard error names the\n"
               "     path and the reason, and no part of the file is left behind; or the\n"
               "     window could not be opened\n"
               "  2  the command line is wrong: one line on standard error says why, and\n"
               "     nothing is written\n")
        .arg(m_programName, QString::number(kMaxPresses), QString::number(kDefaultPresses),
             QString::number(kMinSide), QString::number(kMaxSide),
             toolkit::ExtensionList(toolkit::ExportKinds::Pictures),
             toolkit::ExtensionList(toolkit::ExportKinds::Numbers));
}

QString CommandLine::VersionText() {
    // Adjacent literals are joined at compile time, so the macro has to expand to a string
    // literal.
    return QStringLiteral("derivplot " DERIVPLOT_VERSION "\n");
}

// Fields read earlier keep their values: after "--export a.png --presses 0" the file is still set,
// so callers must look at the action first.
void CommandLine::Fail(const QString& message) {
    m_action = Action::Error;
    m_message = message;
}
