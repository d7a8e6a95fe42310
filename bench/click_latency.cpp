// What a user feels: builds the real main form offscreen, shows it, then presses its button N
// times, each press followed by processing the posted events and a synchronous repaint of the
// window, and prints the cost of chosen presses and the memory the process holds.
//
//   click_latency [--presses N] [--stock | --stock-per-point | --bare] [--phases] [--from-exec]
//
// Output: "startup_ms <ms> rss_kb <kB>" once, then "press <k> ms <ms> rss_kb <kB>" for
// k = 1, 2, 10, 100, 300, 1000 and N. Start-up runs from before the application object is made
// to the first frame painted.
//
// With --from-exec the program first executes itself anew, and a line after the first gives the
// start-up from that exec to the first frame: "exec_startup_ms <ms>". It includes what happens
// before main(): loading and relocating the program and its libraries, and their static
// initialisation.
//
// The peers, each the same window layout on a plain QApplication, for comparison in one run of
// the machine:
// - --stock: two stock QCPGraphs used as QCustomPlot's documentation has it: each press's run
//   gathered into key and value vectors and merged into each graph with one
//   addData(keys, values, true), rescaleAxes() once, one queued replot.
// - --stock-per-point: the same graphs fed point by point, addData(x, y), with the axes rescaled
//   once a press and one queued replot.
// - --bare: plain Qt widgets, a blank child of the chart's size and a button whose click does
//   nothing: the floor of start-up and of a press's event round trip.
//
// With --phases a line after the first splits the start-up: "phases init <ms> create <ms> show
// <ms> events <ms> paint <ms> replots <n>" (the application object, the window's construction,
// show(), the events that follow, the repaint, and how many full replots the chart made in all
// of them), and a line after each reported press splits it: "press_phases <k> click <ms> events
// <ms> paint <ms> faults <n>", the handler, the posted events, the repaint and the page faults
// the process took in the press.
#include "curves/curves.h"
#include "toolkit/forms/tapplication.h"
#include "ui/unit1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <qcustomplot.h>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

enum class Mode { Ours, Stock, StockPerPoint, Bare };

struct Options {
    int presses = 1000;
    Mode mode = Mode::Ours;
    bool phases = false;
    bool fromExec = false;
    long long launchedAt = -1; // CLOCK_MONOTONIC ns before the exec, passed to the new image
};

constexpr const char* kUsage = "usage: click_latency [--presses N] [--stock | --stock-per-point | "
                               "--bare] [--phases] [--from-exec]\n";
// What --from-exec passes on to the program it executes.
constexpr std::string_view kLaunchedAt = "--launched-at";

long long MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Read before the application object exists, so that start-up is timed from the very start.
bool ParseOptions(int argc, char** argv, Options& options) {
    int modes = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        if (arg == "--presses" && i + 1 < argc) {
            const std::string_view value(argv[++i]);
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), options.presses);
            if (error != std::errc{} || end != value.data() + value.size() || options.presses < 1) {
                std::fprintf(stderr, "click_latency: --presses wants a positive whole number\n");
                return false;
            }
        } else if (arg == "--stock" || arg == "--stock-per-point" || arg == "--bare") {
            options.mode = arg == "--stock"             ? Mode::Stock
                           : arg == "--stock-per-point" ? Mode::StockPerPoint
                                                        : Mode::Bare;
            ++modes;
        } else if (arg == "--phases") {
            options.phases = true;
        } else if (arg == "--from-exec") {
            options.fromExec = true;
        } else if (arg == kLaunchedAt && i + 1 < argc) {
            const std::string_view value(argv[++i]);
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), options.launchedAt);
            if (error != std::errc{} || end != value.data() + value.size() ||
                options.launchedAt < 0) {
                std::fprintf(stderr, "click_latency: bad %s\n", kLaunchedAt.data());
                return false;
            }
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

// The window of every peer: its client size, and the chart's and the button's place in it, as
// the main form's stored description has them.
constexpr QSize kClientSize(752, 489);
constexpr QRect kChartRect(24, 8, 689, 385);
constexpr QRect kButtonRect(288, 416, 161, 41);

// A window of the main form's layout holding `Child` in the chart's place, and a button.
class PeerWindow : public QWidget {
public:
    PeerWindow() {
        setWindowTitle(QStringLiteral("Form1"));
        resize(kClientSize);
        m_button = new QPushButton(QStringLiteral("Button1"), this);
        m_button->setGeometry(kButtonRect);
        m_button->setDefault(true);
        m_button->setFocus();
    }
    QPushButton* Button() const { return m_button; }

private:
    QPushButton* m_button;
};

// The stock counterpart of the main form: two QCPGraphs for the series.
class StockWindow : public PeerWindow {
public:
    explicit StockWindow(bool perPoint) {
        m_plot = new QCustomPlot(this);
        m_plot->setGeometry(kChartRect);
        m_plot->plotLayout()->insertRow(0);
        m_plot->plotLayout()->addElement(
            0, 0,
            new QCPTextElement(m_plot,
                               QStringLiteral("Графики функции y=e^sin(2x)\nи ее производной")));
        m_plot->legend->setVisible(true);
        m_function = m_plot->addGraph();
        m_derivative = m_plot->addGraph();
        m_function->setPen(QPen(Qt::red));
        m_function->setName(QStringLiteral("y=e^sin(2x)"));
        m_derivative->setPen(QPen(Qt::blue));
        m_derivative->setName(QStringLiteral("y=2*cos(2x)*exp(sin(2x)"));
        if (perPoint) {
            QObject::connect(Button(), &QPushButton::clicked, this, [this] { PressPerPoint(); });
        } else {
            QObject::connect(Button(), &QPushButton::clicked, this, [this] { PressMerged(); });
        }
    }
    QCustomPlot* Plot() const { return m_plot; }

private:
    // Gathers a run's points for one addData() call.
    struct Batch {
        QVector<double> keys;
        QVector<double> values;
        int AddPoint(double x, double y, std::string_view, TColor) {
            keys.append(x);
            values.append(y);
            return static_cast<int>(keys.size()) - 1;
        }
    };
    // Adds each point as it comes, sorted in by QCustomPlot.
    struct Feed {
        QCPGraph* graph;
        int AddPoint(double x, double y, std::string_view, TColor) {
            graph->addData(x, y);
            return graph->dataCount() - 1;
        }
    };

    void PressMerged() {
        Batch function;
        Batch derivative;
        SampleCurves(function, derivative);
        m_function->addData(function.keys, function.values, true);
        m_derivative->addData(derivative.keys, derivative.values, true);
        Finish();
    }
    void PressPerPoint() {
        Feed function{m_function};
        Feed derivative{m_derivative};
        SampleCurves(function, derivative);
        Finish();
    }
    void Finish() {
        m_plot->rescaleAxes();
        m_plot->replot(QCustomPlot::rpQueuedReplot);
    }

    QCustomPlot* m_plot;
    QCPGraph* m_function = nullptr;
    QCPGraph* m_derivative = nullptr;
};

// Plain Qt: a blank panel of the chart's size, and a button whose click does nothing.
class BareWindow : public PeerWindow {
public:
    BareWindow() {
        auto* panel = new BlankPanel(this);
        panel->setGeometry(kChartRect);
        QObject::connect(Button(), &QPushButton::clicked, this, [] {});
    }

private:
    class BlankPanel : public QWidget {
    public:
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter painter(this);
            painter.fillRect(rect(), palette().window());
        }
    };
};

double Milliseconds(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e6;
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
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    t.events = Milliseconds(timer) - t.click;
    window->repaint();
    t.paint = Milliseconds(timer) - t.click - t.events;
    return t;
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

    std::unique_ptr<QWidget> peerWindow;
    QWidget* window = nullptr;
    QAbstractButton* button = nullptr;
    QCustomPlot* plot = nullptr;
    switch (options.mode) {
    case Mode::Ours:
        toolkit::Application.CreateForm(Form1);
        window = Form1;
        button = Form1->Button1;
        plot = Form1->Chart1;
        break;
    case Mode::Stock:
    case Mode::StockPerPoint: {
        InitRange();
        auto* w = new StockWindow(options.mode == Mode::StockPerPoint);
        peerWindow.reset(w);
        window = w;
        button = w->Button();
        plot = w->Plot();
        break;
    }
    case Mode::Bare: {
        InitRange();
        auto* w = new BareWindow;
        peerWindow.reset(w);
        window = w;
        button = w->Button();
        break;
    }
    }
    int replots = 0;
    QMetaObject::Connection counting;
    if (plot != nullptr) {
        counting = QObject::connect(plot, &QCustomPlot::afterReplot, [&replots] { ++replots; });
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

    const std::set<int> reported = {1, 2, 10, 100, 300, 1000, options.presses};
    for (int k = 1; k <= options.presses; ++k) {
        const long faults = options.phases ? PageFaults() : 0;
        const PressTimes t = Press(window, button);
        if (reported.count(k) != 0) {
            std::printf("press %d ms %.3f rss_kb %ld\n", k, t.Total(), RssKb());
            if (options.phases) {
                std::printf("press_phases %d click %.3f events %.3f paint %.3f faults %ld\n", k,
                            t.click, t.events, t.paint, PageFaults() - faults);
            }
            std::fflush(stdout);
        }
    }
    // The window goes while the application object it belongs to still exists.
    peerWindow.reset();
    return 0;
}
