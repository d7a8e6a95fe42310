#pragma once
// What the save dialogs remember between runs: the folder of the last file written and the
// format of the last picture; and with them whether the chart's menu has the tangent at the
// readout switched off. Kept in the application's configuration file in the standard location,
//
//     $XDG_CONFIG_HOME/<application>/<application>.conf   (~/.config/derivplot/derivplot.conf)
//
// as
//
//     [Export]
//     Folder=/home/user/Pictures
//     PictureFormat=svg
//
//     [View]
//     TangentLine=false
//
// The memory is a convenience and never stands in the way of a save: a missing, unreadable,
// corrupt or unwritable file, a folder or special file in its place, or values that make no sense
// (a folder that is gone, a format that is not a picture's) are ignored without a word, and the
// dialog starts as on a first run. A file that is there but cannot be read or parsed is never
// written over: what would be remembered is kept for the session only.

#include "toolkit/chart/export/exportformat.h"

#include <QString>

#include <optional>

namespace toolkit {

class ExportMemory {
public:
    // getters:
    // The configuration file; empty when the application has no name to file it under.
    static QString ConfigPath();
    // The folder remembered, when it still exists.
    static std::optional<QString> Folder();
    // The picture format remembered.
    static std::optional<ExportFormat> PictureFormat();
    // Whether the tangent at the readout is shown; shown unless switched off before.
    static bool TangentShown();

    // setters:
    // Remembers the folder of `path`, and its format when that is a picture's.
    static void Remember(const QString& path, ExportFormat format);
    // Remembers whether the tangent at the readout is shown.
    static void RememberTangentShown(bool shown);
};

} // namespace toolkit
