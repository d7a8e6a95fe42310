// What a user feels: builds the real main form offscreen, shows it, then presses its button N
// times, each press followed by processing the posted events and a synchronous repaint of the
// window, and prints the cost of chosen presses and the memory the process holds.
//
//   click_latency [--presses N] [--stock] [--phases]
//
// Output: "startup_ms <ms> rss_kb <kB>" once, then "press <k> ms <ms> rss_kb <kB>" for
// k = 1, 2, 10, 100, 300, 1000 and N. With --stock the same window is built from QCustomPlot's
// stock graphs, fed point by point (sorted addData, rescaleAxes, queued replot), so that both
// can be compared in one run of the machine. With --phases a line after the first splits the
// start-up: "phases init <ms> create <ms> show <ms> events <ms> paint <ms> replots <n>", the
// application object, the window's construction, show(), the events that follows, the
// repaint, and how many full replots the chart made in all of them.
#include "curves/curves.h"
#include "toolkit/forms/tapplication.h"
#include "ui/unit1.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <qcustomplot.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>

namespace {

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

// The stock counterpart of the main form: the same layout, two QCPGraphs for the series.
class StockWindow : public QWidget {
public:
    struct Target {
        QCPGraph* graph;
        QCustomPlot* plot;
        int AddPoint(double x, double y, std::string_view, TColor) {
            graph->addData(x, y);
            plot->rescaleAxes();
            plot->replot(QCustomPlot::rpQueuedReplot);
            return graph->dataCount() - 1;
        }
    };

    StockWindow() {
        setWindowTitle(QStringLiteral("Form1"));
        resize(752, 489);
        m_plot = new QCustomPlot(this);
        m_plot->setGeometry(24, 8, 689, 385);
        m_plot->plotLayout()->insertRow(0);
        m_plot->plotLayout()->addElement(
            0, 0,
            new QCPTextElement(m_plot,
                               QStringLiteral("Графики функции y=e^sin(2x)\nи ее производной")));
        m_plot->legend->setVisible(true);
        m_function = {m_plot->addGraph(), m_plot};
        m_derivative = {m_plot->addGraph(), m_plot};
        m_function.graph->setPen(QPen(Qt::red));
        m_function.graph->setName(QStringLiteral("y=e^sin(2x)"));
        m_derivative.graph->setPen(QPen(Qt::blue));
        m_derivative.graph->setName(QStringLiteral("y=2*cos(2x)*exp(sin(2x)"));
        m_button = new QPushButton(QStringLiteral("Button1"), this);
        m_button->setGeometry(288, 416, 161, 41);
        QObject::connect(m_button, &QPushButton::clicked, this,
                         [this] { SampleCurves(m_function, m_derivative); });
    }
    QPushButton* Button() const { return m_button; }
    QCustomPlot* Plot() const { return m_plot; }

private:
    QCustomPlot* m_plot;
    QPushButton* m_button;
    Target m_function{};
    Target m_derivative{};
};

double Milliseconds(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e6;
}

// One press as the user makes it: the click, the events it posts, the repaint.
double Press(QWidget* window, QAbstractButton* button) {
    QElapsedTimer timer;
    timer.start();
    button->click();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    window->repaint();
    return Milliseconds(timer);
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QElapsedTimer startup;
    startup.start();
    toolkit::Application.Initialize(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Press latency of the main window"));
    parser.addHelpOption();
    QCommandLineOption presses(QStringLiteral("presses"), QStringLiteral("Number of presses."),
                               QStringLiteral("N"), QStringLiteral("1000"));
    QCommandLineOption stock(QStringLiteral("stock"),
                             QStringLiteral("Use QCustomPlot's stock graphs instead."));
    QCommandLineOption phases(QStringLiteral("phases"),
                              QStringLiteral("Print how long each step of the start-up took."));
    parser.addOption(presses);
    parser.addOption(stock);
    parser.addOption(phases);
    parser.process(QCoreApplication::arguments());
    bool ok = false;
    const int count = parser.value(presses).toInt(&ok);
    if (!ok || count < 1) {
        std::fprintf(stderr, "click_latency: --presses wants a positive whole number\n");
        return 2;
    }

    const double initialized = Milliseconds(startup);
    std::unique_ptr<QWidget> stockWindow;
    QWidget* window = nullptr;
    QAbstractButton* button = nullptr;
    QCustomPlot* plot = nullptr;
    if (parser.isSet(stock)) {
        InitRange();
        auto* w = new StockWindow;
        stockWindow.reset(w);
        window = w;
        button = w->Button();
        plot = w->Plot();
    } else {
        toolkit::Application.CreateForm(Form1);
        window = Form1;
        button = Form1->Button1;
        plot = Form1->Chart1;
    }
    int replots = 0;
    const QMetaObject::Connection counting =
        QObject::connect(plot, &QCustomPlot::afterReplot, [&replots] { ++replots; });
    const double created = Milliseconds(startup);
    window->show();
    const double shown = Milliseconds(startup);
    QCoreApplication::processEvents();
    const double processed = Milliseconds(startup);
    window->repaint();
    const double painted = Milliseconds(startup);
    QObject::disconnect(counting);
    std::printf("startup_ms %.3f rss_kb %ld\n", painted, RssKb());
    if (parser.isSet(phases)) {
        std::printf("phases init %.3f create %.3f show %.3f events %.3f paint %.3f replots %d\n",
                    initialized, created - initialized, shown - created, processed - shown,
                    painted - processed, replots);
    }

    const std::set<int> reported = {1, 2, 10, 100, 300, 1000, count};
    for (int k = 1; k <= count; ++k) {
        const double ms = Press(window, button);
        if (reported.count(k) != 0) {
            std::printf("press %d ms %.3f rss_kb %ld\n", k, ms, RssKb());
            std::fflush(stdout);
        }
    }
    return 0;
}
