/*
 * Sends synthetic wheel, mouse, key and resize events to a chart and prints how long each frame
 * takes. RunInteraction builds one Phase, which records the view on construction and then runs its
 * steps in a fixed order, stopping at the first that fails its check. The order matters: Reset
 * needs the zoom and pan before it to have moved the view away from the recorded one. Checks run
 * after the frame is timed, so they add nothing to the figures.
 */
#include "latency/interaction.h"

#include "latency/frame.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <cstdio>

namespace latency {
namespace {

constexpr int kNotches = 10;
constexpr int kPanMoves = 10;
constexpr QPointF kPanMove(12, 6);
constexpr int kHoverMoves = 50;
constexpr QSize kLargeSize(1200, 800);

// Equality is exact on both ends of both ranges, with no tolerance, so a restored view must match
// to the last bit.
struct View {
    QCPRange x;
    QCPRange y;
    bool operator==(const View&) const = default;
};

class Phase {
public:
    Phase(const InteractiveChart& chart, int presses)
        : m_chart(chart)
        , m_plot(*chart.plot)
        , m_presses(presses) {}

    bool Run() { return Zoom() && Pan() && Reset() && Hover() && Resize(); }

private:
    View Current() const { return {m_plot.xAxis->range(), m_plot.yAxis->range()}; }
    QRectF PlotArea() const { return m_plot.axisRect()->rect(); }

    // Printing comes after the measurement, so output costs stay out of the reported time.
    template <typename Act> void Frame(const char* step, int i, Act&& act) {
        const double ms = TimedFrame(*m_chart.window, act);
        std::printf("frame %d %s %d ms %.3f\n", m_presses, step, i, ms);
    }
    // Flushes the frame lines first, so that they precede the message when both streams go to one
    // place. Returns false so that a step can return the call directly.
    static bool Fail(const char* step, int i, const char* what) {
        std::fflush(stdout);
        std::fprintf(stderr, "click_latency: --interact: %s %d: %s\n", step, i, what);
        return false;
    }

    // Delivered synchronously and straight to the plot, so the event can live on the caller's
    // stack.
    void Send(QEvent& event) { QApplication::sendEvent(&m_plot, &event); }
    void Mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, at, m_plot.mapToGlobal(at), button, held, Qt::NoModifier);
        Send(event);
    }

    bool Zoom() {
        const QPointF centre = PlotArea().center();
        for (int i = 1; i <= kNotches; ++i) {
            const View before = Current();
            Frame("zoom", i, [&] {
                // An angle delta of 120 is one notch of a standard wheel, in Qt's eighths of a
                // degree.
                QWheelEvent wheel(centre, m_plot.mapToGlobal(centre), QPoint(), QPoint(0, 120),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                Send(wheel);
            });
            const View after = Current();
            // Written as a negated conjunction, so that a NaN size fails too.
            if (!(after.x.size() < before.x.size() && after.y.size() < before.y.size())) {
                return Fail("zoom", i, "the wheel notch did not narrow both ranges");
            }
        }
        return true;
    }

    bool Pan() {
        const Qt::MouseButton button = m_chart.panButton;
        const QPointF start = PlotArea().center();
        const View before = Current();
        int i = 0;
        Frame("pan", ++i, [&] { Mouse(QEvent::MouseButtonPress, start, button, button); });
        for (int k = 1; k <= kPanMoves; ++k) {
            // Each position is counted from the start, not from the last move: k = 3 is (36, 18)
            // away. A move reports no button of its own, only the one held.
            Frame("pan", ++i,
                  [&] { Mouse(QEvent::MouseMove, start + kPanMove * k, Qt::NoButton, button); });
        }
        const QPointF end = start + kPanMove * kPanMoves;
        // Releases where the last move ended, (120, 60) from the start, so the release adds no
        // distance to the drag.
        Frame("pan", ++i, [&] { Mouse(QEvent::MouseButtonRelease, end, button, Qt::NoButton); });
        // Dragged right and down, the view shows smaller x and greater y than before.
        const View after = Current();
        if (!(after.x.lower < before.x.lower && after.y.lower > before.y.lower)) {
            return Fail("pan", i, "the drag did not move the view with the pointer");
        }
        return true;
    }

    bool Reset() {
        const View panned = Current();
        QWidget* focus = QApplication::focusWidget();
        // With no focus widget the key goes to the window itself.
        QWidget* target = focus != nullptr ? focus : m_chart.window;
        Frame("reset", 1, [&] { QTest::keyClick(target, Qt::Key_0, Qt::ControlModifier); });
        // The first test rejects a key press that changed nothing, the second one that led to some
        // other view.
        if (Current() == panned || !(Current() == m_pressed)) {
            return Fail("reset", 1, "Ctrl+0 did not bring back the view the presses left");
        }
        return true;
    }

    bool Hover() {
        const QRectF area = PlotArea();
        for (int i = 1; i <= kHoverMoves; ++i) {
            // Takes the middle of each of 50 equal slices, so the pointer stays off the edges: i =
            // 1 is at 1% of the width, i = 50 at 99%.
            const QPointF at(area.left() + area.width() * (i - 0.5) / kHoverMoves,
                             area.center().y());
            Frame("hover", i, [&] { Mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); });
            if (!m_chart.readoutShownAt(at)) {
                return Fail("hover", i, "the readout is not shown for the pointer");
            }
        }
        return true;
    }

    bool Resize() {
        QWidget& window = *m_chart.window;
        const QSize original = window.size();
        int i = 0;
        for (const QSize size : {kLargeSize, original}) {
            Frame("resize", ++i, [&] { window.resize(size); });
            if (window.size() != size) {
                return Fail("resize", i, "the window did not take the size");
            }
        }
        return true;
    }

    const InteractiveChart& m_chart;
    QCustomPlot& m_plot;
    const int m_presses;
    // Must stay declared after m_plot: Current() reads the axes through that reference, and
    // members are initialised in declaration order.
    const View m_pressed = Current(); // the view the presses left
};

} // namespace

bool RunInteraction(const InteractiveChart& chart, int presses) {
    Phase phase(chart, presses);
    const bool done = phase.Run();
    std::fflush(stdout);
    return done;
}

} // namespace latency
