/*
 * Sends synthetic pointer events to a widget and lets their consequences run before returning.
 */
#include "support/events.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

namespace testing_events {

void Settle() {
    // Handling one event may post another, so a single pass can leave work queued.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void Hover(QWidget* widget, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    Settle();
}

void Drag(QWidget* widget, Qt::MouseButton button, QPoint from, QPoint to) {
    QTest::mousePress(widget, button, Qt::NoModifier, from);
    for (int step = 1; step <= 4; ++step) {
        // From x = 10 to x = 50 the moves land on 20, 30, 40 and 50, the last already at the
        // release point.
        QTest::mouseMove(widget, from + (to - from) * step / 4);
    }
    QTest::mouseRelease(widget, button, Qt::NoModifier, to);
    Settle();
}

} // namespace testing_events
