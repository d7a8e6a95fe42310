#pragma once
// Driving widgets as the window system would, for tests on the offscreen platform.

#include <QPoint>
#include <QWidget>

namespace testing_events {

// Delivers what is posted and lets the event loop run a few turns, so that queued redraws and
// the repaints they ask for have happened.
void Settle();

// A pointer move with no button held, as the window system delivers it (QTest::mouseMove moves
// the cursor instead, which sends nothing when it is already there); then Settle().
void Hover(QWidget* widget, QPoint at);

// A drag with `button` from `from` to `to` in a few steps, as a hand makes it; then Settle().
void Drag(QWidget* widget, Qt::MouseButton button, QPoint from, QPoint to);

} // namespace testing_events
