/*
 * Groups a title's lines, font and visibility and reports a change to one of them through a single
 * Changed() signal.
 */
#include "toolkit/chart/settings/tcharttitle.h"

#include "toolkit/chart/settings/chartfont.h"

namespace toolkit {

TChartTitle::TChartTitle(QObject* owner)
    : QObject(owner)
    , m_text(new TStrings(this))
    , m_font(new TFont(this)) {
    UseDefaultChartFont(*m_font);
    m_font->SetColor(clBlue);
    // TChart rebuilds its title rows only after Changed(), so direct edits to the text must be
    // passed on.
    connect(m_text, &TStrings::Changed, this, &TChartTitle::Changed);
    connect(m_font, &TFont::Changed, this, &TChartTitle::Changed);
}

void TChartTitle::SetVisible(bool visible) {
    if (visible != m_visible) {
        m_visible = visible;
        emit Changed();
    }
}

} // namespace toolkit
