/*
 * Works out whether the display the program is headed for can be used, and words the reason when
 * it cannot. CurrentDisplayEnvironment() collects options and variables into a struct;
 * ChosenPlatform() and PlatformCandidates() turn it into an ordered list of names;
 * CandidateProblem() puts a name to the probes. The checks made before and during a start run that
 * list with cheaper probes first and turn to DisplayProblem() when no name passes. The system
 * probes load libraries at run time, and the two that talk to a display server do so on a detached
 * thread with a time limit.
 */
#include "toolkit/forms/displayenvironment.h"

#include "toolkit/base/quoted.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <future>
#include <memory>
#include <thread>

#include <dlfcn.h>

namespace toolkit {
namespace {

// The value following `option` (given as -option or --option) on the command line, if any.
std::optional<QString> OptionValue(int argc, char** argv, const char* option) {
    const QByteArray single = QByteArray("-") + option;
    const QByteArray twice = QByteArray("--") + option;
    std::optional<QString> value;
    // Stops one short of the end, so an option without a value after it is ignored.
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] == single || argv[i] == twice) {
            // The increment consumes the value, so a value that looks like the option is not read
            // as one. The loop goes on: of repeated options the last wins.
            value = QString::fromLocal8Bit(argv[++i]);
        }
    }
    return value;
}

// The platform names Qt will try, in order, without their options: split and lower-cased as Qt
// does it, and not trimmed, since Qt looks " xcb" up as it stands.
QStringList PlatformCandidates(const DisplayEnvironment& environment) {
    const QString spec = ChosenPlatform(environment);
    QStringList candidates;
    for (const QString& entry : spec.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        // An entry of nothing but colons has no name and is dropped; "Wayland:opt;XCB" gives
        // "wayland" and "xcb".
        if (!parts.isEmpty()) {
            candidates.append(parts.first().toLower());
        }
    }
    return candidates;
}

std::optional<QString> X11Problem(const DisplayEnvironment& environment,
                                  const DisplayProbes& probes) {
    // Told without the probe, so an unset DISPLAY is found even by the check that asks no server.
    if (environment.x11Display.isEmpty()) {
        return QStringLiteral("cannot open display: DISPLAY is not set");
    }
    if (const auto reason = probes.x11(environment.x11Display)) {
        return QStringLiteral("cannot open display %1: %2")
            .arg(Quoted(environment.x11Display), *reason);
    }
    return std::nullopt;
}

std::optional<QString> WaylandProblem(const DisplayEnvironment& environment,
                                      const DisplayProbes& probes) {
    // wayland-0 is the name libwayland itself falls back to when WAYLAND_DISPLAY is unset.
    const QString name = environment.waylandDisplay.isEmpty() ? QStringLiteral("wayland-0")
                                                              : environment.waylandDisplay;
    const QString intro = QStringLiteral("cannot open Wayland display %1: ").arg(Quoted(name));
    // A relative name needs the runtime folder, an absolute one is the socket's path already:
    // "wayland-1" under "/run/user/1000" becomes "/run/user/1000/wayland-1", while "/tmp/w" stays.
    if (QDir::isRelativePath(name) && environment.runtimeDir.isEmpty()) {
        return intro + QStringLiteral("XDG_RUNTIME_DIR is not set");
    }
    const QString socket =
        QDir::isRelativePath(name) ? environment.runtimeDir + QLatin1Char('/') + name : name;
    // Comes before the probe for two reasons: a missing socket is noticed without connecting, and
    // the message can name the path.
    if (!QFileInfo::exists(socket)) {
        return intro + QStringLiteral("no compositor at %1").arg(Quoted(socket));
    }
    if (const auto reason = probes.wayland(socket)) {
        return intro + *reason;
    }
    return std::nullopt;
}

bool IsWayland(const QString& platform) {
    // The hyphen is part of the prefix, so "wayland-egl" counts but a longer word that merely
    // begins with "wayland" does not.
    return platform == QLatin1String("wayland") || platform.startsWith(QLatin1String("wayland-"));
}

std::optional<QString> CandidateProblem(const QString& platform,
                                        const DisplayEnvironment& environment,
                                        const DisplayProbes& probes) {
    // The plugin comes first: without it the state of the display server does not matter, and its
    // absence is the more useful reason. Platforms other than X11 and Wayland, such as
    // "offscreen", are judged by this step alone.
    if (auto problem = probes.plugin(platform)) {
        return problem;
    }
    if (platform == QLatin1String("xcb")) {
        return X11Problem(environment, probes);
    }
    if (IsWayland(platform)) {
        return WaylandProblem(environment, probes);
    }
    return std::nullopt;
}

std::optional<QString> FontDpiProblem(const QString& value) {
    if (value.isEmpty()) {
        return std::nullopt;
    }
    // Read as Qt reads it (qEnvironmentVariableIntValue: C's rules for 0x and 0 prefixes); Qt
    // ignores a value that is not a number or not positive.
    bool ok = false;
    // Base 0 takes the prefixes: "0x3C1" is 961 and refused, "960" passes. Text that is no number,
    // or does not fit an int, leaves ok false and raises no problem.
    const int dpi = value.trimmed().toInt(&ok, 0);
    if (ok && dpi > kMaxFontDpi) {
        return QStringLiteral("QT_FONT_DPI=%1 is more than %2 dots per inch")
            .arg(Quoted(value), QString::number(kMaxFontDpi));
    }
    return std::nullopt;
}

std::optional<QString> ScaleFactorProblem(const QString& value) {
    // Read as Qt reads it: a value that is no number at all is ignored, but "-2", "0", "nan" and
    // "inf" are taken.
    bool ok = false;
    const double factor = value.toDouble(&ok);
    // isfinite() turns away nan and the infinities, the comparison zero and negative factors.
    if (ok && !(std::isfinite(factor) && factor > 0)) {
        return QStringLiteral("QT_SCALE_FACTOR=%1 is not a positive finite number")
            .arg(Quoted(value));
    }
    return std::nullopt;
}

// What makes every platform unusable: a resolution or scale Qt cannot draw at.
std::optional<QString> ScalingProblem(const DisplayEnvironment& environment) {
    if (auto problem = FontDpiProblem(environment.fontDpi)) {
        return problem;
    }
    return ScaleFactorProblem(environment.scaleFactor);
}

// Runs `probe` on a thread of its own and waits for its answer at most `limit`; past that,
// `late` is the answer. A probe still waiting is left to end with the process.
std::optional<QString> WithTimeout(std::function<std::optional<QString>()> probe,
                                   std::chrono::milliseconds limit, const QString& late) {
    // The promise is shared between this call and the thread: after a timeout this function
    // returns, and the thread must still have somewhere to put its answer. For the same reason a
    // probe must own what it uses and hold no reference into its caller's frame. A future taken
    // from a promise does not block when destroyed, as one from std::async would, so the late
    // return is immediate.
    auto answer = std::make_shared<std::promise<std::optional<QString>>>();
    std::future<std::optional<QString>> future = answer->get_future();
    std::thread([probe = std::move(probe), answer] { answer->set_value(probe()); }).detach();
    if (future.wait_for(limit) != std::future_status::ready) {
        return late;
    }
    return future.get();
}

QString Seconds(std::chrono::milliseconds duration) {
    // Counts in fractional seconds, so 3000 ms reads "3" and 1500 ms "1.5".
    return QString::number(std::chrono::duration<double>(duration).count());
}

// The folders Qt looks for platform plugins in, in its order.
QStringList PluginFolders() {
    QStringList folders;
    // Keeps the first place of a folder named twice and skips empty ones, so an unset variable
    // adds nothing.
    const auto add = [&folders](const QString& folder) {
        if (!folder.isEmpty() && !folders.contains(folder)) {
            folders.append(folder);
        }
    };
    // This variable names the plugin folder itself; the roots below get "/platforms" appended.
    add(qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"));
    QStringList roots =
        qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    roots.append(QLibraryInfo::path(QLibraryInfo::PluginsPath));
    // Finds the program's folder through /proc, which needs no application object:
    // "/opt/app/bin/plot" gives "/opt/app/bin".
    roots.append(
        QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2));
    for (const QString& root : roots) {
        add(root + QStringLiteral("/platforms"));
    }
    return folders;
}

constexpr char kPlatformInterface[] = "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface";

// The platform names a plugin library answers to, from its metadata (read without loading it).
QStringList PluginKeys(const QPluginLoader& loader) {
    const QJsonObject meta = loader.metaData();
    // A prefix match, because the interface id in a plugin goes on with a version. A library that
    // is no platform plugin yields no keys and so is passed over by the search.
    if (!meta.value(QStringLiteral("IID"))
             .toString()
             .startsWith(QLatin1String(kPlatformInterface))) {
        return {};
    }
    QStringList keys;
    for (const QJsonValue& key : meta.value(QStringLiteral("MetaData"))
                                     .toObject()
                                     .value(QStringLiteral("Keys"))
                                     .toArray()) {
        // Lower case to match the names PlatformCandidates() produces; callers compare the two
        // exactly.
        keys.append(key.toString().toLower());
    }
    return keys;
}

// The libxcb error codes of xcb_connection_has_error() this check tells apart.
constexpr int kXcbParseError = 5;
constexpr int kXcbInvalidScreen = 6;

QString XcbReason(int error) {
    switch (error) {
    case kXcbParseError:
        return QStringLiteral("the display name is not valid");
    case kXcbInvalidScreen:
        return QStringLiteral("the X server has no such screen");
    default:
        return QStringLiteral("no X server is reachable or it refused the connection");
    }
}

// A probe that takes every plugin or display server for usable.
std::optional<QString> Answers(const QString&) {
    return std::nullopt;
}

// Nothing where one candidate passes CandidateProblem() with the probes `asked`, else
// DisplayProblem()'s answer, so that the reason given is always the full check's.
std::optional<QString> ProblemUnlessOnePasses(const DisplayEnvironment& environment,
                                              const DisplayProbes& probes,
                                              const DisplayProbes& asked) {
    // Repeated here although DisplayProblem() checks it too: a candidate that passes below returns
    // before that call.
    if (auto problem = ScalingProblem(environment)) {
        return problem;
    }
    for (const QString& platform : PlatformCandidates(environment)) {
        // With "wayland;xcb", no Wayland socket and DISPLAY set, the check before the start fails
        // "wayland", passes "xcb" and reports nothing, having asked no server.
        if (!CandidateProblem(platform, environment, asked)) {
            return std::nullopt;
        }
    }
    // The full check starts again from the first candidate, so a server asked above may be asked a
    // second time; RememberingProbes() spares that wait.
    return DisplayProblem(environment, probes);
}

} // namespace

DisplayEnvironment CurrentDisplayEnvironment(int argc, char** argv) {
    DisplayEnvironment environment;
    // An option given with an empty value still wins over the variable, and ChosenPlatform() then
    // treats it as not given.
    environment.platform =
        OptionValue(argc, argv, "platform").value_or(qEnvironmentVariable("QT_QPA_PLATFORM"));
    environment.x11Display =
        OptionValue(argc, argv, "display").value_or(qEnvironmentVariable("DISPLAY"));
    environment.waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY");
    environment.runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    environment.sessionType = qEnvironmentVariable("XDG_SESSION_TYPE");
    environment.fontDpi = qEnvironmentVariable("QT_FONT_DPI");
    environment.scaleFactor = qEnvironmentVariable("QT_SCALE_FACTOR");
    return environment;
}

QString ChosenPlatform(const DisplayEnvironment& environment) {
    if (!environment.platform.isEmpty()) {
        return environment.platform;
    }
    if (!environment.x11Display.isEmpty()) {
        return QStringLiteral("xcb");
    }
    if (!environment.waylandDisplay.isEmpty()) {
        return QStringLiteral("wayland");
    }
    // Neither display is named here. In a Wayland session the first candidate then looks for the
    // default socket, and the second fails because DISPLAY is not set.
    return environment.sessionType == QLatin1String("wayland") ? QStringLiteral("wayland;xcb")
                                                               : QStringLiteral("xcb");
}

std::optional<QString> DisplayProblem(const DisplayEnvironment& environment,
                                      const DisplayProbes& probes) {
    if (auto problem = ScalingProblem(environment)) {
        return problem;
    }
    std::optional<QString> first;
    // One usable candidate settles it, whatever failed before: "xcb;offscreen" gives nothing when
    // X11 is down but the offscreen plugin loads. A list with no names in it also gives nothing,
    // since no reason is ever recorded.
    for (const QString& platform : PlatformCandidates(environment)) {
        auto problem = CandidateProblem(platform, environment, probes);
        if (!problem) {
            return std::nullopt;
        }
        if (!first) {
            first = std::move(problem);
        }
    }
    return first;
}

std::optional<QString> DisplayProblemBeforeStart(const DisplayEnvironment& environment,
                                                 const DisplayProbes& probes) {
    return ProblemUnlessOnePasses(environment, probes, {Answers, Answers, Answers});
}

std::optional<QString> DisplayProblemWhileStarting(const DisplayEnvironment& environment,
                                                   const DisplayProbes& probes) {
    // Leaves the plugin question out, so a plugin library is loaded only when no candidate's
    // server answers and the full check runs.
    return ProblemUnlessOnePasses(environment, probes, {Answers, probes.x11, probes.wayland});
}

bool WaitsForDisplayServer(const DisplayEnvironment& environment) {
    const QStringList candidates = PlatformCandidates(environment);
    // Looks at the whole list, not just its head, because Qt may fall back to a later entry:
    // "offscreen;xcb" counts.
    return std::any_of(candidates.begin(), candidates.end(), [](const QString& platform) {
        return platform == QLatin1String("xcb") || IsWayland(platform);
    });
}

DisplayProbes SystemDisplayProbes() {
    return {ProbePlatformPlugin, ProbeX11Display, ProbeWaylandDisplay};
}

DisplayProbes RememberingProbes(DisplayProbes probes) {
    using Probe = std::function<std::optional<QString>(const QString&)>;
    const auto remembering = [](Probe probe) -> Probe {
        // Each probe gets a table of its own, held by shared pointer so that copies of the
        // std::function share the answers. There is no lock: calls to one probe must not overlap.
        auto answers = std::make_shared<QHash<QString, std::optional<QString>>>();
        return [probe = std::move(probe), answers](const QString& argument) {
            auto found = answers->constFind(argument);
            if (found == answers->constEnd()) {
                // Success is remembered as well as failure, so a server that comes up or goes away
                // later does not change the answer. Code that needs a fresh one has to build new
                // probes.
                found = answers->insert(argument, probe(argument));
            }
            return *found;
        };
    };
    return {remembering(std::move(probes.plugin)), remembering(std::move(probes.x11)),
            remembering(std::move(probes.wayland))};
}

std::optional<QString> ProbePlatformPlugin(const QString& platform) {
    const auto loadable = [&platform](QPluginLoader& loader) -> std::optional<QString> {
        // The library stays in memory after success, since the loader's destructor does not unload
        // it.
        if (loader.load()) {
            return std::nullopt;
        }
        // After Qt itself has failed to load the plugin, the loader only says that it is none;
        // the library, loaded again, says why.
        QLibrary library(loader.fileName());
        // If the plain load succeeds, the library is sound and the plugin loader's own message
        // stands; if it fails, the system's message tells more, such as a dependency that is
        // missing.
        const QString reason = library.load() ? loader.errorString() : library.errorString();
        return QStringLiteral("the Qt platform plugin %1 cannot be loaded: %2")
            .arg(Quoted(platform), reason);
    };
    const QStringList folders = PluginFolders();
    // Qt's plugins are named after their platform ("libqxcb.so"); reading that one file's
    // metadata is all a usual start costs.
    for (const QString& folder : folders) {
        QPluginLoader loader(folder + QStringLiteral("/libq") + platform + QStringLiteral(".so"));
        // The loader leaves its file name empty when it finds no such file, and exists() is then
        // false. The keys are checked too, since the file name alone proves nothing about what the
        // library answers to.
        if (QFileInfo::exists(loader.fileName()) && PluginKeys(loader).contains(platform)) {
            // The first match decides, even when it fails to load; later folders are not tried.
            return loadable(loader);
        }
    }
    // The slow pass opens each library in the folders, for plugins whose file is not named after
    // the platform. It gathers the keys on the way, and they are complete when no match is found,
    // which is when the message lists them.
    QStringList available;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QString& file :
             dir.entryList({QStringLiteral("*.so")}, QDir::Files, QDir::Name)) {
            QPluginLoader loader(dir.filePath(file));
            const QStringList keys = PluginKeys(loader);
            if (keys.contains(platform)) {
                return loadable(loader);
            }
            available.append(keys);
        }
    }
    available.sort();
    // The same plugin may lie in more than one folder.
    available.removeDuplicates();
    if (available.isEmpty()) {
        return QStringLiteral("there is no Qt platform plugin %1, nor any other")
            .arg(Quoted(platform));
    }
    return QStringLiteral("there is no Qt platform plugin %1 (there are: %2)")
        .arg(Quoted(platform), available.join(QStringLiteral(", ")));
}

std::optional<QString> ProbeX11Display(const QString& display) {
    // Captures the name as bytes of its own: after a timeout the thread may still be reading it
    // when this function has returned.
    const auto probe = [name = display.toLocal8Bit()]() -> std::optional<QString> {
        // Hand-written counterparts of the libxcb declarations. The struct stays incomplete
        // because its pointer is just passed back to the library; the signatures must match the
        // library's, as no compiler checks the casts from dlsym().
        struct Connection;
        using Connect = Connection* (*)(const char*, int*);
        using HasError = int (*)(Connection*);
        using Disconnect = void (*)(Connection*);

        void* library = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
        if (library == nullptr) {
            return std::nullopt;
        }
        const auto connect = reinterpret_cast<Connect>(dlsym(library, "xcb_connect"));
        const auto hasError =
            reinterpret_cast<HasError>(dlsym(library, "xcb_connection_has_error"));
        const auto disconnect = reinterpret_cast<Disconnect>(dlsym(library, "xcb_disconnect"));
        std::optional<QString> reason;
        // If one of the functions is missing, nothing is asked and no problem is reported, as when
        // the library itself is absent.
        if (connect != nullptr && hasError != nullptr && disconnect != nullptr) {
            int screen = 0;
            Connection* connection = connect(name.constData(), &screen);
            // xcb_connect() reports failure through the connection's error state and not by a null
            // pointer, so this call is the test.
            if (const int error = hasError(connection); error != 0) {
                reason = XcbReason(error);
            }
            // A connection in error has to be released as well, so this runs on both outcomes, and
            // before dlclose(), which may unmap the function.
            disconnect(connection);
        }
        dlclose(library);
        return reason;
    };
    return WithTimeout(
        probe, kDisplayTimeout,
        QStringLiteral("the X server did not answer within %1 s").arg(Seconds(kDisplayTimeout)));
}

std::optional<QString> ProbeWaylandDisplay(const QString& socket) {
    // Encoded as a file name, since the socket is a path; owned by the lambda so that it outlives
    // a timed-out call.
    const auto probe = [name = QFile::encodeName(socket)]() -> std::optional<QString> {
        struct Display;
        using Connect = Display* (*)(const char*);
        using Roundtrip = int (*)(Display*);
        using Disconnect = void (*)(Display*);

        void* library = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_LOCAL);
        if (library == nullptr) {
            return std::nullopt;
        }
        const auto connect = reinterpret_cast<Connect>(dlsym(library, "wl_display_connect"));
        const auto roundtrip = reinterpret_cast<Roundtrip>(dlsym(library, "wl_display_roundtrip"));
        const auto disconnect =
            reinterpret_cast<Disconnect>(dlsym(library, "wl_display_disconnect"));
        std::optional<QString> reason;
        if (connect != nullptr && roundtrip != nullptr && disconnect != nullptr) {
            // An absolute name is taken as the socket's path.
            Display* display = connect(name.constData());
            if (display == nullptr) {
                // errno holds the cause left by the failed connect, so no other library call may
                // come between the two.
                reason = QStringLiteral("the compositor refused the connection (%1)")
                             .arg(qt_error_string(errno));
            } else {
                // Connecting proves little: the kernel can accept for a compositor that is hung.
                // The round trip blocks until the compositor has handled a request, which is what
                // the time limit is there for. It returns a count of events, so zero is success
                // and only a negative result an error.
                if (roundtrip(display) < 0) {
                    reason = QStringLiteral("the compositor broke the connection");
                }
                disconnect(display);
            }
        }
        // Reached with the display closed or never opened, so nothing of the library is in use any
        // more.
        dlclose(library);
        return reason;
    };
    return WithTimeout(
        probe, kDisplayTimeout,
        QStringLiteral("the compositor did not answer within %1 s").arg(Seconds(kDisplayTimeout)));
}

} // namespace toolkit
