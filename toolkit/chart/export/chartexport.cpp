#include "toolkit/chart/export/chartexport.h"

#include "toolkit/base/quoted.h"

#include <qcustomplot.h>

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSvgGenerator>

#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

namespace toolkit {
namespace {

constexpr double kMetresPerInch = 0.0254;
// What an encoder needs beyond its image and output: its compression tables and row buffers.
constexpr std::size_t kEncoderRoom = std::size_t{2} << 20;
constexpr qsizetype kSmallestFile = 64 * 1024;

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
        try {
            if (m_moved) {
                m_plot.replot(QCustomPlot::rpQueuedReplot);
            }
        } catch (...) {
            // Out of memory: the next replot for another reason lays it out.
        }
    }
    LayoutRestorer(const LayoutRestorer&) = delete;
    LayoutRestorer& operator=(const LayoutRestorer&) = delete;

private:
    QCustomPlot& m_plot;
    bool m_moved;
};

// A painter on `Device`, one of Qt's paint devices. Qt's painting code is built without
// exceptions: where memory runs out inside it (a std::bad_alloc from QPainter::end() in the PDF
// encoder, say), the painter and its device are left unfit to be ended or destroyed, and the
// painter's destructor would end it again and throw again. So a drawing that runs out of memory
// leaves both alone for good, to the process's end; any other exception finds the painter as
// the chart's parts left it (see TChart) and ends it as usual.
template <class Device> class Drawing {
public:
    template <class... Arguments>
    explicit Drawing(Arguments&&... arguments)
        : m_device(std::make_unique<Device>(std::forward<Arguments>(arguments)...))
        , m_painter(std::make_unique<QCPPainter>()) {}

    Device& Target() { return *m_device; }
    // Begins painting on the device (else throws std::runtime_error with `failure`), runs
    // `draw` with the painter and ends it.
    template <class Draw> void Paint(const char* failure, Draw draw) {
        try {
            if (!m_painter->begin(m_device.get())) {
                throw std::runtime_error(failure);
            }
            draw(*m_painter);
            m_painter->end();
        } catch (const std::bad_alloc&) {
            static_cast<void>(m_painter.release());
            static_cast<void>(m_device.release());
            throw;
        }
    }

private:
    std::unique_ptr<Device> m_device;
    std::unique_ptr<QCPPainter> m_painter;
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

void ChartExport::RequireMemory(std::size_t bytes) {
    void* volatile room = std::malloc(bytes);
    const bool enough = room != nullptr;
    std::free(room);
    if (!enough) {
        throw std::bad_alloc();
    }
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
    Drawing<QImage> drawing(pixels, QImage::Format_ARGB32_Premultiplied);
    QImage& image = drawing.Target();
    if (image.isNull()) {
        throw std::runtime_error(
            QCoreApplication::translate("toolkit::ChartExport",
                                        "not enough memory for an image of %1 x %2 pixels")
                .arg(pixels.width())
                .arg(pixels.height())
                .toStdString());
    }
    image.fill(Qt::transparent);
    // Fonts given in points come out as large as on the plot's screen.
    const int dotsPerMetre = qRound(m_plot.logicalDpiX() / kMetresPerInch);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    drawing.Paint("the image could not be drawn", [&](QCPPainter& painter) {
        // As QCustomPlot's toPixmap scales: pens widen with the ratio above 1 and stay one
        // device pixel thin below it, so that no line vanishes.
        if (!qFuzzyCompare(ratio, 1.0)) {
            painter.setMode(QCPPainter::pmNonCosmetic, ratio > 1.0);
            painter.scale(ratio, ratio);
        }
        m_plot.toPainter(&painter, m_size.width(), m_size.height());
    });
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
    // Where the system has no font at all, every text would come out as empty boxes: a picture
    // without its title, legend or numbers is not what was asked for.
    if (!QFontMetrics(m_plot.font()).inFont(QLatin1Char('0'))) {
        throw std::runtime_error(
            QCoreApplication::translate("toolkit::ChartExport", "no font found").toStdString());
    }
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
    // The file is had beforehand, as large as a chart's PNG ever is (an eighth of its pixels'
    // bytes; charts compress a hundredfold), so that the encoder does not run out of it half
    // way; then room for the encoder's tables. A write into memory fails only for want of it.
    QBuffer buffer;
    buffer.buffer().reserve(image.sizeInBytes() / 8 + kSmallestFile);
    RequireMemory(kEncoderRoom);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, InfoOf(Format::Png).extension);
    if (!writer.write(image)) {
        throw std::bad_alloc();
    }
    return buffer.data();
}

QByteArray ChartExport::EncodeSvg() {
    Refresh();
    const LayoutRestorer restorer(m_plot, m_size);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Drawing<QSvgGenerator> drawing;
    QSvgGenerator& generator = drawing.Target();
    generator.setOutputDevice(&buffer);
    generator.setSize(m_size);
    generator.setViewBox(QRect(QPoint(0, 0), m_size));
    generator.setResolution(m_plot.logicalDpiX());
    // QSvgGenerator writes both as they are, not as XML text: a "&" or "<" would break the file.
    generator.setTitle(m_info.title.toHtmlEscaped());
    generator.setDescription(m_info.description.toHtmlEscaped());
    drawing.Paint("the SVG drawing could not be started", [&](QCPPainter& painter) {
        painter.setMode(QCPPainter::pmVectorized);
        m_plot.toPainter(&painter, m_size.width(), m_size.height());
    });
    return WithFontFallbacks(WithPixelSize(buffer.data(), m_size));
}

QByteArray ChartExport::EncodePdf() {
    Refresh();
    const LayoutRestorer restorer(m_plot, m_size);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        Drawing<QPdfWriter> drawing(&buffer);
        QPdfWriter& writer = drawing.Target();
        writer.setCreator(m_info.creator);
        writer.setTitle(m_info.title);
        // At the screen's resolution fonts keep their size relative to the layout; the window
        // below maps one logical pixel onto one point of the page.
        writer.setResolution(m_plot.logicalDpiX());
        writer.setPageSize(
            QPageSize(QSizeF(m_size), QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        drawing.Paint("the PDF page could not be started", [&](QCPPainter& painter) {
            painter.setMode(QCPPainter::pmVectorized);
            painter.setWindow(QRect(QPoint(0, 0), m_size));
            m_plot.toPainter(&painter, m_size.width(), m_size.height());
            RequireMemory(kEncoderRoom); // the page is compressed as it ends
        });
    }
    return WithDocumentInfo(buffer.data(), m_info);
}

} // namespace toolkit
