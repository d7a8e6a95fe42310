#include "toolkit/chart/settings/tchartlegend.h"

namespace toolkit {

TChartLegend::TChartLegend(QObject* owner)
    : QObject(owner)
    , m_font(new TFont(this)) {
    m_font->SetName(QStringLiteral("Arial"));
    m_font->SetHeight(-11);
    m_font->SetColor(clBlack);
    connect(m_font, &TFont::Changed, this, &TChartLegend::Changed);
}

void TChartLegend::SetVisible(bool visible) {
    if (visible != m_visible) {
        m_visible = visible;
        emit Changed();
    }
}

} // namespace toolkit
