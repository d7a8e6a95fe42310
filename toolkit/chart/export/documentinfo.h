#pragma once
// What an SVG or PDF file of a chart says about itself, for a file manager, a viewer or a search:
// a title (the chart's title lines), a description (its series and the program that made it)
// and the program with its version; and the SVG text's fonts named so that a reader without the
// face still picks a like one.

#include <QByteArray>
#include <QString>

class QCustomPlot;

namespace toolkit {

struct DocumentInfo {
    QString title;       // SVG <title>, PDF Title
    QString description; // SVG <desc>, PDF Subject
    QString creator;     // PDF Creator: the program and its version
};

// The chart's title lines joined by spaces (the application's name when it has none); its
// active series' titles and the program, as in "y=e^sin(2x); y=2*cos(2x)*exp(sin(2x) — derivplot
// 1.0.0". The program is the application's name and version. A plot that is not a ChartPlot gets
// the program alone.
DocumentInfo DocumentInfoOf(const QCustomPlot& plot);

// `svg` with every font-family attribute naming the face's CSS fallbacks (CssFontFamilies).
QByteArray WithFontFallbacks(const QByteArray& svg);

// `pdf`, a file as QPdfWriter writes it, with its document information replaced by `info` through
// an incremental update (a new information dictionary, cross-reference section and trailer
// appended, as the PDF format provides for changes to a finished file): QPdfWriter has no
// Subject. The producer and creation date are kept. Throws std::runtime_error when `pdf` has no
// trailer to update.
QByteArray WithDocumentInfo(const QByteArray& pdf, const DocumentInfo& info);

} // namespace toolkit
