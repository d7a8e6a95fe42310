/*
 * Holds the table of export formats and answers questions about it by walking its rows. Lookups by
 * path and the extension lists share one filter, Among, so the extensions a message suggests are
 * those ExportFormatOf accepts for the same kinds.
 */
#include "toolkit/chart/export/exportformat.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <array>

namespace toolkit {
namespace {

// The filters are translated where a dialog shows them (DialogFilter).
constexpr const char* kContext = "toolkit::ExportFormat";
// Row order is also the order of the extensions in ExtensionList.
constexpr std::array kFormats = {
    ExportFormatInfo{ExportFormat::Png, "png",
                     QT_TRANSLATE_NOOP("toolkit::ExportFormat", "PNG image (*.png)"), true},
    ExportFormatInfo{ExportFormat::Svg, "svg",
                     QT_TRANSLATE_NOOP("toolkit::ExportFormat", "SVG image (*.svg)"), true},
    ExportFormatInfo{ExportFormat::Pdf, "pdf",
                     QT_TRANSLATE_NOOP("toolkit::ExportFormat", "PDF document (*.pdf)"), true},
    ExportFormatInfo{ExportFormat::Csv, "csv",
                     QT_TRANSLATE_NOOP("toolkit::ExportFormat", "CSV table (*.csv)"), false},
};

bool Among(const ExportFormatInfo& info, ExportKinds kinds) {
    switch (kinds) {
    case ExportKinds::Pictures:
        return info.picture;
    case ExportKinds::Numbers:
        return !info.picture;
    case ExportKinds::All:
        break;
    }
    return true;
}

} // namespace

std::span<const ExportFormatInfo> ExportFormats() {
    return kFormats;
}

QString DialogFilter(const ExportFormatInfo& info) {
    // The context must equal the one in the table's QT_TRANSLATE_NOOP marks, or no translation is
    // found and the English text shows.
    return QCoreApplication::translate(kContext, info.filter);
}

const ExportFormatInfo& InfoOf(ExportFormat format) {
    for (const ExportFormatInfo& info : kFormats) {
        if (info.format == format) {
            return info;
        }
    }
    // Every enumerator needs a row: reaching this point is undefined behaviour.
    Q_UNREACHABLE();
}

std::optional<ExportFormat> ExportFormatOf(const QString& path, ExportKinds kinds) {
    // Only the part after the last dot counts: "plot.v2.SVG" gives "SVG". A name without a dot
    // gives an empty suffix, which equals no row's extension.
    const QString suffix = QFileInfo(path).suffix();
    for (const ExportFormatInfo& info : kFormats) {
        if (Among(info, kinds) &&
            suffix.compare(QLatin1String(info.extension), Qt::CaseInsensitive) == 0) {
            return info.format;
        }
    }
    return std::nullopt;
}

QString ExtensionList(ExportKinds kinds) {
    QStringList names;
    for (const ExportFormatInfo& info : kFormats) {
        if (Among(info, kinds)) {
            names.append(QLatin1Char('.') + QLatin1String(info.extension));
        }
    }
    // takeLast() needs a non-empty list, so each kind must keep at least one row. For Pictures it
    // takes ".pdf" and leaves ".png" and ".svg" to be joined by a comma; for Numbers ".csv" is
    // returned alone.
    const QString last = names.takeLast();
    return names.isEmpty() ? last
                           : QCoreApplication::translate("toolkit::ExportFormat", "%1 or %2")
                                 .arg(names.join(QStringLiteral(", ")), last);
}

QString KnownExtensions(ExportKinds kinds) {
    return QCoreApplication::translate("toolkit::ExportFormat", "(use %1)")
        .arg(ExtensionList(kinds));
}

} // namespace toolkit
