#pragma once
// Whether the Qt platform the program will run on can start. Qt aborts with a core dump when no
// platform plugin it tries can be loaded or connect, and waits for ever on a display server that
// accepts a connection but never answers; the application object exits with one clear line
// instead. It checks first only what costs a usual start nothing, and asks the plugins and the
// display servers only once Qt has failed, or has been waiting a while.

#include <QString>

#include <chrono>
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
    QString fontDpi;        // QT_FONT_DPI: the logical resolution Qt lays text out at
    QString scaleFactor;    // QT_SCALE_FACTOR: the factor Qt scales every screen by
};

// What a check asks of the system, each answering with the reason for a failure or nothing.
struct DisplayProbes {
    // Whether a platform plugin of this name (in lower case, as Qt looks it up) can be loaded.
    std::function<std::optional<QString>(const QString& platform)> plugin;
    // Whether the X display answers.
    std::function<std::optional<QString>(const QString& display)> x11;
    // Whether the Wayland compositor at this socket answers.
    std::function<std::optional<QString>(const QString& socket)> wayland;
};

// The largest QT_FONT_DPI accepted: ten times the usual 96. Far beyond it, text is laid out so
// large that drawing one chart takes seconds and gigabytes.
inline constexpr int kMaxFontDpi = 960;
// How long a display server may take to answer a connection.
inline constexpr std::chrono::milliseconds kDisplayTimeout{3000};

// The environment of this process and its command line.
DisplayEnvironment CurrentDisplayEnvironment(int argc, char** argv);

// The platform the application runs on: the one given, else X11 ("xcb") wherever an X display
// is named (under a Wayland session that is XWayland, where a window opens at the position it
// asks for, which a Wayland client cannot choose), else Wayland where only a Wayland display is
// named, else Qt's own default ("wayland;xcb" in a Wayland session, "xcb" elsewhere).
QString ChosenPlatform(const DisplayEnvironment& environment);

// Why no platform of ChosenPlatform() can start, e.g.
//     cannot open display ":9": no X server is reachable or it refused the connection
//     there is no Qt platform plugin "bogus" (there are: minimal, offscreen, xcb)
// or nothing when one can (as far as can be told before Qt tries: a platform that needs no
// display server is taken as usable once its plugin loads). Qt tries the fallbacks in order, so
// one usable platform is enough; the reason given is that of the first. A QT_FONT_DPI above
// kMaxFontDpi, and a QT_SCALE_FACTOR that reads as a number but not as a finite positive one
// (which Qt would take, and then draw nothing or crash), are refused before any platform is
// looked at.
std::optional<QString> DisplayProblem(const DisplayEnvironment& environment,
                                      const DisplayProbes& probes);

// The check made before Qt starts, at no cost to a usual start: what can be told without asking
// a display server or loading a plugin (QT_FONT_DPI, QT_SCALE_FACTOR, DISPLAY unset, no Wayland
// socket). Nothing
// where one candidate passes that; else DisplayProblem()'s answer. Qt loads its plugin anyway
// and connects to its display server anyway: where that fails, DisplayProblem() says why; where
// Qt waits for a server that never answers, DisplayProblemWhileStarting() does.
std::optional<QString> DisplayProblemBeforeStart(const DisplayEnvironment& environment,
                                                 const DisplayProbes& probes);

// The check for a start that takes long: the display servers of the candidates, in order, until
// one answers. Nothing where one does; else DisplayProblem()'s answer.
std::optional<QString> DisplayProblemWhileStarting(const DisplayEnvironment& environment,
                                                   const DisplayProbes& probes);

// Whether Qt may connect to a display server (X11 or Wayland) on one of the candidates.
bool WaitsForDisplayServer(const DisplayEnvironment& environment);

// The probes that ask the system: the three below.
DisplayProbes SystemDisplayProbes();

// `probes` that each ask the system once per argument and give the same answer after: a check
// repeated after a failed start does not wait for a silent display server again.
DisplayProbes RememberingProbes(DisplayProbes probes);

// Looks for the platform plugin `platform` where Qt does (QT_QPA_PLATFORM_PLUGIN_PATH, then the
// "platforms" folder under each plugin folder: QT_PLUGIN_PATH, Qt's own, the program's folder)
// and loads its library, as Qt is about to.
std::optional<QString> ProbePlatformPlugin(const QString& platform);

// Opens and closes a connection to the X display `display` through libxcb (loaded at run time,
// so the toolkit has no build dependency on it), waiting at most kDisplayTimeout. Without
// libxcb it reports nothing: Qt's X11 plugin needs it anyway and the plugin probe says so.
std::optional<QString> ProbeX11Display(const QString& display);

// Connects to the Wayland compositor at `socket` through libwayland-client (loaded at run
// time) and waits at most kDisplayTimeout for it to answer one round trip.
std::optional<QString> ProbeWaylandDisplay(const QString& socket);

} // namespace toolkit
