// libFuzzer target: arbitrary bytes as the program's command line, read by CommandLine::Parse.
// The input is split at NUL bytes (which no real argument can hold) into the arguments, the
// program's path first, each read as UTF-8 as main() reads its arguments.
//
// Parse must never throw, and what it returns must keep its promises: an export names a file
// whose extension picks its format, a press count and an image size within their ranges and no
// size for a CSV file; an error says what is wrong in a non-empty message that spans more than
// one line only when the user's own arguments did; the same arguments always read the same.
// Anything else (an exception, a failed check, a sanitizer report, a leak) is a finding.

#include "app/commandline.h"

#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Finding(const char* what) {
    std::fprintf(stderr, "commandline_fuzz: %s\n", what);
    std::abort();
}

void Require(bool condition, const char* what) {
    if (!condition) {
        Finding(what);
    }
}

QStringList Arguments(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QStringList arguments;
    for (const QByteArray& argument : bytes.split('\0')) {
        arguments.append(QString::fromUtf8(argument));
    }
    return arguments;
}

bool FormatMatchesExtension(const CommandLine& line) {
    const QString suffix = QFileInfo(line.File()).suffix().toLower();
    switch (line.FileFormat()) {
    case CommandLine::Format::Png:
        return suffix == QLatin1String("png");
    case CommandLine::Format::Svg:
        return suffix == QLatin1String("svg");
    case CommandLine::Format::Pdf:
        return suffix == QLatin1String("pdf");
    case CommandLine::Format::Csv:
        return suffix == QLatin1String("csv");
    }
    return false;
}

bool SideInRange(int side) {
    return side >= CommandLine::kMinSide && side <= CommandLine::kMaxSide;
}

void CheckExport(const CommandLine& line) {
    Require(!line.File().isEmpty(), "an export without a file");
    Require(FormatMatchesExtension(line),
            "an export format that its file's extension does not name");
    Require(line.Presses() >= 1 && line.Presses() <= CommandLine::kMaxPresses,
            "a press count out of range");
    if (const auto size = line.Size()) {
        Require(SideInRange(size->width()) && SideInRange(size->height()),
                "an image size out of range");
        Require(line.FileFormat() != CommandLine::Format::Csv, "an image size for a CSV file");
    }
}

void CheckError(const CommandLine& line, const QStringList& arguments) {
    Require(!line.Message().isEmpty(), "an error without a message");
    const bool userNewline = arguments.join(QString()).contains(QLatin1Char('\n'));
    Require(userNewline || !line.Message().contains(QLatin1Char('\n')),
            "an error message of more than one line");
}

bool SameReading(const CommandLine& a, const CommandLine& b) {
    return a.Requested() == b.Requested() && a.File() == b.File() &&
           a.FileFormat() == b.FileFormat() && a.Presses() == b.Presses() && a.Size() == b.Size() &&
           a.Message() == b.Message() && a.ProgramName() == b.ProgramName();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QStringList arguments = Arguments(data, size);
    const CommandLine line = CommandLine::Parse(arguments);

    switch (line.Requested()) {
    case CommandLine::Action::Export:
        CheckExport(line);
        break;
    case CommandLine::Action::Error:
        CheckError(line, arguments);
        break;
    case CommandLine::Action::Help:
        Require(line.HelpText().contains(line.ProgramName()), "a usage text without the program");
        break;
    case CommandLine::Action::Window:
    case CommandLine::Action::Version:
        break;
    }
    Require(SameReading(line, CommandLine::Parse(arguments)),
            "the same arguments read differently");
    return 0;
}
