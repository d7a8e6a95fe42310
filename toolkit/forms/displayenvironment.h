#pragma once
// Whether the Qt platform the program will run on has a display it can open. Qt aborts with a
// core dump when its platform plugin cannot connect; the application object checks first and
// exits with one clear line instead.

#include <QString>

#include <functional>
#include <optional>

namespace toolkit {

// What decides which display Qt will open.
struct DisplayEnvironment {
    // The -platform argument, else QT_QPA_PLATFORM, else empty (Qt's default). A list of
    // fallbacks separated by ";", each optionally followed by ":options".
    QString platform;
    // The -display argument, else DISPLAY.
    QString x11Display;
    QString waylandDisplay; // WAYLAND_DISPLAY
    QString runtimeDir;     // XDG_RUNTIME_DIR, where Wayland sockets live
    QString sessionType;    // XDG_SESSION_TYPE: "wayland" makes Qt try Wayland before X11
};

// Tries to connect to the X display `display`; returns the reason when it cannot, nothing when
// it can.
using X11Probe = std::function<std::optional<QString>(const QString& display)>;

// The environment of this process and its command line.
DisplayEnvironment CurrentDisplayEnvironment(int argc, char** argv);

// Why no platform that Qt would try can open its display, e.g.
//     cannot open display ":9": no X server is reachable or it refused the connection
// or nothing when one can (or when the platform needs no display: offscreen, minimal, and the
// platforms Qt checks itself). Qt tries the fallbacks in order, so one usable platform is enough;
// the reason given is that of the first.
std::optional<QString> DisplayProblem(const DisplayEnvironment& environment, const X11Probe& probe);

// Opens and closes a connection to the X display `display` through libxcb (loaded at run time,
// so the toolkit has no build dependency on it). Without libxcb it reports nothing: Qt's X11
// plugin needs it anyway and says so itself.
std::optional<QString> ProbeX11Display(const QString& display);

} // namespace toolkit
