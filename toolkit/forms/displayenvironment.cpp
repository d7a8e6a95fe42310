#include "toolkit/forms/displayenvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <dlfcn.h>

namespace toolkit {
namespace {

// The value following `option` (given as -option or --option) on the command line, if any.
std::optional<QString> OptionValue(int argc, char** argv, const char* option) {
    const QByteArray single = QByteArray("-") + option;
    const QByteArray twice = QByteArray("--") + option;
    std::optional<QString> value;
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] == single || argv[i] == twice) {
            value = QString::fromLocal8Bit(argv[++i]);
        }
    }
    return value;
}

// The platform names Qt will try, in order, without their options.
QStringList PlatformCandidates(const DisplayEnvironment& environment) {
    QString spec = environment.platform;
    if (spec.isEmpty()) {
        spec = environment.sessionType == QLatin1String("wayland") ? QStringLiteral("wayland;xcb")
                                                                   : QStringLiteral("xcb");
    }
    QStringList candidates;
    for (const QString& entry : spec.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed();
        if (!name.isEmpty()) {
            candidates.append(name);
        }
    }
    return candidates;
}

std::optional<QString> X11Problem(const DisplayEnvironment& environment, const X11Probe& probe) {
    if (environment.x11Display.isEmpty()) {
        return QStringLiteral("cannot open display: DISPLAY is not set");
    }
    if (const auto reason = probe(environment.x11Display)) {
        return QStringLiteral("cannot open display \"%1\": %2")
            .arg(environment.x11Display, *reason);
    }
    return std::nullopt;
}

std::optional<QString> WaylandProblem(const DisplayEnvironment& environment) {
    const QString name = environment.waylandDisplay.isEmpty() ? QStringLiteral("wayland-0")
                                                              : environment.waylandDisplay;
    const QString intro = QStringLiteral("cannot open Wayland display \"%1\": ").arg(name);
    if (QDir::isRelativePath(name) && environment.runtimeDir.isEmpty()) {
        return intro + QStringLiteral("XDG_RUNTIME_DIR is not set");
    }
    const QString socket =
        QDir::isRelativePath(name) ? environment.runtimeDir + QLatin1Char('/') + name : name;
    if (!QFileInfo::exists(socket)) {
        return intro + QStringLiteral("no compositor at \"%1\"").arg(socket);
    }
    return std::nullopt;
}

std::optional<QString> CandidateProblem(const QString& platform,
                                        const DisplayEnvironment& environment,
                                        const X11Probe& probe) {
    if (platform == QLatin1String("xcb")) {
        return X11Problem(environment, probe);
    }
    if (platform.startsWith(QLatin1String("wayland"))) {
        return WaylandProblem(environment);
    }
    return std::nullopt;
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

} // namespace

DisplayEnvironment CurrentDisplayEnvironment(int argc, char** argv) {
    DisplayEnvironment environment;
    environment.platform =
        OptionValue(argc, argv, "platform").value_or(qEnvironmentVariable("QT_QPA_PLATFORM"));
    environment.x11Display =
        OptionValue(argc, argv, "display").value_or(qEnvironmentVariable("DISPLAY"));
    environment.waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY");
    environment.runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    environment.sessionType = qEnvironmentVariable("XDG_SESSION_TYPE");
    return environment;
}

std::optional<QString> DisplayProblem(const DisplayEnvironment& environment,
                                      const X11Probe& probe) {
    std::optional<QString> first;
    for (const QString& platform : PlatformCandidates(environment)) {
        auto problem = CandidateProblem(platform, environment, probe);
        if (!problem) {
            return std::nullopt;
        }
        if (!first) {
            first = std::move(problem);
        }
    }
    return first;
}

std::optional<QString> ProbeX11Display(const QString& display) {
    struct Connection;
    using Connect = Connection* (*)(const char*, int*);
    using HasError = int (*)(Connection*);
    using Disconnect = void (*)(Connection*);

    void* library = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) {
        return std::nullopt;
    }
    const auto connect = reinterpret_cast<Connect>(dlsym(library, "xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(dlsym(library, "xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(dlsym(library, "xcb_disconnect"));
    std::optional<QString> reason;
    if (connect != nullptr && hasError != nullptr && disconnect != nullptr) {
        const QByteArray name = display.toLocal8Bit();
        int screen = 0;
        Connection* connection = connect(name.constData(), &screen);
        if (const int error = hasError(connection); error != 0) {
            reason = XcbReason(error);
        }
        disconnect(connection);
    }
    dlclose(library);
    return reason;
}

} // namespace toolkit
