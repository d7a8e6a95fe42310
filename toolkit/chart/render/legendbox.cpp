#include "toolkit/chart/render/legendbox.h"

#include <QPainter>

namespace toolkit {

LegendBox::LegendBox() {
    setBrush(kFill);
    setBorderPen(QPen(kFrame, 1));
    setIconBorderPen(Qt::NoPen);
    setMargins(kMargins);
    setRowSpacing(kRowSpacing);
    setIconTextPadding(5);
    setSelectableParts(QCPLegend::spNone);
}

void LegendBox::DrawShadow(QPainter& painter, const QRect& frame) {
    painter.fillRect(frame.translated(kShadowSize, kShadowSize), kFrame);
}

void LegendBox::draw(QCPPainter* painter) {
    // The frame of a one-pixel pen covers width + 1 by height + 1 pixels.
    DrawShadow(*painter, mOuterRect.adjusted(0, 0, 1, 1));
    // Drawn second, so that the legend's fill hides the shadow except for the strips, three pixels
    // wide, at the right and bottom.
    QCPLegend::draw(painter);
}

} // namespace toolkit
