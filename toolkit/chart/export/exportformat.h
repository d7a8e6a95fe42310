#pragma once
// The formats a chart can be written in, one row each: what the command line accepts, what the
// save dialog offers and what the exporter encodes all come from this table. A new format is a
// row here and its encoder (ChartExport::Encode for a picture).
//
// Qt Core only, so that a command-line parser can use it without the widgets.

#include <QString>

#include <optional>
#include <span>

namespace toolkit {

enum class ExportFormat { Png, Svg, Pdf, Csv };

struct ExportFormatInfo {
    ExportFormat format;
    const char* extension; // lower case, without the dot
    const char* filter;    // the save dialog's name for it, with its pattern, in English
    bool picture;          // a picture of the chart; otherwise the numbers behind it
};

// Every format, pictures first, in the order a dialog offers them.
std::span<const ExportFormatInfo> ExportFormats();
const ExportFormatInfo& InfoOf(ExportFormat format);
// The filter of `info` as a dialog shows it, in the user's language.
QString DialogFilter(const ExportFormatInfo& info);

// Which formats a caller deals in.
enum class ExportKinds { Pictures, Numbers, All };

// The format `path` asks for by its extension (after its last dot, in any letter case), among
// `kinds`; nothing when it names none of them.
std::optional<ExportFormat> ExportFormatOf(const QString& path, ExportKinds kinds);

// The extensions of `kinds` as a list in words: ".png, .svg or .pdf".
QString ExtensionList(ExportKinds kinds);
// The same for a message: "(use .png, .svg or .pdf)".
QString KnownExtensions(ExportKinds kinds);

} // namespace toolkit
