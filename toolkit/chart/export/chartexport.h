#pragma once
// toolkit/chart/export/: pictures and files of a chart: the one table of export formats
// (exportformat.h), this exporter, what SVG and PDF files say about themselves (documentinfo.h),
// and the file writer that never lies (filewriter.h): every write checked, an older file
// replaced only by a complete one, FIFOs and devices written into.
//
// Pictures of a chart: a PNG, SVG or PDF file, or an image for the clipboard, rendered through
// QCustomPlot's own drawing at a size of choice. The chart is laid out afresh for that size, as
// a window of that size would show it; the widget itself is left as it is.
//
// Sizes are in logical pixels. A PNG or clipboard image holds size × device pixel ratio pixels
// and is drawn as a screen of that pixel ratio would show it. An SVG's width and height are the
// size in pixels; a PDF page measures width × height points (one logical pixel per point, as
// QCustomPlot's own savePdf does).
//
// Files are written by FileWriter: atomically, every write checked, a FIFO or a device written
// into rather than replaced. A save that fails leaves whatever was there before and throws
// ChartExport::Error naming the path and the reason.
//
// Typical use, from a key binding:
//
//     toolkit::ChartExport(*Chart1).Save(fileName);       // by the extension: png, svg or pdf
//     toolkit::ChartExport(*Chart1).CopyToClipboard();

#include "toolkit/chart/export/exportformat.h"
#include "toolkit/chart/export/filewriter.h"

#include "toolkit/chart/export/documentinfo.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>

class QCustomPlot;
class QIODevice;

namespace toolkit {

class ChartExport {
public:
    // The picture formats of the export table (ExportFormats()).
    using Format = ExportFormat;

    // Why a file could not be written. what() reads: cannot write "PATH": REASON
    using Error = FileWriter::Error;

    // An export of `plot` at the size it has and the device pixel ratio of the screen it is on.
    // The plot must outlive the export.
    explicit ChartExport(QCustomPlot& plot);

    // getters:
    QSize Size() const { return m_size; }
    qreal DevicePixelRatio() const { return m_devicePixelRatio; }
    // The title stored in SVG and PDF files; by default the chart's title lines (DocumentInfoOf).
    QString Title() const { return m_info.title; }
    // The description stored in SVG files (<desc>) and PDF files (Subject); by default the
    // chart's series and the program.
    QString Description() const { return m_info.description; }
    // The picture format a file name asks for by its extension, in any letter case; nothing
    // when it names none.
    static std::optional<Format> FormatOf(const QString& path);

    // setters:
    // In logical pixels; both sides must be positive.
    void SetSize(QSize size);
    // Device pixels per logical pixel of PNG files and Image(); must be positive. SVG and PDF
    // are vector formats and ignore it.
    void SetDevicePixelRatio(qreal ratio);
    void SetTitle(const QString& title) { m_info.title = title; }
    void SetDescription(const QString& description) { m_info.description = description; }

    // actions:
    // Every picture needs a font: where the system has none, the actions below throw
    // std::runtime_error ("no font found") rather than draw every text as empty boxes.
    //
    // The chart as an image of Size() × DevicePixelRatio() pixels whose devicePixelRatio() is
    // DevicePixelRatio(). Throws std::runtime_error when an image that large cannot be had.
    QImage Image();
    // The contents of a file of picture `format`. Throws std::runtime_error when it cannot be
    // made, std::invalid_argument for a format that is not a picture.
    QByteArray Encode(Format format);
    // Writes the chart to `path` in the format its extension names, atomically. Throws Error
    // for an unknown extension and for any failure to write.
    void Save(const QString& path);
    // Puts Image() on the system clipboard.
    void CopyToClipboard();

    // Throws std::bad_alloc unless `bytes` more could be had now. Qt's PNG and PDF encoders,
    // fontconfig and Qt's paint engines do not survive running out of memory (they go on
    // through buffers they could not have): work is begun only with room for what it takes.
    static void RequireMemory(std::size_t bytes);

    // Writes a file the way Save() does; see FileWriter::Write.
    static void WriteAtomically(const QString& path, const std::function<void(QIODevice&)>& write);

private:
    // Brings the plot's layout and settings up to date before drawing it elsewhere.
    void Refresh();
    QByteArray EncodePng();
    QByteArray EncodeSvg();
    QByteArray EncodePdf();

    QCustomPlot& m_plot;
    QSize m_size;
    qreal m_devicePixelRatio;
    DocumentInfo m_info;
};

} // namespace toolkit
