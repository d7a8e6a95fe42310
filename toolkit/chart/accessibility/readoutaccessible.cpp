/*
 * Presents the readout as a read-only tool tip, taking its name from the rows, its visibility from
 * Current() and its place from Box() at each request, so nothing here needs updating when the
 * readout moves.
 */
#include "toolkit/chart/accessibility/readoutaccessible.h"

#include "toolkit/chart/interaction/chartreadout.h"
#include "toolkit/chart/plot/chartplot.h"

namespace toolkit {

ReadoutAccessible::ReadoutAccessible(ChartReadout* readout)
    : QAccessibleObject(readout) {}

QString ReadoutAccessible::TextOf(const ChartReadout& readout) {
    return readout.Rows().join(QStringLiteral("; "));
}

QAccessible::Role ReadoutAccessible::role() const {
    return QAccessible::ToolTip;
}

QAccessible::State ReadoutAccessible::state() const {
    QAccessible::State state;
    state.readOnly = true;
    state.invisible = !Readout().Current().has_value();
    return state;
}

QString ReadoutAccessible::text(QAccessible::Text t) const {
    return t == QAccessible::Name ? TextOf(Readout()) : QString();
}

QRect ReadoutAccessible::rect() const {
    const ChartReadout& readout = Readout();
    const QRect box = readout.Box();
    // Box() is in the chart's coordinates, the result in the screen's: a box at (10, 20) in a
    // chart whose corner is at (300, 200) lands at (310, 220).
    if (box.isEmpty()) {
        return {};
    }
    const QWidget* chart = readout.parentPlot();
    return QRect(chart->mapToGlobal(box.topLeft()), box.size());
}

QAccessibleInterface* ReadoutAccessible::parent() const {
    return QAccessible::queryAccessibleInterface(Readout().parentPlot());
}

const ChartReadout& ReadoutAccessible::Readout() const {
    return *static_cast<const ChartReadout*>(object());
}

} // namespace toolkit
