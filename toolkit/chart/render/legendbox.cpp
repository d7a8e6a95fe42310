#include "toolkit/chart/render/legendbox.h"

namespace toolkit {

LegendBox::LegendBox(int shadowSize)
    : m_shadowSize(shadowSize) {}

void LegendBox::draw(QCPPainter* painter) {
    if (m_shadowSize > 0) {
        // The frame of a one-pixel pen covers width + 1 by height + 1 pixels; the shadow is the
        // same rectangle moved down and right.
        const QRect frame = mOuterRect.adjusted(0, 0, 1, 1);
        painter->fillRect(frame.translated(m_shadowSize, m_shadowSize), Qt::black);
    }
    QCPLegend::draw(painter);
}

} // namespace toolkit
