/*
 * Paints the legend as a framed box over an offset black rectangle and draws its rows using two
 * caches, one for the layout's size query and one for the extent of the drawn text. Each cache
 * keeps the inputs it was computed from and is recomputed when one differs, so a changed name or
 * font needs no explicit invalidation. A row without an icon painter leaves its drawing to the
 * base class, but its size still comes through the cache.
 */
#include "toolkit/chart/render/legendbox.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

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

LegendRow::LegendRow(QCPLegend* legend, QCPAbstractPlottable* plottable, IconPainter drawIcon)
    : QCPPlottableLegendItem(legend, plottable)
    , m_drawIcon(std::move(drawIcon)) {}

QSize LegendRow::minimumOuterSizeHint() const {
    if (mPlottable == nullptr) {
        return QCPPlottableLegendItem::minimumOuterSizeHint();
    }
    const QString text = mPlottable->name();
    const QFont font = getFont();
    const QSize iconSize = mParentLegend->iconSize();
    const int padding = mParentLegend->iconTextPadding();
    // The hint is an outer size, so the margins count among its inputs. Any further input that
    // affects the size must join both this test and Measure.
    if (!m_measure || m_measure->text != text || m_measure->font != font ||
        m_measure->iconSize != iconSize || m_measure->iconTextPadding != padding ||
        m_measure->margins != mMargins) {
        m_measure = Measure{text,    font,     iconSize,
                            padding, mMargins, QCPPlottableLegendItem::minimumOuterSizeHint()};
    }
    return m_measure->size;
}

void LegendRow::draw(QCPPainter* painter) {
    if (!m_drawIcon) {
        QCPPlottableLegendItem::draw(painter);
        return;
    }
    if (mPlottable == nullptr) {
        return;
    }
    const QString name = mPlottable->name();
    const QFont font = getFont();
    painter->setFont(font);
    painter->setPen(QPen(getTextColor()));
    const QSize iconSize = mParentLegend->iconSize();
    const QPaintDevice* device = painter->device();
    const int dpiX = device != nullptr ? device->logicalDpiX() : 0;
    const int dpiY = device != nullptr ? device->logicalDpiY() : 0;
    // Font metrics depend on the device's resolution, so drawing to a device of another DPI
    // measures again.
    if (!m_textSize || m_textSize->text != name || m_textSize->font != font ||
        m_textSize->iconHeight != iconSize.height() || m_textSize->dpiX != dpiX ||
        m_textSize->dpiY != dpiY) {
        // Only the size is kept: the position comes from mRect at each drawing, so moving the row
        // does not measure again.
        const QRect box =
            painter->fontMetrics().boundingRect(0, 0, 0, iconSize.height(), Qt::TextDontClip, name);
        m_textSize = TextSize{name, font, iconSize.height(), dpiX, dpiY, box.size()};
    }
    const QRect iconRect(mRect.topLeft(), iconSize);
    // Text lower than the icon is centred on it, else the tops align.
    const int textHeight = std::max(m_textSize->size.height(), iconSize.height());
    m_text.Draw(*painter,
                QRect(mRect.x() + iconSize.width() + mParentLegend->iconTextPadding(), mRect.y(),
                      m_textSize->size.width(), textHeight),
                Qt::TextDontClip, name);
    // Confines the icon's clip, and any painter state m_drawIcon changes, to the icon.
    painter->save();
    painter->setClipRect(iconRect, Qt::IntersectClip);
    m_drawIcon(painter, iconRect);
    painter->restore();
    if (getIconBorderPen().style() != Qt::NoPen) {
        painter->setPen(getIconBorderPen());
        painter->setBrush(Qt::NoBrush);
        // Thicker pens reach past the row.
        const int halfPen = static_cast<int>(std::ceil(painter->pen().widthF() * 0.5)) + 1;
        // Replaces the clip instead of intersecting it. A pen 3 wide gives ceil(1.5) + 1 = 3 extra
        // pixels on each side.
        painter->setClipRect(mOuterRect.adjusted(-halfPen, -halfPen, halfPen, halfPen));
        painter->drawRect(iconRect);
    }
}

} // namespace toolkit
