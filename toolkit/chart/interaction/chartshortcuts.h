#pragma once
// Keys of a chart that work anywhere in its window, whichever control has the focus (the chart
// never takes it), and the export commands behind them and the chart's menu (ChartMenu):
//
// - the standard Copy key (Ctrl+C) puts a picture of the chart on the clipboard, at the screen's
//   device pixel ratio, and says so in a tip over the plot for a moment;
// - the standard Save key (Ctrl+S) asks for a file name and writes a PNG, SVG or PDF file by its
//   extension, a PNG at the screen's device pixel ratio;
// - Export samples asks for a file name and writes the numbers behind the chart, through the
//   writer the program gives (SetSamplesWriter), as CSV.
//
// The trace readout and the rubber band are left out of every picture. The dialogs start in the
// folder last written to and, for pictures, with the format last written (ExportMemory); a name
// whose extension is not one of the formats offered gets the chosen format's extension. A failure
// is reported through the error display, by default the application's; a cancelled dialog does
// nothing.

#include "toolkit/chart/export/exportformat.h"

#include <QIODevice>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QShortcut;
class QWidget;

namespace toolkit {

class ChartInteraction;
class ChartPlot;

class ChartShortcuts : public QObject {
    Q_OBJECT

public:
    // What a save dialog is asked.
    struct SaveRequest {
        QString title;                           // the dialog's caption
        QString path;                            // the full path it starts with
        std::vector<ExportFormat> formats;       // the formats it offers, in order
        ExportFormat format = ExportFormat::Png; // the one chosen at the start
    };
    // What the user chose in it: the name and the format of the chosen filter.
    struct FileChoice {
        QString path;
        ExportFormat format;
    };
    // Asks for a file; nothing when the user cancels.
    using FileNameChooser =
        std::function<std::optional<FileChoice>(QWidget* parent, const SaveRequest& request)>;
    // Tells the user why a copy or save failed.
    using ErrorDisplay = std::function<void(const QString& message)>;
    // Writes the numbers behind the chart as CSV.
    using SamplesWriter = std::function<void(QIODevice& out)>;

    // The keys of `chart`, which owns them; a copy or save first ends a drag of `interaction`.
    ChartShortcuts(ChartPlot& chart, ChartInteraction& interaction);

    // getters:
    // Where the picture dialog starts: the folder last written to when it still exists, else the
    // user's pictures folder when it exists, else the home folder; the file is the application's
    // name ("chart" without one) with the extension of the picture format last written (PNG on a
    // first run).
    static SaveRequest PictureRequest();
    // The same for the samples: the folder as above, the CSV extension.
    static SaveRequest SamplesRequest();
    // `path` with the extension of `format` appended unless it already ends in the extension of
    // one of `offered` (in any letter case): "chart.bmp" as PNG becomes "chart.bmp.png".
    static QString WithExtension(const QString& path, ExportFormat format,
                                 const std::vector<ExportFormat>& offered);
    QShortcut* CopyShortcut() const { return m_copy; }
    QShortcut* SaveShortcut() const { return m_save; }
    // Whether Export samples has something to write: a writer, and points in the chart.
    bool CanExportSamples() const;

    // setters:
    // Replaces the file dialogs; an empty function restores them.
    void SetFileNameChooser(FileNameChooser chooser);
    // Replaces the error display, which gets the failure's message as it is; by default the
    // application's shows it as a sentence (Application.ShowException(Sentence(message))). An
    // empty function restores the default.
    void SetErrorDisplay(ErrorDisplay display);
    // Gives the writer of Export samples; none (the default) leaves the command disabled.
    void SetSamplesWriter(SamplesWriter writer);

    // actions:
    // What the Copy key does.
    void CopyToClipboard();
    // What the Save key does: cancels a drag in progress, asks for a file name, writes the file.
    void SaveAs();
    // Asks for a file name and writes the samples there; does nothing when CanExportSamples()
    // is false.
    void ExportSamples();
    // Writes the chart to `path` by its extension; a failure goes to the error display. Returns
    // whether the file was written.
    bool SaveTo(const QString& path);

private:
    // Runs `work` with the overlay layer hidden, and reports what it throws; returns whether it
    // succeeded.
    bool Export(const std::function<void()>& work);
    std::optional<FileChoice> Choose(const SaveRequest& request) const;
    void ShowError(const QString& message) const;
    void ShowCopied() const;

    ChartPlot& m_chart;
    ChartInteraction& m_interaction;
    QShortcut* m_copy; // the keys the menu shows for its Copy and Save items
    QShortcut* m_save;
    FileNameChooser m_chooser;
    ErrorDisplay m_errorDisplay;
    SamplesWriter m_samplesWriter;
};

} // namespace toolkit
