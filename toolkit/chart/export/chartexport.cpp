#include "toolkit/chart/export/chartexport.h"

#include "toolkit/base/quoted.h"

#include <qcustomplot.h>

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSvgGenerator>

namespace toolkit {
namespace {

constexpr double kMetresPerInch = 0.0254;

QString UnknownExtension(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    const QString known = KnownExtensions(ExportKinds::Pictures);
    if (suffix.isEmpty()) {
        return QCoreApplication::translate("toolkit::ChartExport", "no extension %1").arg(known);
    }
    return QCoreApplication::translate("toolkit::ChartExport", "unknown extension %1 %2")
        .arg(Quoted(QLatin1Char('.') + suffix), known);
}

// QSvgGenerator states the width and height in millimetres; the export states them in pixels,
// the unit of its view box, so that a viewer shows it at the size it was made for.
QByteArray WithPixelSize(QByteArray svg, QSize size) {
    static const QRegularExpression root(QStringLiteral(R"(<svg width="[^"]*" height="[^"]*")"));
    const QRegularExpressionMatch match = root.match(QString::fromLatin1(svg.left(1024)));
    if (match.hasMatch()) {
        const QByteArray replacement = QStringLiteral(R"(<svg width="%1" height="%2")")
                                           .arg(size.width())
                                           .arg(size.height())
                                           .toLatin1();
        svg.replace(match.capturedStart(), match.capturedLength(), replacement);
    }
    return svg;
}

// Drawing a plot at another size than its own leaves its layout at that size; this queues the
// replot that lays it out for the widget again, before anything is drawn on screen.
class LayoutRestorer {
public:
    LayoutRestorer(QCustomPlot& plot, QSize drawn)
        : m_plot(plot)
        , m_moved(drawn != plot.size()) {}
    ~LayoutRestorer() {
        if (m_moved) {
            m_plot.replot(QCustomPlot::rpQueuedReplot);
        }
    }
    LayoutRestorer(const LayoutRestorer&) = delete;
    LayoutRestorer& operator=(const LayoutRestorer&) = delete;

private:
    QCustomPlot& m_plot;
    bool m_moved;
};

} // namespace

ChartExport::ChartExport(QCustomPlot& plot)
    : m_plot(plot)
    , m_size(plot.size())
    , m_devicePixelRatio(plot.devicePixelRatioF())
    , m_info(DocumentInfoOf(plot)) {}

std::optional<ChartExport::Format> ChartExport::FormatOf(const QString& path) {
    return ExportFormatOf(path, ExportKinds::Pictures);
}

void ChartExport::SetSize(QSize size) {
    Q_ASSERT_X(size.width() > 0 && size.height() > 0, "ChartExport::SetSize",
               "an export needs a positive width and height");
    m_size = size;
}

void ChartExport::SetDevicePixelRatio(qreal ratio) {
    Q_ASSERT_X(ratio > 0, "ChartExport::SetDevicePixelRatio", "the ratio must be positive");
    m_devicePixelRatio = ratio;
}

QImage ChartExport::Image() {
    Refresh();
    const LayoutRestorer restorer(m_plot, m_size);
    const qreal ratio = m_devicePixelRatio;
    const QSize pixels(qRound(m_size.width() * ratio), qRound(m_size.height() * ratio));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        throw std::runtime_error(
            QCoreApplication::translate("toolkit::ChartExport",
                                        "an image of %1 x %2 pixels does not fit in memory")
                .arg(pixels.width())
                .arg(pixels.height())
                .toStdString());
    }
    image.fill(Qt::transparent);
    // Fonts given in points come out as large as on the plot's screen.
    const int dotsPerMetre = qRound(m_plot.logicalDpiX() / kMetresPerInch);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    {
        // As QCustomPlot's toPixmap scales: pens widen with the ratio above 1 and stay one
        // device pixel thin below it, so that no line vanishes.
        QCPPainter painter(&image);
        if (!qFuzzyCompare(ratio, 1.0)) {
            painter.setMode(QCPPainter::pmNonCosmetic, ratio > 1.0);
            painter.scale(ratio, ratio);
        }
        m_plot.toPainter(&painter, m_size.width(), m_size.height());
    }
    image.setDevicePixelRatio(ratio);
    return image;
}

QByteArray ChartExport::Encode(Format format) {
    switch (format) {
    case Format::Png:
        return EncodePng();
    case Format::Svg:
        return EncodeSvg();
    case Format::Pdf:
        return EncodePdf();
    case Format::Csv:
        break;
    }
    throw std::invalid_argument(std::string("a chart is not drawn as ") + InfoOf(format).extension);
}

void ChartExport::Save(const QString& path) {
    const auto format = FormatOf(path);
    if (!format) {
        throw Error(path, UnknownExtension(path));
    }
    WriteAtomically(path, [&](QIODevice& device) { device.write(Encode(*format)); });
}

void ChartExport::CopyToClipboard() {
    QGuiApplication::clipboard()->setImage(Image());
}

void ChartExport::WriteAtomically(const QString& path,
                                  const std::function<void(QIODevice&)>& write) {
    FileWriter::Write(path, write);
}

void ChartExport::Refresh() {
    // The plot takes some settings (its background among them) only when it is replotted; a
    // chart that was never shown, or has changes queued, has not taken them yet.
    m_plot.replot(QCustomPlot::rpRefreshHint);
}

QByteArray ChartExport::EncodePng() {
    QImage image = Image();
    // The file says how large the image is meant to be seen: its pixel ratio times the screen's
    // resolution.
    image.setDotsPerMeterX(qRound(image.dotsPerMeterX() * m_devicePixelRatio));
    image.setDotsPerMeterY(qRound(image.dotsPerMeterY() * m_devicePixelRatio));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, InfoOf(Format::Png).extension);
    if (!writer.write(image)) {
        throw std::runtime_error("the PNG image could not be encoded: " +
                                 writer.errorString().toStdString());
    }
    return buffer.data();
}

QByteArray ChartExport::EncodeSvg() {
    Refresh();
    const LayoutRestorer restorer(m_plot, m_size);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(m_size);
    generator.setViewBox(QRect(QPoint(0, 0), m_size));
    generator.setResolution(m_plot.logicalDpiX());
    // QSvgGenerator writes both as they are, not as XML text: a "&" or "<" would break the file.
    generator.setTitle(m_info.title.toHtmlEscaped());
    generator.setDescription(m_info.description.toHtmlEscaped());
    QCPPainter painter;
    if (!painter.begin(&generator)) {
        throw std::runtime_error("the SVG drawing could not be started");
    }
    painter.setMode(QCPPainter::pmVectorized);
    m_plot.toPainter(&painter, m_size.width(), m_size.height());
    painter.end();
    return WithFontFallbacks(WithPixelSize(buffer.data(), m_size));
}

QByteArray ChartExport::EncodePdf() {
    Refresh();
    const LayoutRestorer restorer(m_plot, m_size);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(m_info.creator);
        writer.setTitle(m_info.title);
        // At the screen's resolution fonts keep their size relative to the layout; the window
        // below maps one logical pixel onto one point of the page.
        writer.setResolution(m_plot.logicalDpiX());
        writer.setPageSize(
            QPageSize(QSizeF(m_size), QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QCPPainter painter;
        if (!painter.begin(&writer)) {
            throw std::runtime_error("the PDF page could not be started");
        }
        painter.setMode(QCPPainter::pmVectorized);
        painter.setWindow(QRect(QPoint(0, 0), m_size));
        m_plot.toPainter(&painter, m_size.width(), m_size.height());
        painter.end();
    }
    return WithDocumentInfo(buffer.data(), m_info);
}

} // namespace toolkit
