/*
 * Carries out a chart's copy, picture save and samples export. Each runs its work through
 * Export(), which hides the overlay layer meanwhile and passes the text of a thrown exception to
 * ShowError(). The two commands that write files first end a drag, build a SaveRequest, let
 * Choose() ask for a name and settle the extension with WithExtension(). ExportMemory is told only
 * after a successful write, so a cancelled or failed save leaves the next dialog's starting folder
 * and format as they were.
 */
#include "toolkit/chart/interaction/chartshortcuts.h"

#include "toolkit/chart/export/chartexport.h"
#include "toolkit/chart/interaction/chartinteraction.h"
#include "toolkit/chart/interaction/exportmemory.h"
#include "toolkit/chart/plot/chartplot.h"
#include "toolkit/forms/applicationtext.h"
#include "toolkit/forms/tapplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QShortcut>
#include <QStandardPaths>
#include <QToolTip>

#include <algorithm>
#include <exception>

namespace toolkit {
namespace {

// How long the tip after a copy stays, in milliseconds.
constexpr int kCopiedTipTime = 1500;
// What a tip adds to its text's width on either side, and more, in pixels.
constexpr int kTipPadding = 8;

// The text also serves as a key: SaveDialog offers these strings and Chosen() finds the format
// again by comparing them, so two offered formats must not share one.
QString FilterOf(ExportFormat format) {
    return DialogFilter(InfoOf(format));
}

QString ExtensionOf(ExportFormat format) {
    return QString::fromLatin1(InfoOf(format).extension);
}

// The folder a dialog starts in: the last one written to, else pictures, else home.
QDir StartFolder() {
    if (const auto folder = ExportMemory::Folder()) {
        return QDir(*folder);
    }
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // An empty path needs its own test: QDir takes it for the current directory, which exists.
    return QDir(!pictures.isEmpty() && QDir(pictures).exists() ? pictures : QDir::homePath());
}

QString StartName(ExportFormat format) {
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty()) {
        name = QStringLiteral("chart");
    }
    return StartFolder().filePath(name + QLatin1Char('.') + ExtensionOf(format));
}

// The file dialog: a name typed with an extension none of its formats has gets the chosen
// format's extension before the dialog asks whether to replace a file of that name.
class SaveDialog : public QFileDialog {
public:
    SaveDialog(QWidget* parent, const ChartShortcuts::SaveRequest& request)
        : QFileDialog(parent, request.title)
        , m_formats(request.formats) {
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        QStringList filters;
        for (const ExportFormat format : m_formats) {
            filters.append(FilterOf(format));
        }
        setNameFilters(filters);
        selectNameFilter(FilterOf(request.format));
        // filterSelected has not fired yet at this point, so the suffix for the starting format is
        // set by hand.
        setDefaultSuffix(ExtensionOf(request.format));
        setDirectory(QFileInfo(request.path).absolutePath());
        selectFile(request.path);
        // A name typed without an extension takes the one of the chosen type.
        connect(this, &QFileDialog::filterSelected, this,
                [this](const QString&) { setDefaultSuffix(ExtensionOf(Chosen())); });
    }

    // Falls back to the first format when the dialog reports a filter that matches none of those
    // offered, so the request must offer at least one.
    ExportFormat Chosen() const {
        const QString filter = selectedNameFilter();
        for (const ExportFormat format : m_formats) {
            if (FilterOf(format) == filter) {
                return format;
            }
        }
        return m_formats.front();
    }

protected:
    void accept() override {
        const QStringList files = selectedFiles();
        if (files.size() == 1) {
            const QString named =
                ChartShortcuts::WithExtension(files.constFirst(), Chosen(), m_formats);
            if (named != files.constFirst()) {
                selectFile(named);
            }
        }
        // The base class asks about replacing a file, so it runs last, on the corrected name;
        // otherwise it would ask about chart.bmp while chart.bmp.png gets written.
        QFileDialog::accept();
    }

private:
    std::vector<ExportFormat> m_formats;
};

std::optional<ChartShortcuts::FileChoice> AskInDialog(QWidget* parent,
                                                      const ChartShortcuts::SaveRequest& request) {
    SaveDialog dialog(parent, request);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return ChartShortcuts::FileChoice{dialog.selectedFiles().constFirst(), dialog.Chosen()};
}

} // namespace

// Both shortcuts belong to the chart and go with it.
ChartShortcuts::ChartShortcuts(ChartPlot& chart, ChartInteraction& interaction)
    : QObject(&chart)
    , m_chart(chart)
    , m_interaction(interaction)
    , m_copy(new QShortcut(
          QKeySequence::Copy, &chart, [this] { CopyToClipboard(); }, Qt::WindowShortcut))
    , m_save(new QShortcut(
          QKeySequence::Save, &chart, [this] { SaveAs(); }, Qt::WindowShortcut)) {}

ChartShortcuts::SaveRequest ChartShortcuts::PictureRequest() {
    SaveRequest request;
    request.title = tr("Save chart");
    for (const ExportFormatInfo& info : ExportFormats()) {
        if (info.picture) {
            request.formats.push_back(info.format);
        }
    }
    // value_or() evaluates its argument even when a format is remembered, so ExportFormats() must
    // list at least one picture format.
    request.format = ExportMemory::PictureFormat().value_or(request.formats.front());
    request.path = StartName(request.format);
    return request;
}

ChartShortcuts::SaveRequest ChartShortcuts::SamplesRequest() {
    SaveRequest request;
    request.title = tr("Export samples");
    request.formats = {ExportFormat::Csv};
    request.format = ExportFormat::Csv;
    request.path = StartName(request.format);
    return request;
}

QString ChartShortcuts::WithExtension(const QString& path, ExportFormat format,
                                      const std::vector<ExportFormat>& offered) {
    // An extension counts only if its format is offered: chart.svg stays as it is under a PNG
    // filter, while chart.csv saved as a PNG picture becomes chart.csv.png. With `format` among
    // those offered, a second pass changes nothing, which matters because SaveDialog applies this
    // before SaveAs() or ExportSamples() does.
    const auto named = ExportFormatOf(path, ExportKinds::All);
    if (named && std::find(offered.begin(), offered.end(), *named) != offered.end()) {
        return path;
    }
    // A dot already at the end is reused: "chart." becomes chart.png, not chart..png.
    const QString dot = path.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".");
    return path + dot + ExtensionOf(format);
}

bool ChartShortcuts::CanExportSamples() const {
    return m_samplesWriter && m_chart.HasData();
}

void ChartShortcuts::SetFileNameChooser(FileNameChooser chooser) {
    m_chooser = std::move(chooser);
}

void ChartShortcuts::SetErrorDisplay(ErrorDisplay display) {
    m_errorDisplay = std::move(display);
}

void ChartShortcuts::SetSamplesWriter(SamplesWriter writer) {
    m_samplesWriter = std::move(writer);
}

void ChartShortcuts::CopyToClipboard() {
    if (Export([this] { ChartExport(m_chart).CopyToClipboard(); })) {
        ShowCopied();
    }
}

void ChartShortcuts::SaveAs() {
    // The dialog runs an event loop of its own, so the drag is ended first rather than left half
    // done while it is open.
    m_interaction.CancelDrag();
    const SaveRequest request = PictureRequest();
    const auto choice = Choose(request);
    if (!choice) {
        return;
    }
    const QString path = WithExtension(choice->path, choice->format, request.formats);
    if (SaveTo(path)) {
        // The format is read back from the final path, not from the filter: chart.svg typed under
        // the PNG filter is remembered as SVG. The dereference relies on the path ending in a
        // picture's extension.
        ExportMemory::Remember(path, *ExportFormatOf(path, ExportKinds::Pictures));
    }
}

void ChartShortcuts::ExportSamples() {
    if (!CanExportSamples()) {
        return;
    }
    m_interaction.CancelDrag();
    const SaveRequest request = SamplesRequest();
    const auto choice = Choose(request);
    if (!choice) {
        return;
    }
    const QString path = WithExtension(choice->path, choice->format, request.formats);
    const bool written = Export([this, &path] {
        ChartExport::WriteAtomically(path, [this](QIODevice& out) { m_samplesWriter(out); });
    });
    if (written) {
        ExportMemory::Remember(path, ExportFormat::Csv);
    }
}

bool ChartShortcuts::SaveTo(const QString& path) {
    return Export([this, &path] { ChartExport(m_chart).Save(path); });
}

bool ChartShortcuts::Export(const std::function<void()>& work) {
    QCPLayer* overlay = m_chart.layer(QStringLiteral("overlay"));
    // Only the flag changes here; without a replot the screen keeps its readout while the work
    // draws the chart without it.
    overlay->setVisible(false);
    QString failure;
    try {
        work();
    } catch (const std::exception& error) {
        failure = QString::fromStdString(error.what());
    }
    overlay->setVisible(true);
    overlay->replot();
    // The overlay is back before the message appears, so the chart is whole while a blocking error
    // display is open.
    if (!failure.isEmpty()) {
        ShowError(failure);
        return false;
    }
    return true;
}

std::optional<ChartShortcuts::FileChoice> ChartShortcuts::Choose(const SaveRequest& request) const {
    return m_chooser ? m_chooser(m_chart.window(), request)
                     : AskInDialog(m_chart.window(), request);
}

void ChartShortcuts::ShowError(const QString& message) const {
    if (m_errorDisplay) {
        m_errorDisplay(message);
        return;
    }
    Application.ShowException(Sentence(message));
}

void ChartShortcuts::ShowCopied() const {
    // Centred over the plot, clear of the legend beside it in any language: Qt puts the tip's
    // left edge a little right of the point given, as it would below a pointer there.
    const QString text = tr("Chart copied to the clipboard");
    const QRect plot = m_chart.PlotArea();
    // For a plot from x = 60 to 459 and a text 200 pixels wide, half is 108 and the tip starts at
    // 259 - 108 = 151. In a plot only 100 pixels wide the same sum gives 1, and the plot's left
    // edge, 60, is used instead.
    const int half = QFontMetrics(QToolTip::font()).horizontalAdvance(text) / 2 + kTipPadding;
    const int left = std::max(plot.left(), plot.center().x() - half);
    QToolTip::showText(m_chart.mapToGlobal(QPoint(left, plot.top())), text, &m_chart, QRect(),
                       kCopiedTipTime);
}

} // namespace toolkit
