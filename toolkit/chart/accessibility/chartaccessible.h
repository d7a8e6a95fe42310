#pragma once
// What assistive technology sees of a chart: the role chart, the title's lines as its name, and
// a description that names each series by its title with its number of points, then the axes'
// current ranges, e.g.
//
//     y=sin(x): 629 points; y=cos(x): 629 points; x axis from -3.141593 to 3.138407;
//     y axis from -1 to 1
//
// Its one child is the trace readout (ReadoutAccessible). Both are worked out afresh whenever
// they are read; ChartAccessibility tells assistive technology when they change. Its action
// ShowMenu opens the chart's menu, as the Menu key and Shift+F10 do.

#include <QAccessibleWidget>
#include <QCoreApplication>

namespace toolkit {

class ChartMenu;
class ChartPlot;

class ChartAccessible : public QAccessibleWidget {
    Q_DECLARE_TR_FUNCTIONS(toolkit::ChartAccessible)

public:
    explicit ChartAccessible(ChartPlot* chart);

    // The title's lines, joined by spaces; empty while the title is hidden.
    static QString NameOf(const ChartPlot& chart);
    // The series, then the axes, as above. The axes' ends have the digits that place them to a
    // millionth of their range's width (at least 6), the more the deeper the zoom.
    static QString DescriptionOf(const ChartPlot& chart);

    // reimplemented virtual methods:
    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    const ChartPlot& Chart() const;
    ChartMenu* Menu() const;
    QAccessibleInterface* Readout() const;
};

} // namespace toolkit
