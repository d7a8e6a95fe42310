// What a user feels: builds the real main form offscreen, shows it, then presses its button N
// times, each press followed by processing the posted events and a synchronous repaint of the
// window, and prints the cost of chosen presses and the memory the process holds.
//
//   click_latency [--presses N] [--stock | --stock-per-point | --bare] [--pause MS]
//                 [--interact] [--phases] [--from-exec]
//
// Output: "startup_ms <ms> rss_kb <kB>" once, then "press <k> ms <ms> rss_kb <kB>" for
// k = 1, 2, 10, 100, 300, 1000 and N. Start-up runs from before the application object is made
// to the first frame painted.
//
// With --pause MS the event loop runs for MS milliseconds (default 0: not at all) after the
// first frame and before press 1, as it does while a user reaches for the button. Whatever the
// window does while idle is done by then.
//
// With --interact the presses are followed by a zoom, a pan, a reset of the view, pointer moves
// with the readout shown and a resize of the window, each frame printed as "frame <N> <step>
// <i> ms <ms>" (latency/interaction.h); the program fails when a step did not take effect.
//
// With --from-exec the program first executes itself anew, and a line after the first gives the
// start-up from that exec to the first frame: "exec_startup_ms <ms>". It includes what happens
// before main(): loading and relocating the program and its libraries, and their static
// initialisation.
//
// The peers (latency/peers.h), each the same window layout on a plain QApplication, for
// comparison in one run of the machine:
// - --stock: two stock QCPGraphs fed one merged batch a press, as QCustomPlot's documentation
//   has it; with --interact, QCustomPlot's own zoom and drag, and a readout of its own items;
// - --stock-per-point: the same graphs fed point by point;
// - --bare: plain Qt widgets, the floor of start-up and of a press's event round trip; it has no
//   chart to interact with.
//
// With --phases a line after the first splits the start-up: "phases init <ms> create <ms> show
// <ms> events <ms> paint <ms> replots <n>" (the application object, the window's construction,
// show(), the events that follow, the repaint, and how many full replots the chart made in all
// of them), and a line after each reported press splits it: "press_phases <k> click <ms> events
// <ms> paint <ms> faults <n>", the handler, the posted events, the repaint and the page faults
// the process took in the press.
#include "curves/curves.h"
#include "latency/frame.h"
#include "latency/interaction.h"
#include "latency/peers.h"
#include "toolkit/chart/interaction/chartinteraction.h"
#include "toolkit/chart/interaction/chartreadout.h"
#include "toolkit/chart/tchart.h"
#include "toolkit/forms/tapplication.h"
#include "ui/unit1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <qcustomplot.h>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using latency::Milliseconds;

enum class Mode { Ours, Stock, StockPerPoint, Bare };

struct Options {
    int presses = 1000;
    Mode mode = Mode::Ours;
    int pauseMs = 0;
    bool interact = false;
    bool phases = false;
    bool fromExec = false;
    long long launchedAt = -1; // CLOCK_MONOTONIC ns before the exec, passed to the new image
};

constexpr const char* kUsage =
    "usage: click_latency [--presses N] [--stock | --stock-per-point | --bare] [--pause MS]\n"
    "                     [--interact] [--phases] [--from-exec]\n";
// What --from-exec passes on to the program it executes.
constexpr std::string_view kLaunchedAt = "--launched-at";
// The longest pause taken: an hour.
constexpr int kMaxPauseMs = 3600 * 1000;

long long MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// `text` as a whole number within [low, high], else nothing.
template <typename T> std::optional<T> WholeNumber(std::string_view text, T low, T high) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// Read before the application object exists, so that start-up is timed from the very start.
bool ParseOptions(int argc, char** argv, Options& options) {
    int modes = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        if (arg == "--presses" && i + 1 < argc) {
            const auto presses = WholeNumber(argv[++i], 1, std::numeric_limits<int>::max());
            if (!presses) {
                std::fprintf(stderr, "click_latency: --presses wants a positive whole number\n");
                return false;
            }
            options.presses = *presses;
        } else if (arg == "--pause" && i + 1 < argc) {
            const auto pause = WholeNumber(argv[++i], 0, kMaxPauseMs);
            if (!pause) {
                std::fprintf(stderr, "click_latency: --pause wants whole milliseconds, 0 to %d\n",
                             kMaxPauseMs);
                return false;
            }
            options.pauseMs = *pause;
        } else if (arg == "--stock" || arg == "--stock-per-point" || arg == "--bare") {
            options.mode = arg == "--stock"             ? Mode::Stock
                           : arg == "--stock-per-point" ? Mode::StockPerPoint
                                                        : Mode::Bare;
            ++modes;
        } else if (arg == "--interact") {
            options.interact = true;
        } else if (arg == "--phases") {
            options.phases = true;
        } else if (arg == "--from-exec") {
            options.fromExec = true;
        } else if (arg == kLaunchedAt && i + 1 < argc) {
            const auto launchedAt =
                WholeNumber(argv[++i], 0LL, std::numeric_limits<long long>::max());
            if (!launchedAt) {
                std::fprintf(stderr, "click_latency: bad %s\n", kLaunchedAt.data());
                return false;
            }
            options.launchedAt = *launchedAt;
        } else if (arg == "--help") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else {
            std::fputs(kUsage, stderr);
            return false;
        }
    }
    if (modes > 1) {
        std::fprintf(stderr, "click_latency: --stock, --stock-per-point and --bare exclude each "
                             "other\n");
        return false;
    }
    if (options.interact && options.mode == Mode::Bare) {
        std::fprintf(stderr, "click_latency: --bare has no chart for --interact\n");
        return false;
    }
    return true;
}

long RssKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return -1;
}

long PageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// One press as the user makes it: the click, the events it posts, the repaint.
struct PressTimes {
    double click = 0;
    double events = 0;
    double paint = 0;
    double Total() const { return click + events + paint; }
};

PressTimes Press(QWidget* window, QAbstractButton* button) {
    PressTimes t;
    QElapsedTimer timer;
    timer.start();
    button->click();
    t.click = Milliseconds(timer);
    latency::ProcessEvents();
    t.events = Milliseconds(timer) - t.click;
    window->repaint();
    t.paint = Milliseconds(timer) - t.click - t.events;
    return t;
}

// The event loop left to run for `ms` milliseconds, as it runs between a user's acts.
void Pause(int ms) {
    if (ms <= 0) {
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// The window under test, its button and its chart, whichever peer it is.
struct Subject {
    std::unique_ptr<QWidget> peerWindow; // a peer's window; the main form is the application's
    QWidget* window = nullptr;
    QAbstractButton* button = nullptr;
    QCustomPlot* plot = nullptr;
    latency::InteractiveChart interactive{};
};

Subject MakeSubject(const Options& options) {
    Subject s;
    switch (options.mode) {
    case Mode::Ours: {
        toolkit::Application.CreateForm(Form1);
        toolkit::TChart* chart = Form1->Chart1;
        s.window = Form1;
        s.button = Form1->Button1;
        s.plot = chart;
        s.interactive = {s.window, chart, Qt::RightButton, [chart](QPointF at) {
                             const toolkit::ChartReadout& readout =
                                 *chart->Interaction()->Readout();
                             return readout.Pointer() == at && readout.Current().has_value();
                         }};
        break;
    }
    case Mode::Stock:
    case Mode::StockPerPoint: {
        InitRange();
        auto* w = new latency::StockWindow(options.mode == Mode::Stock
                                               ? latency::StockWindow::Feed::Merged
                                               : latency::StockWindow::Feed::PerPoint,
                                           options.interact);
        s.peerWindow.reset(w);
        s.window = w;
        s.button = w->Button();
        s.plot = w->Plot();
        // QCustomPlot drags with the left button.
        s.interactive = {s.window, s.plot, Qt::LeftButton, [w](QPointF at) {
                             return w->Readout() != nullptr && w->Readout()->Shown() &&
                                    w->Readout()->Pointer() == at;
                         }};
        break;
    }
    case Mode::Bare: {
        InitRange();
        auto* w = new latency::BareWindow;
        s.peerWindow.reset(w);
        s.window = w;
        s.button = w->Button();
        break;
    }
    }
    return s;
}

} // namespace

// Executes this program anew with the same options and the time of the exec; returns only if
// that fails.
int ExecuteAgain(int argc, char* argv[]) {
    const std::string launchedAt = std::to_string(MonotonicNs());
    std::vector<char*> args(argv, argv + argc);
    args.push_back(const_cast<char*>(kLaunchedAt.data()));
    args.push_back(const_cast<char*>(launchedAt.c_str()));
    args.push_back(nullptr);
    execv("/proc/self/exe", args.data());
    std::perror("click_latency: exec");
    return 2;
}

int main(int argc, char* argv[]) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        return 2;
    }
    if (options.fromExec && options.launchedAt < 0) {
        return ExecuteAgain(argc, argv);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QElapsedTimer startup;
    startup.start();
    std::unique_ptr<QApplication> peerApplication;
    if (options.mode == Mode::Ours) {
        toolkit::Application.Initialize(argc, argv);
    } else {
        peerApplication = std::make_unique<QApplication>(argc, argv);
    }
    const double initialized = Milliseconds(startup);

    Subject subject = MakeSubject(options);
    QWidget* window = subject.window;
    int replots = 0;
    QMetaObject::Connection counting;
    if (subject.plot != nullptr) {
        counting =
            QObject::connect(subject.plot, &QCustomPlot::afterReplot, [&replots] { ++replots; });
    }
    const double created = Milliseconds(startup);
    window->show();
    const double shown = Milliseconds(startup);
    QCoreApplication::processEvents();
    const double processed = Milliseconds(startup);
    window->repaint();
    const double painted = Milliseconds(startup);
    const long long paintedNs = MonotonicNs();
    QObject::disconnect(counting);
    std::printf("startup_ms %.3f rss_kb %ld\n", painted, RssKb());
    if (options.launchedAt >= 0) {
        std::printf("exec_startup_ms %.3f\n", (paintedNs - options.launchedAt) / 1e6);
    }
    if (options.phases) {
        std::printf("phases init %.3f create %.3f show %.3f events %.3f paint %.3f replots %d\n",
                    initialized, created - initialized, shown - created, processed - shown,
                    painted - processed, replots);
    }
    std::fflush(stdout);
    Pause(options.pauseMs);

    const std::set<int> reported = {1, 2, 10, 100, 300, 1000, options.presses};
    for (int k = 1; k <= options.presses; ++k) {
        const long faults = options.phases ? PageFaults() : 0;
        const PressTimes t = Press(window, subject.button);
        if (reported.count(k) != 0) {
            std::printf("press %d ms %.3f rss_kb %ld\n", k, t.Total(), RssKb());
            if (options.phases) {
                std::printf("press_phases %d click %.3f events %.3f paint %.3f faults %ld\n", k,
                            t.click, t.events, t.paint, PageFaults() - faults);
            }
            std::fflush(stdout);
        }
    }
    const bool interacted =
        !options.interact || latency::RunInteraction(subject.interactive, options.presses);
    // The window goes while the application object it belongs to still exists.
    subject.peerWindow.reset();
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::perror("click_latency: writing the figures");
        return 1;
    }
    return interacted ? 0 : 1;
}
