/*
 * Describes a chart as an accessible widget with one more child, its trace readout, and one more
 * action, its menu. The name and description are built from the chart on request, by static
 * functions that ChartAccessibility also calls to detect changes. The readout and the menu are
 * reached through the ChartAccessibility found among the chart's children; where that object or
 * its pointer to them is gone, the extra child and action are not offered.
 */
#include "toolkit/chart/accessibility/chartaccessible.h"

#include "toolkit/chart/accessibility/chartaccessibility.h"
#include "toolkit/chart/interaction/chartinteraction.h"
#include "toolkit/chart/interaction/chartmenu.h"
#include "toolkit/chart/interaction/chartreadout.h"
#include "toolkit/chart/plot/chartplot.h"
#include "toolkit/chart/plot/tlineseries.h"

#include <QKeySequence>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <utility>

namespace toolkit {
namespace {

constexpr int kSignificantDigits = 6;

// The ends of `range` with the digits that place them to a millionth of its width, and at least
// kSignificantDigits: the ends of a deep zoom read apart, and where its centre lies.
std::pair<QString, QString> Ends(const QCPRange& range) {
    // 17 significant digits tell any two doubles apart, so more would add nothing.
    constexpr int kMostDigits = 17;
    constexpr int kWidthDigits = 7;
    const double magnitude = std::max(std::abs(range.lower), std::abs(range.upper));
    int digits = kSignificantDigits;
    // The logarithm of zero is not finite and cannot become an int, so a range without width keeps
    // the default digits. Otherwise 1000 to 1000.5 gives 3 - (-1) + 7 = 11 digits, and -5 to 5
    // gives 0 - 1 + 7 = 6.
    if (range.size() > 0 && magnitude > 0) {
        const auto power = [](double v) {
            return static_cast<int>(std::floor(std::log10(v)));
        };
        digits = std::clamp(power(magnitude) - power(range.size()) + kWidthDigits,
                            kSignificantDigits, kMostDigits);
    }
    return {QString::number(range.lower, 'g', digits), QString::number(range.upper, 'g', digits)};
}

} // namespace

ChartAccessible::ChartAccessible(ChartPlot* chart)
    : QAccessibleWidget(chart, QAccessible::Chart) {}

QString ChartAccessible::NameOf(const ChartPlot& chart) {
    if (!chart.Title()->Visible()) {
        return {};
    }
    return chart.Title()->Text()->Strings().join(QLatin1Char(' '));
}

QString ChartAccessible::DescriptionOf(const ChartPlot& chart) {
    QStringList parts;
    for (int i = 0; i < chart.SeriesCount(); ++i) {
        const TLineSeries& series = *chart.Series(i);
        const int count = series.Points().Count();
        // English has one plural form besides the singular; a translation gives its language's
        // forms for the second text.
        QString part = count == 1 ? tr("%1: 1 point") : tr("%1: %n points", nullptr, count);
        // tr() has already put the count in place of %n, so only %1 is left for the title.
        part = part.arg(series.Title());
        if (!series.Active()) {
            part += tr(", hidden");
        }
        parts.append(part);
    }
    if (chart.HasData()) {
        const auto [x0, x1] = Ends(chart.xAxis->range());
        const auto [y0, y1] = Ends(chart.yAxis->range());
        parts.append(tr("x axis from %1 to %2").arg(x0, x1));
        parts.append(tr("y axis from %1 to %2").arg(y0, y1));
    } else {
        parts.append(tr("the axes are empty"));
    }
    return parts.join(QStringLiteral("; "));
}

QString ChartAccessible::text(QAccessible::Text t) const {
    const ChartPlot& chart = Chart();
    // A name set on the widget itself wins over the title; the description below follows the same
    // rule.
    if (t == QAccessible::Name && chart.accessibleName().isEmpty()) {
        return NameOf(chart);
    }
    if (t == QAccessible::Description && chart.accessibleDescription().isEmpty()) {
        return DescriptionOf(chart);
    }
    return QAccessibleWidget::text(t);
}

// The readout comes after the child widgets: with two of them the count is 3 and the readout's
// index is 2. child() and indexOfChild() must keep to the same order.
int ChartAccessible::childCount() const {
    return QAccessibleWidget::childCount() + (Readout() != nullptr ? 1 : 0);
}

QAccessibleInterface* ChartAccessible::child(int index) const {
    const int widgets = QAccessibleWidget::childCount();
    if (index == widgets) {
        return Readout();
    }
    return QAccessibleWidget::child(index);
}

int ChartAccessible::indexOfChild(const QAccessibleInterface* child) const {
    // Without the null check, a null child would equal an absent readout and be given an index.
    if (child != nullptr && child == Readout()) {
        return QAccessibleWidget::childCount();
    }
    return QAccessibleWidget::indexOfChild(child);
}

QStringList ChartAccessible::actionNames() const {
    QStringList names = QAccessibleWidget::actionNames();
    if (Menu() != nullptr) {
        names.append(showMenuAction());
    }
    return names;
}

void ChartAccessible::doAction(const QString& actionName) {
    if (actionName == showMenuAction()) {
        // The menu may have gone since actionNames() listed the action; the request then does
        // nothing.
        if (ChartMenu* menu = Menu()) {
            menu->PopupFromKeyboard();
        }
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

QStringList ChartAccessible::keyBindingsForAction(const QString& actionName) const {
    if (actionName == showMenuAction()) {
        return {QKeySequence(Qt::Key_Menu).toString(),
                QKeySequence(Qt::SHIFT | Qt::Key_F10).toString()};
    }
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

// object() is null once the chart is destroyed, so this may be called only while the interface is
// valid.
const ChartPlot& ChartAccessible::Chart() const {
    return *static_cast<const ChartPlot*>(object());
}

ChartMenu* ChartAccessible::Menu() const {
    const ChartAccessibility* parts = ChartAccessibility::Of(Chart());
    return parts != nullptr ? parts->Menu() : nullptr;
}

QAccessibleInterface* ChartAccessible::Readout() const {
    const ChartAccessibility* parts = ChartAccessibility::Of(Chart());
    const ChartInteraction* interaction = parts != nullptr ? parts->Interaction() : nullptr;
    if (interaction == nullptr) {
        return nullptr; // the chart is being taken apart
    }
    // Qt keeps one interface per object and returns the same one on later calls, which lets
    // indexOfChild() compare pointers.
    return QAccessible::queryAccessibleInterface(interaction->Readout());
}

} // namespace toolkit
