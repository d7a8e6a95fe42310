#pragma once
// The interaction phase of the latency harness, after the presses: what a user does next with
// the chart, each step timed as a press is (its events, the events they post, a synchronous
// repaint of the window; TimedFrame), one line a frame:
//
//     frame <presses> <step> <i> ms <ms>
//
// - zoom, i = 1..10: a wheel notch towards the screen at the plot's centre;
// - pan, i = 1..12: a drag with the chart's pan button from the plot's centre: the press, ten
//   moves of (12, 6) pixels, the release;
// - reset, i = 1: Ctrl+0, sent to the widget with the keyboard focus;
// - hover, i = 1..50: pointer moves across the plot area at its middle height, no button held,
//   from its left edge to its right one;
// - resize, i = 1..2: the window resized to 1200x800, then back.
//
// Each step checks that it took effect, so that the figures time what they say: every notch
// narrows both ranges; the drag moves the view with the pointer; the reset brings back the view
// the presses left; every hover move shows the readout for the pointer where it now is; the
// window takes each size.

#include <QPointF>

#include <functional>

class QCustomPlot;
class QWidget;

namespace latency {

// What the interaction phase drives, and how it tells that the readout is shown.
struct InteractiveChart {
    QWidget* window;           // repainted after each step
    QCustomPlot* plot;         // the chart; it gets the mouse events
    Qt::MouseButton panButton; // the button that pans it
    // Whether the readout is shown for the pointer at `at` (plot pixels).
    std::function<bool(QPointF at)> readoutShownAt;
};

// Runs the steps on `chart`, which holds what `presses` presses gave, and prints their frames.
// Returns false, having said on stderr which step did not take effect, at the first that did
// not.
bool RunInteraction(const InteractiveChart& chart, int presses);

} // namespace latency
