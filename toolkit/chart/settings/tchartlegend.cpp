/*
 * Keeps a legend's visibility and font and reports a change to either through one Changed()
 * signal.
 */
#include "toolkit/chart/settings/tchartlegend.h"

#include "toolkit/chart/settings/chartfont.h"

namespace toolkit {

TChartLegend::TChartLegend(QObject* owner)
    : QObject(owner)
    , m_font(new TFont(this)) {
    UseDefaultChartFont(*m_font);
    m_font->SetColor(clBlack);
    // Edits made directly on the font reach the chart only through this link.
    connect(m_font, &TFont::Changed, this, &TChartLegend::Changed);
}

void TChartLegend::SetVisible(bool visible) {
    if (visible != m_visible) {
        m_visible = visible;
        emit Changed();
    }
}

} // namespace toolkit
