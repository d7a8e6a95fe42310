#include "app/commandlinerun.h"

#include "app/commandline.h"
#include "app/seriescsv.h"
#include "toolkit/base/filename.h"
#include "toolkit/chart/export/chartexport.h"
#include "toolkit/forms/tapplication.h"
#include "ui/unit1.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>
#include <QtGlobal>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

using toolkit::Application;
using toolkit::ChartExport;

namespace {

void PrintError(const QString& program, const QString& message) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(program), qPrintable(message));
}

// The arguments as text that keeps their exact bytes, so that a file name which is not valid
// UTF-8 still names the file it was given as (Qt's own decoding would replace those bytes).
QStringList Arguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(toolkit::FileNameFromBytes(argv[i]));
    }
    return arguments;
}

// Prints `text` on standard output, flushed; the reason when it did not all get there (a full
// disk, a closed or broken output).
std::optional<QString> PrintOut(const QString& text) {
    errno = 0;
    if (std::fputs(text.toUtf8().constData(), stdout) < 0 || std::fflush(stdout) != 0 ||
        std::ferror(stdout) != 0) {
        const int error = errno != 0 ? errno : EIO;
        std::clearerr(stdout);
        return qt_error_string(error);
    }
    return std::nullopt;
}

int PrintText(const CommandLine& line, const QString& text) {
    if (const auto problem = PrintOut(text)) {
        PrintError(line.ProgramName(),
                   QStringLiteral("cannot write to standard output: ") + *problem);
        return 1;
    }
    return 0;
}

// What means nothing to an export: Qt's start-up note about the desktop session it is not in
// (an export reads no runtime files), and the notes of a chart whose buffers for the screen
// could not be had for lack of memory (an export draws without them, and reports its own
// failure). Everything else goes on to Qt's usual handler.
QtMessageHandler g_qtHandler = nullptr;

void QuietExportHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")) ||
        text.startsWith(QLatin1String("QPainter::begin: Paint device returned engine == 0")) ||
        text.endsWith(QLatin1String("paint buffer returned inactive painter"))) {
        return;
    }
    if (g_qtHandler != nullptr) {
        g_qtHandler(type, context, text);
    }
}

// What makes Qt scale a screen or its text: meaningless for a picture that states its own size
// and pixel ratio, and harmful there (a scale factor of 48 makes the widget's own buffers too
// large to draw, a font resolution of 1 makes the form, and so the default size, shrink to
// nothing).
constexpr const char* kScreenScaling[] = {
    "QT_SCALE_FACTOR",
    "QT_SCREEN_SCALE_FACTORS",
    "QT_ENABLE_HIGHDPI_SCALING",
    "QT_AUTO_SCREEN_SCALE_FACTOR",
    "QT_SCALE_FACTOR_ROUNDING_POLICY",
    "QT_USE_PHYSICAL_DPI",
    "QT_DEVICE_PIXEL_RATIO",
    "QT_FONT_DPI",
};

constexpr std::size_t kExportMemory = std::size_t{10} << 20;

// Brings the application up on the offscreen platform with the main form created, as it would
// be before its window is shown, at 96 dots per inch and one device pixel per pixel whatever the
// environment says of screens; Qt sees no arguments but the program's path.
void StartOffscreen(char* programPath, const CommandLine& line, bool& failed) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    for (const char* variable : kScreenScaling) {
        qunsetenv(variable);
    }
    // The smallest export takes some 10 MB once the program is loaded; with less, Qt or a
    // library under it would run out where it cannot say so (failing to load its plugins,
    // crashing in fontconfig or the PDF encoder).
    ChartExport::RequireMemory(kExportMemory);
    int argc = 1;
    char* argv[] = {programPath, nullptr};
    g_qtHandler = qInstallMessageHandler(QuietExportHandler);
    // Messages for scripts stay in English whatever the locale.
    Application.Initialize(argc, argv, toolkit::TApplication::Texts::English);
    // An error box would wait for a click that never comes: errors are reported as lines.
    Application.SetErrorDisplay([&line, &failed](const QString&, const QString& text) {
        PrintError(line.ProgramName(), text);
        failed = true;
    });
    Application.CreateForm(Form1);
}

void WriteExport(const CommandLine& line) {
    if (line.FileFormat() == CommandLine::Format::Csv) {
        ChartExport::WriteAtomically(line.File(), [](QIODevice& out) {
            WriteSeriesCsv(*Form1->Series1, *Form1->Series2, out);
        });
        return;
    }
    ChartExport exporter(*Form1->Chart1);
    exporter.SetSize(line.Size().value_or(Form1->Chart1->size()));
    exporter.SetDevicePixelRatio(1.0);
    exporter.Save(line.File());
}

// Closes down what StartOffscreen brought up. The form goes first, so that Run() finds no main
// form to show and only destroys the rest.
void Shutdown() {
    delete Form1;
    Form1 = nullptr;
    Application.SetErrorDisplay({});
    if (QCoreApplication::instance() != nullptr) {
        Application.Run();
    }
    qInstallMessageHandler(g_qtHandler);
}

int Export(char* programPath, const CommandLine& line) {
    bool failed = false;
    int status = 0;
    // Made while there is memory for it: where memory runs out, there may be none for words.
    const std::string outOfMemory =
        (line.ProgramName() + QStringLiteral(": ") +
         ChartExport::Error(line.File(), toolkit::FileWriter::NotEnoughMemory()).what() +
         QLatin1Char('\n'))
            .toStdString();
    try {
        StartOffscreen(programPath, line, failed);
        for (int press = 0; press < line.Presses() && !failed; ++press) {
            Form1->Button1->Click();
        }
        if (!failed) {
            WriteExport(line);
        }
    } catch (const std::exception& error) {
        const auto* written = dynamic_cast<const ChartExport::Error*>(&error);
        if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr ||
            (written != nullptr && written->Reason() == toolkit::FileWriter::NotEnoughMemory())) {
            // What ran out of memory inside Qt may be left unfit to be destroyed; every file of
            // the export is gone by now, so the process ends here.
            std::fputs(outOfMemory.c_str(), stderr);
            std::fflush(nullptr);
            std::_Exit(1);
        }
        PrintError(line.ProgramName(), QString::fromUtf8(error.what()));
        status = 1;
    }
    Shutdown();
    return failed ? 1 : status;
}

} // namespace

std::optional<int> RunCommandLine(int argc, char** argv) {
    const CommandLine line = CommandLine::Parse(Arguments(argc, argv));
    switch (line.Requested()) {
    case CommandLine::Action::Window:
        return std::nullopt;
    case CommandLine::Action::Help:
        return PrintText(line, line.HelpText());
    case CommandLine::Action::Version:
        return PrintText(line, CommandLine::VersionText());
    case CommandLine::Action::Error:
        PrintError(line.ProgramName(), line.Message());
        return 2;
    case CommandLine::Action::Export:
        return Export(argv[0], line);
    }
    return 2;
}
