#include "toolkit/forms/tapplication.h"

#include "toolkit/base/quoted.h"
#include "toolkit/forms/applicationtext.h"
#include "toolkit/forms/displayenvironment.h"
#include "toolkit/forms/tapplicationcore.h"
#include "toolkit/translations/translations.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>
#include <cfenv>
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>

namespace toolkit {

TApplication Application;

namespace {

const QString kMainIcon = QStringLiteral(":/icons/MAINICON.ico");
const QString kOtherSizes = QStringLiteral("MAINICON_*.png");

// The message of a caught exception.
QString MessageOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::exception& exception) {
        return QString::fromUtf8(exception.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

// Memory held back for an error box: where memory has run out, Qt has no room to make one (and
// crashes trying), so the box is made with this given back, and it is taken again after. Never
// touched, it costs address space only.
constexpr std::size_t kErrorBoxMemory = std::size_t{8} << 20;
void* g_errorBoxMemory = nullptr;

void PrintError(const QString& title, const QString& text) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
}

// Shows the box, or, where there is no room for one (the memory held back for it is in use by
// a box already, or could not be had again since), prints the error on stderr.
void ShowErrorBox(const QString& title, const QString& text) {
    if (g_errorBoxMemory == nullptr) {
        g_errorBoxMemory = std::malloc(kErrorBoxMemory);
    }
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr ||
        g_errorBoxMemory == nullptr) {
        PrintError(title, text);
        return;
    }
    std::free(std::exchange(g_errorBoxMemory, nullptr));
    try {
        QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok,
                        QApplication::activeWindow());
        box.setTextFormat(Qt::PlainText); // an exception's message is never markup
        box.exec();
    } catch (...) {
        PrintError(title, text);
    }
    g_errorBoxMemory = std::malloc(kErrorBoxMemory);
}

// The name a command-line tool goes by in its messages: argv[0] without its folder.
QByteArray ProgramName(int argc, char** argv) {
    if (argc < 1 || argv[0] == nullptr || argv[0][0] == '\0') {
        return "application";
    }
    const QByteArray path(argv[0]);
    return path.mid(path.lastIndexOf('/') + 1);
}

// Ends the process with one line on stderr and status 1, at once: Qt may be half started, and
// neither its statics nor the application's destructors are fit to run.
[[noreturn]] void ExitWith(const QByteArray& program, const QString& problem) {
    std::fprintf(stderr, "%s: %s\n", program.constData(), problem.toUtf8().constData());
    std::fflush(nullptr);
    std::_Exit(1);
}

// Held by whoever decides to give up on the start (StartWatch, and PlatformStartGuard on Qt's
// fatal error) while it asks the system, so that the probes are asked one at a time.
std::mutex g_deciding;

// Tells Qt which platform to run on (see ChosenPlatform), unless the command line or the
// environment has, and exits when its display cannot be opened, as far as can be told without
// asking a display server. Returns the environment as it was before.
DisplayEnvironment StartOnUsablePlatform(int argc, char** argv, const DisplayProbes& probes) {
    const DisplayEnvironment environment = CurrentDisplayEnvironment(argc, argv);
    if (environment.platform.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", ChosenPlatform(environment).toLocal8Bit());
    }
    if (const auto problem = DisplayProblemBeforeStart(environment, probes)) {
        ExitWith(ProgramName(argc, argv), *problem);
    }
    return environment;
}

// While Qt starts its platform: holds back Qt's messages, and turns the fatal error Qt raises
// when no platform plugin starts (or one gives up inside) into one line and status 1 instead of
// an abort with a core dump: the plugin or display that DisplayProblem() finds at fault, else
// what Qt said. The messages held back go on to the usual handler once Qt is up.
class PlatformStartGuard {
public:
    PlatformStartGuard(QByteArray program, const DisplayEnvironment& environment,
                       DisplayProbes probes) {
        s_program = std::move(program);
        s_environment = environment;
        s_probes = std::move(probes);
        s_platform = ChosenPlatform(environment);
        s_held.clear();
        s_previous = qInstallMessageHandler(Hold);
    }
    ~PlatformStartGuard() {
        qInstallMessageHandler(s_previous);
        for (const Held& message : s_held) {
            const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
            qt_message_output(message.type, context, message.text);
        }
        s_held.clear();
        s_probes = {};
    }
    PlatformStartGuard(const PlatformStartGuard&) = delete;
    PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;

    // Why the platform that started is of no use, as far as Qt has said.
    static QString Reason(const QString& fatal = {}) {
        // Qt's closing words ("This application failed to start because no Qt platform plugin
        // could be initialized...") say less than what the plugins said before them.
        if (!fatal.isEmpty() && !fatal.startsWith(QLatin1String("This application failed"))) {
            return fatal.section(QLatin1Char('\n'), 0, 0);
        }
        const Held* plugin = nullptr;
        for (const Held& message : s_held) {
            if (message.text.startsWith(QLatin1String("QStandardPaths:"))) {
                continue;
            }
            if (message.category != "qt.qpa.plugin") {
                return message.text.section(QLatin1Char('\n'), 0, 0);
            }
            if (plugin == nullptr) {
                plugin = &message;
            }
        }
        if (plugin != nullptr) {
            return plugin->text.section(QLatin1Char('\n'), 0, 0);
        }
        return fatal.section(QLatin1Char('\n'), 0, 0);
    }
    // The platform as the user named it, for messages.
    static QString Platform() {
        const QString name = QGuiApplication::platformName().isEmpty()
                                 ? s_platform
                                 : QGuiApplication::platformName();
        return name.isEmpty() ? QStringLiteral("the Qt platform")
                              : QStringLiteral("the Qt platform ") + Quoted(name);
    }

private:
    struct Held {
        QtMsgType type;
        QByteArray category;
        QString text;
    };

    // Qt may log from any thread.
    static void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtFatalMsg) {
            const std::lock_guard deciding(g_deciding);
            if (const auto problem = DisplayProblem(s_environment, s_probes)) {
                ExitWith(s_program, *problem);
            }
            const std::lock_guard held(s_heldMutex);
            ExitWith(s_program, Platform() + QStringLiteral(" could not start: ") + Reason(text));
        }
        const std::lock_guard held(s_heldMutex);
        s_held.push_back({type, QByteArray(context.category), text});
    }

    static inline QByteArray s_program;
    static inline DisplayEnvironment s_environment;
    static inline DisplayProbes s_probes;
    static inline QString s_platform;
    static inline std::vector<Held> s_held;
    static inline std::mutex s_heldMutex;
    static inline QtMessageHandler s_previous = nullptr;
};

// How long Qt may take to start before the display servers are asked whether they answer: far
// more than a usual start (milliseconds), little against the time they are given to answer.
constexpr std::chrono::milliseconds kUncheckedStart{1000};

// Watches Qt's start where Qt connects to a display server: it waits for ever on one that takes
// the connection and never answers. Where the start takes longer than kUncheckedStart, asks the
// servers itself (DisplayProblemWhileStarting, each given kDisplayTimeout) and, if none answers
// while Qt still waits, exits with the reason. A start that ends sooner asks no server: Qt's own
// connection is the check.
class StartWatch {
public:
    StartWatch(QByteArray program, const DisplayEnvironment& environment,
               const DisplayProbes& probes) {
        if (WaitsForDisplayServer(environment)) {
            m_thread = std::thread([this, program = std::move(program), environment, probes] {
                Watch(program, environment, probes);
            });
        }
    }
    // Qt has started, or given up in the thread that started it.
    ~StartWatch() {
        if (!m_thread.joinable()) {
            return;
        }
        {
            const std::lock_guard lock(m_mutex);
            m_started = true;
        }
        m_changed.notify_one();
        m_thread.join();
    }
    StartWatch(const StartWatch&) = delete;
    StartWatch& operator=(const StartWatch&) = delete;

private:
    void Watch(const QByteArray& program, const DisplayEnvironment& environment,
               const DisplayProbes& probes) {
        {
            std::unique_lock lock(m_mutex);
            if (m_changed.wait_for(lock, kUncheckedStart, [this] { return m_started; })) {
                return;
            }
        }
        const std::lock_guard deciding(g_deciding);
        const auto problem = DisplayProblemWhileStarting(environment, probes);
        const std::lock_guard lock(m_mutex);
        if (problem && !m_started) {
            ExitWith(program, *problem);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_started = false;
    std::thread m_thread;
};

// The floating-point environment of a fresh start: round to nearest, no flags raised.
void RestoreFloatingPoint() {
    std::fesetenv(FE_DFL_ENV);
    std::feclearexcept(FE_ALL_EXCEPT);
}

// What a TApplication destroyed before Run() shut Qt down leaves for the process's end: kept
// reachable here, so that a leak checker does not take it for lost, and volatile, so that the
// stores are not dropped as unused.
QApplication* volatile g_leftCore = nullptr;
Translations* volatile g_leftTranslations = nullptr;

} // namespace

TApplication::TApplication() = default;

// Run() has shut Qt down by now. If it has not (the program left early), Qt's own statics may
// already be gone, and destroying widgets or the Qt application would touch them: the process is
// ending, so both are left to the system.
TApplication::~TApplication() {
    g_leftTranslations = m_translations.release();
    g_leftCore = m_core.release();
}

QString TApplication::Title() const {
    if (QCoreApplication::instance() == nullptr) {
        return {};
    }
    return ApplicationTitle(QCoreApplication::applicationFilePath());
}

void TApplication::SetErrorDisplay(ErrorDisplay display) {
    m_errorDisplay = std::move(display);
}

void TApplication::Initialize(int& argc, char** argv, Texts texts) {
    Q_ASSERT_X(QCoreApplication::instance() == nullptr, "TApplication::Initialize",
               "the Qt application already exists");
    const DisplayProbes probes = RememberingProbes(SystemDisplayProbes());
    const DisplayEnvironment environment = StartOnUsablePlatform(argc, argv, probes);
    RestoreFloatingPoint();
    m_argc = argc;
    m_argv.assign(argv, argv + argc);
    m_argv.push_back(nullptr);
    {
        const PlatformStartGuard guard(ProgramName(argc, argv), environment, probes);
        {
            const StartWatch watch(ProgramName(argc, argv), environment, probes);
            m_core = std::make_unique<TApplicationCore>(
                m_argc, m_argv.data(),
                [this](std::exception_ptr error) { HandleException(std::move(error)); });
        }
        // A platform without a screen (a frame buffer that is not there) starts, and Qt gives
        // up only at the first window.
        if (QGuiApplication::primaryScreen() == nullptr) {
            ExitWith(ProgramName(argc, argv), PlatformStartGuard::Platform() +
                                                  QStringLiteral(" has no screen: ") +
                                                  PlatformStartGuard::Reason());
        }
    }
    // Hand back what Qt left of the command line.
    argc = m_argc;
    std::copy(m_argv.begin(), m_argv.begin() + m_argc + 1, argv);
    // The window manager's class name (WM_CLASS) and the error box's title. The display name
    // stays unset: Qt would append it to every window caption.
    QCoreApplication::setApplicationName(Title());
    // The program's icon, MAINICON with its images of other sizes, is every window's icon and
    // the application's.
    if (QFile::exists(kMainIcon)) {
        QIcon icon(kMainIcon);
        for (const QString& name : QDir(QStringLiteral(":/icons")).entryList({kOtherSizes})) {
            icon.addFile(QStringLiteral(":/icons/") + name);
        }
        QApplication::setWindowIcon(icon);
    }
    // Only the main form's closing ends the program.
    m_core->setQuitOnLastWindowClosed(false);
    if (g_errorBoxMemory == nullptr) {
        g_errorBoxMemory = std::malloc(kErrorBoxMemory);
    }
    if (texts == Texts::SystemLanguage) {
        m_translations = std::make_unique<Translations>(QLocale::system());
    } else {
        // Qt has taken the locale from the environment; messages go back to the C locale's.
        std::setlocale(LC_MESSAGES, "C");
    }
}

void TApplication::Run() {
    Q_ASSERT_X(QCoreApplication::instance() != nullptr, "TApplication::Run",
               "Initialize() creates the Qt application");
    if (m_mainForm != nullptr) {
        m_mainForm->showNormal();
        if (!m_terminated) {
            QCoreApplication::exec();
        }
    }
    DestroyForms();
    m_terminated = false;
    // The Qt application goes while Qt's statics still exist: the C++ runtime destroys those
    // before this object's destructor runs.
    m_translations.reset();
    m_core.reset();
}

void TApplication::Terminate() {
    m_terminated = true;
    QCoreApplication::exit(0);
}

void TApplication::HandleException(std::exception_ptr error) {
    Q_ASSERT_X(error != nullptr, "TApplication::HandleException", "no exception to show");
    RestoreFloatingPoint();
    try {
        ShowException(MessageOf(std::move(error)));
    } catch (...) {
        std::fprintf(stderr, "%s: an error could not be shown\n", qPrintable(Title()));
    }
}

void TApplication::ShowException(const QString& message) {
    const QString text = ExceptionText(message);
    if (m_errorDisplay) {
        m_errorDisplay(Title(), text);
    } else {
        ShowErrorBox(Title(), text);
    }
}

QObject* TApplication::Owner() const {
    return QCoreApplication::instance();
}

void TApplication::AddForm(TForm* form) {
    m_forms.emplace_back(form);
    if (m_mainForm == nullptr) {
        m_mainForm = form;
        QObject::connect(form, &TForm::Closed, form, [this] { Terminate(); });
    }
}

void TApplication::DestroyForms() {
    // Last created first, as components are destroyed.
    while (!m_forms.empty()) {
        delete m_forms.back().data();
        m_forms.pop_back();
    }
    m_mainForm = nullptr;
}

} // namespace toolkit
