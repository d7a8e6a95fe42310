#pragma once
// What assistive technology sees of a chart's trace readout: a tool tip, the chart's child,
// whose name is the text of the readout's rows ("x = 0.5; y=sin(x): 0.479426") while it shows,
// and which is invisible and unnamed while it does not.

#include <QAccessibleObject>

namespace toolkit {

class ChartReadout;
class ChartPlot;

class ReadoutAccessible : public QAccessibleObject {
public:
    explicit ReadoutAccessible(ChartReadout* readout);

    // The rows of the readout, joined by "; "; empty while it does not show.
    static QString TextOf(const ChartReadout& readout);

    // reimplemented virtual methods:
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessibleInterface* parent() const override;
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }

private:
    const ChartReadout& Readout() const;
};

} // namespace toolkit
