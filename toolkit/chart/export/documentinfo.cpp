/*
 * Gathers the title, description and creator of a chart, and rewrites finished SVG and PDF bytes
 * to carry font fallbacks or that information. DocumentInfoOf reads the plot, and its result is
 * what WithDocumentInfo encodes through PdfText and appends to a PDF. WithFontFallbacks works on
 * SVG text alone and needs no DocumentInfo. The functions keep no state between calls apart from
 * one compiled pattern, and return new arrays, leaving their input as it was.
 */
#include "toolkit/chart/export/documentinfo.h"

#include "toolkit/base/tfont.h"
#include "toolkit/chart/plot/chartplot.h"
#include "toolkit/chart/plot/tlineseries.h"
#include "toolkit/chart/settings/tcharttitle.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include <stdexcept>

namespace toolkit {
namespace {

QString Program() {
    const QString name = QCoreApplication::applicationName();
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? name : name + QLatin1Char(' ') + version;
}

// An XML attribute value as text: the five entities QSvgGenerator may write.
QString Unescaped(QString value) {
    value.replace(QLatin1String("&quot;"), QLatin1String("\""));
    value.replace(QLatin1String("&apos;"), QLatin1String("'"));
    value.replace(QLatin1String("&lt;"), QLatin1String("<"));
    value.replace(QLatin1String("&gt;"), QLatin1String(">"));
    // The ampersand comes last so that nothing is decoded twice: "&amp;lt;" ends as the text
    // "&lt;", whereas decoding it first would go on to make "<".
    value.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return value;
}

// A PDF text string: UTF-16BE with its byte order mark, in hexadecimal, so that no character
// needs escaping.
QByteArray PdfText(const QString& text) {
    QByteArray hex = "<FEFF";
    for (const QChar unit : text) {
        // Four digits for each UTF-16 unit, so "A" gives <FEFF0041>; a character beyond U+FFFF is
        // two QChars and comes out as its surrogate pair.
        hex += QByteArray::number(unit.unicode(), 16).rightJustified(4, '0').toUpper();
    }
    return hex + '>';
}

// The first capture of `pattern` in `text`, or an empty array.
QByteArray Capture(const QByteArray& text, const char* pattern) {
    const QRegularExpression expression(QString::fromLatin1(pattern));
    // Latin-1 maps each byte to one character and back, so binary parts of a PDF cannot upset the
    // match and the capture returns the same bytes.
    const auto match = expression.match(QString::fromLatin1(text));
    return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
}

} // namespace

DocumentInfo DocumentInfoOf(const QCustomPlot& plot) {
    DocumentInfo info;
    info.creator = Program();
    const auto* chart = qobject_cast<const ChartPlot*>(&plot);
    if (chart == nullptr) {
        info.title = QCoreApplication::applicationName();
        info.description = info.creator;
        return info;
    }
    // A title of nothing but blank lines becomes empty here and so falls back to the application's
    // name.
    info.title = chart->Title()->Text()->Strings().join(QLatin1Char(' ')).simplified();
    if (info.title.isEmpty()) {
        info.title = QCoreApplication::applicationName();
    }
    QStringList series;
    for (int i = 0; i < chart->SeriesCount(); ++i) {
        if (chart->Series(i)->Active()) {
            series.append(chart->Series(i)->Title());
        }
    }
    info.description = series.join(QStringLiteral("; "));
    // The dash is put in only between two non-empty parts; with no active series the description
    // is the program alone.
    if (!info.creator.isEmpty()) {
        info.description +=
            (info.description.isEmpty() ? QString() : QStringLiteral(" — ")) + info.creator;
    }
    return info;
}

QByteArray WithFontFallbacks(const QByteArray& svg) {
    static const QRegularExpression attribute(QStringLiteral(R"re(font-family="([^"]*)")re"));
    const QString text = QString::fromUtf8(svg);
    QString result;
    result.reserve(text.size() + text.size() / 8);
    qsizetype done = 0;
    for (auto it = attribute.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        result += QStringView(text).mid(done, match.capturedStart() - done);
        // The value is decoded before CssFontFamilies sees it and escaped again afterwards, so a
        // quote within the family list cannot end the attribute early.
        result += QStringLiteral("font-family=\"") +
                  CssFontFamilies(Unescaped(match.captured(1))).toHtmlEscaped() + QLatin1Char('"');
        done = match.capturedEnd();
    }
    // The tail after the last match; with no match at all, done is still 0 and this copies the
    // whole text.
    result += QStringView(text).mid(done);
    return result.toUtf8();
}

QByteArray WithDocumentInfo(const QByteArray& pdf, const DocumentInfo& info) {
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    const qsizetype startAt = pdf.lastIndexOf("startxref");
    // A missing "startxref" gives -1, which is below any valid trailerAt, so the second test
    // covers that case too.
    if (trailerAt < 0 || startAt < trailerAt) {
        throw std::runtime_error("the PDF document has no trailer");
    }
    const QByteArray trailer = pdf.mid(trailerAt, startAt - trailerAt);
    bool sized = false;
    bool placed = false;
    // /Size is one more than the highest object number, hence the first free number for the new
    // dictionary. A failed capture is empty, which toInt reports through sized.
    const int size = Capture(trailer, R"(/Size\s+(\d+))").toInt(&sized);
    const QByteArray root = Capture(trailer, R"(/Root\s+(\d+\s+\d+\s+R))");
    const qint64 previous = Capture(pdf.mid(startAt), R"(startxref\s+(\d+))").toLongLong(&placed);
    if (!sized || !placed || root.isEmpty()) {
        throw std::runtime_error("the PDF document's trailer cannot be read");
    }
    // What the writer put in its own dictionary and has no setter for; the dictionary is short,
    // so a few hundred bytes from each key hold its value.
    const auto near = [&pdf](const char* key) {
        const qsizetype at = pdf.indexOf(key);
        return at < 0 ? QByteArray() : pdf.mid(at, 256);
    };
    const QByteArray producer =
        Capture(near("/Producer"), R"(^/Producer\s*(\([^)]*\)|<[0-9A-Fa-f]*>))");
    const QByteArray created = Capture(near("/CreationDate"), R"(^/CreationDate\s*(\([^)]*\)))");

    // The old bytes stay in front unchanged, which keeps every offset in the earlier
    // cross-reference table valid.
    QByteArray out = pdf;
    if (!out.endsWith('\n')) {
        out += '\n';
    }
    const qint64 infoAt = out.size();
    out += QByteArray::number(size) + " 0 obj\n<<\n";
    out += "/Title " + PdfText(info.title) + '\n';
    out += "/Subject " + PdfText(info.description) + '\n';
    out += "/Creator " + PdfText(info.creator) + '\n';
    if (!producer.isEmpty()) {
        out += "/Producer " + producer + '\n';
    }
    if (!created.isEmpty()) {
        out += "/CreationDate " + created + '\n';
    }
    out += ">>\nendobj\n";
    const qint64 xrefAt = out.size();
    // One subsection of one entry: exactly 20 bytes, its end of line included.
    out += "xref\n" + QByteArray::number(size) + " 1\n" +
           QByteArray::number(infoAt).rightJustified(10, '0') + " 00000 n \n";
    // With an old /Size of 12 the dictionary is object 12 and the new /Size 13. /Prev leads
    // readers to the earlier table for all other objects.
    out += "trailer\n<<\n/Size " + QByteArray::number(size + 1) + "\n/Root " + root + "\n/Info " +
           QByteArray::number(size) + " 0 R\n/Prev " + QByteArray::number(previous) + "\n>>\n";
    out += "startxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    return out;
}

} // namespace toolkit
