#include "latency/peers.h"

#include "curves/curves.h"

#include <qcustomplot.h>

#include <QPainter>
#include <QShortcut>

#include <string_view>

namespace latency {
namespace {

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
struct PointFeed {
    QCPGraph* graph;
    int AddPoint(double x, double y, std::string_view, TColor) {
        graph->addData(x, y);
        return graph->dataCount() - 1;
    }
};

// A blank panel of the chart's size.
class BlankPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
    }
};

} // namespace

PeerWindow::PeerWindow() {
    setWindowTitle(QStringLiteral("Form1"));
    resize(kClientSize);
    m_button = new QPushButton(QStringLiteral("Button1"), this);
    m_button->setGeometry(kButtonRect);
    m_button->setDefault(true);
    m_button->setFocus();
}

StockWindow::StockWindow(Feed feed, bool interactive)
    : m_plot(new QCustomPlot(this)) {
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
    if (feed == Feed::PerPoint) {
        QObject::connect(Button(), &QPushButton::clicked, this, [this] { PressPerPoint(); });
    } else {
        QObject::connect(Button(), &QPushButton::clicked, this, [this] { PressMerged(); });
    }
    if (interactive) {
        MakeInteractive();
    }
}

StockWindow::~StockWindow() = default;

void StockWindow::PressMerged() {
    Batch function;
    Batch derivative;
    SampleCurves(function, derivative);
    m_function->addData(function.keys, function.values, true);
    m_derivative->addData(derivative.keys, derivative.values, true);
    Finish();
}

void StockWindow::PressPerPoint() {
    PointFeed function{m_function};
    PointFeed derivative{m_derivative};
    SampleCurves(function, derivative);
    Finish();
}

void StockWindow::Finish() {
    m_plot->rescaleAxes();
    m_plot->replot(QCustomPlot::rpQueuedReplot);
}

void StockWindow::MakeInteractive() {
    // QCustomPlot's own wheel zoom (0.85 of both ranges a notch towards the screen, about the
    // pointer, as the main form's chart zooms) and drag of both ranges. QCustomPlot 2.1 drags
    // with the left button only: it has no setting for the button.
    m_plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    QCPAxisRect* rect = m_plot->axisRect();
    rect->setRangeDrag(Qt::Horizontal | Qt::Vertical);
    rect->setRangeZoom(Qt::Horizontal | Qt::Vertical);
    rect->setRangeZoomFactor(0.85);
    // Ctrl+0 anywhere in the window restores the view to the data, as the main form's does.
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_0), this, [this] {
        m_plot->rescaleAxes();
        m_plot->replot();
    });
    m_readout =
        std::make_unique<StockReadout>(*m_plot, QVector<QCPGraph*>{m_function, m_derivative});
}

BareWindow::BareWindow() {
    auto* panel = new BlankPanel(this);
    panel->setGeometry(kChartRect);
    QObject::connect(Button(), &QPushButton::clicked, this, [] {});
}

} // namespace latency
