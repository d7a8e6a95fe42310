#include "toolkit/chart/export/exportformat.h"

#include <QFileInfo>
#include <QStringList>

#include <array>

namespace toolkit {
namespace {

constexpr std::array kFormats = {
    ExportFormatInfo{ExportFormat::Png, "png", "PNG image (*.png)", true},
    ExportFormatInfo{ExportFormat::Svg, "svg", "SVG image (*.svg)", true},
    ExportFormatInfo{ExportFormat::Pdf, "pdf", "PDF document (*.pdf)", true},
    ExportFormatInfo{ExportFormat::Csv, "csv", "CSV table (*.csv)", false},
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

const ExportFormatInfo& InfoOf(ExportFormat format) {
    for (const ExportFormatInfo& info : kFormats) {
        if (info.format == format) {
            return info;
        }
    }
    Q_UNREACHABLE();
}

std::optional<ExportFormat> ExportFormatOf(const QString& path, ExportKinds kinds) {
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
    const QString last = names.takeLast();
    return names.isEmpty() ? last
                           : QStringLiteral("%1 or %2").arg(names.join(QStringLiteral(", ")), last);
}

QString KnownExtensions(ExportKinds kinds) {
    return QStringLiteral("(use %1)").arg(ExtensionList(kinds));
}

} // namespace toolkit
