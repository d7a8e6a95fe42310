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
    QCPLegend::draw(painter);
}

LegendRow::LegendRow(QCPLegend* legend, QCPAbstractPlottable* plottable)
    : QCPPlottableLegendItem(legend, plottable) {}

QSize LegendRow::minimumOuterSizeHint() const {
    if (mPlottable == nullptr) {
        return QCPPlottableLegendItem::minimumOuterSizeHint();
    }
    const QString text = mPlottable->name();
    const QFont font = getFont();
    const QSize iconSize = mParentLegend->iconSize();
    const int padding = mParentLegend->iconTextPadding();
    if (!m_measure || m_measure->text != text || m_measure->font != font ||
        m_measure->iconSize != iconSize || m_measure->iconTextPadding != padding ||
        m_measure->margins != mMargins) {
        m_measure = Measure{text,    font,     iconSize,
                            padding, mMargins, QCPPlottableLegendItem::minimumOuterSizeHint()};
    }
    return m_measure->size;
}

} // namespace toolkit
