#pragma once
// How the latency harness times what a user does: the events of the act, the events they post,
// and a synchronous repaint of the window, the frame the user then sees.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

namespace latency {

inline double Milliseconds(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e6;
}

// Delivers what is posted, timers due included.
inline void ProcessEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// The milliseconds of one frame: `act` (sending the events of one step), the events they post,
// and the repaint of `window`.
template <typename Act> double TimedFrame(QWidget& window, Act&& act) {
    QElapsedTimer timer;
    timer.start();
    act();
    ProcessEvents();
    window.repaint();
    return Milliseconds(timer);
}

} // namespace latency
