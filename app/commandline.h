#pragma once
// What the program's command line asks for. Without arguments the program opens its window;
// with --export it writes the chart, or the numbers behind it, to a file and opens none:
//
//     derivplot --export FILE [--presses N] [--size WxH]
//
// This class only reads the command line (RunCommandLine acts on it); it needs no Qt
// application and never throws.

#include "toolkit/chart/export/exportformat.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

class QCommandLineParser;

class CommandLine {
public:
    enum class Action {
        Window,  // no arguments: the program as it always was
        Export,  // write File() and exit
        Help,    // print HelpText() and exit
        Version, // print VersionText() and exit
        Error,   // a bad command line: print Message() and exit with status 2
    };
    // What FILE is written as: a row of the export table, by FILE's extension.
    using Format = toolkit::ExportFormat;

    // Presses of the button before an export, unless --presses says otherwise.
    static constexpr int kDefaultPresses = 1;
    // Each press adds 629 points to each series. 1,000 presses take about 2.5 s and 50 MB and
    // make a CSV file of 37 MB; 10,000 would take over 30 s and 230 MB for a 370 MB file, while
    // the drawing looks the same after any number of presses.
    static constexpr int kMaxPresses = 1000;
    // Either side of an image, in pixels: from a size at which the chart still has a plot area
    // up to one whose image (256 MB at 8192 x 8192) still fits comfortably in memory.
    static constexpr int kMinSide = 16;
    static constexpr int kMaxSide = 8192;

    // Reads `arguments`, the program's own path first, as main() receives them.
    static CommandLine Parse(const QStringList& arguments);

    // getters:
    Action Requested() const { return m_action; }
    // For Export: the file to write and its format, by its extension in any letter case.
    QString File() const { return m_file; }
    Format FileFormat() const { return m_format; }
    int Presses() const { return m_presses; }
    // The image size --size asked for; nothing means the chart's own size in the window.
    std::optional<QSize> Size() const { return m_size; }
    // For Error: what is wrong, in one line without the program's name, e.g.
    //     --presses: "abc" is not a whole number from 1 to 1000
    QString Message() const { return m_message; }
    // The name the program goes by in messages and usage: its file name without the folder.
    QString ProgramName() const { return m_programName; }

    // The text of --help: usage, options, ranges and exit statuses.
    QString HelpText() const;
    // The text of --version.
    static QString VersionText();

private:
    // The steps of Parse(), each on one part of the grammar. The Read steps return false after
    // Fail() when their part is wrong.
    bool ReadWords(QCommandLineParser& parser, const QStringList& arguments);
    void ReadExport(const QCommandLineParser& parser);
    bool ReadFile(const QString& file);
    bool ReadPresses(const QString& value);
    bool ReadSize(const QString& value);
    void Fail(const QString& message);

    Action m_action = Action::Window;
    QString m_programName;
    QString m_file;
    Format m_format = Format::Png;
    int m_presses = kDefaultPresses;
    std::optional<QSize> m_size;
    QString m_message;
};
