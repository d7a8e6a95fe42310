#include "toolkit/chart/tchart.h"

#include "toolkit/chart/accessibility/chartaccessibility.h"
#include "toolkit/chart/interaction/chartinteraction.h"
#include "toolkit/chart/interaction/chartmenu.h"
#include "toolkit/chart/interaction/chartshortcuts.h"

namespace toolkit {

TChart::TChart(QObject* owner)
    : ChartPlot(owner)
    , m_interaction(new ChartInteraction(*this))
    , m_shortcuts(new ChartShortcuts(*this, *m_interaction))
    , m_menu(new ChartMenu(*this, *m_interaction, *m_shortcuts)) {
    new ChartAccessibility(*this, *m_interaction, *m_menu);
}

TChart::~TChart() {
    // The menu follows the chart's redraws, and the mouse handling watches the chart's events,
    // which go on while the widget is taken apart.
    delete m_menu;
    m_menu = nullptr;
    delete m_interaction;
    m_interaction = nullptr;
}

} // namespace toolkit
