#pragma once
// Keys of a chart that work anywhere in its window, whichever control has the focus (the chart
// never takes it): the standard Copy key (Ctrl+C) puts a picture of the chart on the clipboard,
// the standard Save key (Ctrl+S) asks for a file name and writes a PNG, SVG or PDF file by its
// extension, a PNG at the screen's device pixel ratio. The trace readout and the rubber band are
// left out of both. A save that fails is reported through the error display; a cancelled file
// dialog does nothing.

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace toolkit {

class TChart;

class ChartShortcuts : public QObject {
    Q_OBJECT

public:
    // Returns the file to write, or an empty string when the user cancels. `suggested` is the
    // full path the dialog starts with.
    using FileNameChooser = std::function<QString(QWidget* parent, const QString& suggested)>;
    // Tells the user why a copy or save failed.
    using ErrorDisplay = std::function<void(const QString& message)>;

    // The keys of `chart`, which owns them.
    explicit ChartShortcuts(TChart& chart);

    // getters:
    // Where the save dialog starts: the application's name with the PNG extension ("chart" without
    // a name), in the user's pictures folder when it exists, else in the home folder.
    static QString SuggestedPath();

    // setters:
    // Replaces the file dialog; an empty function restores it.
    void SetFileNameChooser(FileNameChooser chooser);
    // Replaces the error display, a critical message box titled with the application's name by
    // default; an empty function restores it.
    void SetErrorDisplay(ErrorDisplay display);

    // actions:
    // What the Copy key does.
    void CopyToClipboard();
    // What the Save key does: cancels a drag in progress, asks for a file name, writes the file.
    void SaveAs();
    // Writes the chart to `path` by its extension; a failure goes to the error display.
    void SaveTo(const QString& path);

private:
    // Runs `work` with the overlay layer hidden, and reports what it throws.
    void Export(const std::function<void()>& work);
    void ShowError(const QString& message) const;

    TChart& m_chart;
    FileNameChooser m_chooser;
    ErrorDisplay m_errorDisplay;
};

} // namespace toolkit
