// What exported SVG and PDF files of the main form's chart say about themselves: the SVG's
// <title> and <desc> and its fonts with their fallbacks, the PDF's document information (read
// back through its last trailer, as a reader finds it); and the font-family lists themselves.
#include "support/named.h"
#include "toolkit/base/tfont.h"
#include "toolkit/chart/export/chartexport.h"
#include "toolkit/chart/export/documentinfo.h"
#include "toolkit/chart/tchart.h"
#include "toolkit/forms/tapplication.h"
#include "ui/unit1.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using testing_named::PrintTo;

using toolkit::Application;
using toolkit::ChartExport;
using toolkit::ExportFormat;

const QString kTitle = QStringLiteral("Графики функции y=e^sin(2x) и ее производной");

// Fixes the application version so that the expected description and creator are known in advance.
// The version is global to the process, so the old one is saved first and put back in TearDown,
// after the form is deleted.
class Documents : public ::testing::Test {
protected:
    void SetUp() override {
        m_version = QCoreApplication::applicationVersion();
        QCoreApplication::setApplicationVersion(QStringLiteral("9.8.7"));
        Application.CreateForm(Form1);
        form = Form1;
        form->Button1->click();
    }
    void TearDown() override {
        delete form;
        Form1 = nullptr;
        QCoreApplication::setApplicationVersion(m_version);
    }
    // Must carry the same version as SetUp sets.
    QString Program() const { return QCoreApplication::applicationName() + " 9.8.7"; }

    TForm1* form = nullptr;
    QString m_version;
};

TEST_F(Documents, AnSvgHasATitleADescriptionAndFontsWithFallbacks) {
    const QByteArray svg = ChartExport(*form->Chart1).Encode(ExportFormat::Svg);
    QXmlStreamReader xml(svg);
    QString title;
    QString description;
    // A set folds repeated lists into one, so comparing it whole also shows that no other list
    // appears anywhere in the file.
    std::set<QString> families;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        // Attributes are read before readElementText, which moves the reader on to the closing
        // tag, where the start tag's attributes are gone.
        if (xml.attributes().hasAttribute("font-family")) {
            families.insert(xml.attributes().value("font-family").toString());
        }
        if (xml.name() == QLatin1String("title")) {
            title = xml.readElementText();
        } else if (xml.name() == QLatin1String("desc")) {
            description = xml.readElementText();
        }
    }
    // Checked before the values, since a parse error also ends the loop and would leave them
    // incomplete.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(title, kTitle);
    EXPECT_EQ(description, "y=e^sin(2x); y=2*cos(2x)*exp(sin(2x) — " + Program());
    // The text in its face (Liberation Sans here, for the stored Arial), the face it stands in
    // for and the generic family; shapes in the generic family alone.
    EXPECT_EQ(families,
              std::set<QString>({"\"Liberation Sans\", Arial, sans-serif", "sans-serif"}));
}

// The value of a PDF text string: <FEFF...> hexadecimal UTF-16BE, or a literal in parentheses.
QString PdfString(const QByteArray& token) {
    if (token.startsWith("<FEFF")) {
        // Skips the five characters of "<FEFF" and drops the closing ">": "<FEFF0041>" has 10
        // characters, so 4 are taken from position 5, "0041", which is the letter A.
        const QByteArray bytes = QByteArray::fromHex(token.mid(5, token.size() - 6));
        QString text;
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
            // The casts to uchar stop bytes from 0x80 up from being sign-extended and spoiling the
            // other half of the code unit.
            text += QChar(static_cast<char16_t>((static_cast<uchar>(bytes[i]) << 8) |
                                                static_cast<uchar>(bytes[i + 1])));
        }
        return text;
    }
    const QByteArray literal = token.mid(1, token.size() - 2);
    // A literal may hold raw UTF-16BE after the byte order mark FE FF. Its bytes are turned into
    // the hexadecimal form and decoded by the branch above.
    if (literal.startsWith("\xfe\xff")) {
        return PdfString("<FEFF" + literal.mid(2).toHex() + ">");
    }
    return QString::fromLatin1(literal);
}

// The document information a reader finds: the Info object of the last trailer.
std::map<QString, QString> InfoOf(const QByteArray& pdf) {
    // An update appended to a PDF brings its own trailer, and the last one counts.
    const QByteArray trailer = pdf.mid(pdf.lastIndexOf("trailer"));
    const auto info =
        QRegularExpression(R"(/Info\s+(\d+)\s+0\s+R)").match(QString::fromLatin1(trailer));
    if (!info.hasMatch()) {
        // With no entries, the callers' at() throws and the test fails.
        return {};
    }
    const QByteArray header = info.captured(1).toLatin1() + " 0 obj";
    // Searches from the end, so that a later definition of the object wins over an earlier one
    // with the same number.
    const qsizetype at = pdf.lastIndexOf(header);
    const QByteArray object = pdf.mid(at, pdf.indexOf("endobj", at) - at);
    std::map<QString, QString> entries;
    // Takes only entries whose value is a hexadecimal or a parenthesised string; references and
    // other values are passed over. The key is captured without its slash.
    static const QRegularExpression entry(R"(/(\w+)\s*(<[0-9A-Fa-f]*>|\([^)]*\)))");
    for (auto it = entry.globalMatch(QString::fromLatin1(object)); it.hasNext();) {
        const auto match = it.next();
        entries[match.captured(1)] = PdfString(match.captured(2).toLatin1());
    }
    return entries;
}

TEST_F(Documents, APdfHasTitleSubjectAndCreator) {
    const QByteArray pdf = ChartExport(*form->Chart1).Encode(ExportFormat::Pdf);
    const auto info = InfoOf(pdf);
    EXPECT_EQ(info.at("Title"), kTitle);
    EXPECT_EQ(info.at("Subject"), "y=e^sin(2x); y=2*cos(2x)*exp(sin(2x) — " + Program());
    EXPECT_EQ(info.at("Creator"), Program());
    EXPECT_TRUE(info.at("Producer").contains("Qt")) << info.at("Producer").toStdString();
    // The date changes from run to run, so only its presence is tested.
    EXPECT_TRUE(info.count("CreationDate"));
    // The update's cross-reference entry points at the new information object.
    const QRegularExpression xref(R"(xref\n(\d+) 1\n(\d{10}) 00000 n \n)");
    // The leading line feed in the search keeps it from matching inside "startxref"; the + 1 then
    // skips it, so that the match begins at "xref".
    const auto match = xref.match(QString::fromLatin1(pdf.mid(pdf.lastIndexOf("\nxref\n") + 1)));
    ASSERT_TRUE(match.hasMatch());
    // The ten digits are a byte offset from the start of the file, where the object with the
    // number from the xref heading must begin.
    EXPECT_TRUE(pdf.mid(match.captured(2).toLongLong())
                    .startsWith(match.captured(1).toLatin1() + " 0 obj"));
    // The keyword and the end marker take 17 of the 40 bytes, which leaves ample room for the
    // digits of the offset.
    const auto startxref = QRegularExpression(R"(startxref\n(\d+)\n%%EOF\n$)")
                               .match(QString::fromLatin1(pdf.right(40)));
    ASSERT_TRUE(startxref.hasMatch());
    EXPECT_TRUE(pdf.mid(startxref.captured(1).toLongLong()).startsWith("xref\n"));
}

TEST_F(Documents, TheTitleAndDescriptionCanBeSetAndReachBothFormats) {
    ChartExport exporter(*form->Chart1);
    // Parentheses delimit PDF strings, while & and angle brackets are XML markup, so one title
    // tests the escaping of both formats.
    exporter.SetTitle(QStringLiteral("A (bracketed) & <marked> title"));
    exporter.SetDescription(QStringLiteral("Ünïcode ✓"));
    const auto info = InfoOf(exporter.Encode(ExportFormat::Pdf));
    // InfoOf ends a parenthesised value at its first ")", so this title compares equal only when
    // it is stored in hexadecimal.
    EXPECT_EQ(info.at("Title"), "A (bracketed) & <marked> title");
    EXPECT_EQ(info.at("Subject"), "Ünïcode ✓");
    const QByteArray svg = exporter.Encode(ExportFormat::Svg);
    // Looks at the raw bytes because an XML reader would undo the escapes being tested.
    EXPECT_TRUE(svg.contains("<title>A (bracketed) &amp; &lt;marked&gt; title</title>"))
        << svg.left(600).toStdString();
    EXPECT_TRUE(svg.contains(QStringLiteral("<desc>Ünïcode ✓</desc>").toUtf8()))
        << svg.left(600).toStdString();
}

TEST(DocumentInfo, APdfWithoutATrailerIsRefused) {
    // The text holds a complete object but no trailer to extend, and the call must throw instead
    // of returning a file.
    EXPECT_THROW(toolkit::WithDocumentInfo("%PDF-1.4\n1 0 obj\n<<>>\nendobj\n", {}),
                 std::runtime_error);
}

// A face drawn, and the font-family list an SVG names for it.
struct FamilyCase {
    const char* name;
    const char* family;
    const char* css;
};

class CssFamilies : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(CssFamilies, NameTheFaceWhatItStandsInForAndTheGenericFamily) {
    EXPECT_EQ(toolkit::CssFontFamilies(QString::fromUtf8(GetParam().family)),
              QString::fromUtf8(GetParam().css));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CssFamilies,
    ::testing::Values(
        FamilyCase{"liberation_sans", "Liberation Sans", R"("Liberation Sans", Arial, sans-serif)"},
        FamilyCase{"arimo", "Arimo", "Arimo, Arial, sans-serif"},
        FamilyCase{"arial_itself", "Arial", "Arial, sans-serif"},
        FamilyCase{"ms_sans_serif", "MS Sans Serif", R"("MS Sans Serif", sans-serif)"},
        FamilyCase{"liberation_serif", "Liberation Serif",
                   R"("Liberation Serif", "Times New Roman", serif)"},
        FamilyCase{"courier_new", "Courier New", R"("Courier New", monospace)"},
        FamilyCase{"letter_case", "liberation mono",
                   R"("liberation mono", "Courier New", monospace)"},
        FamilyCase{"qt_default", "Sans Serif", "sans-serif"},
        FamilyCase{"unknown_face", "DejaVu Sans", R"("DejaVu Sans", sans-serif)"},
        FamilyCase{"quote_in_name", R"(Odd "Face")", R"("Odd \"Face\"", sans-serif)"}),
    testing_named::CaseName());

} // namespace
