/*
 * Holds the stroke settings of a chart line and builds a Qt pen from them on request. Each setter
 * emits Changed() only when the value differs, and the width is also checked against a lower
 * limit.
 */
#include "toolkit/chart/settings/tchartpen.h"

#include "toolkit/base/qtcolour.h"

#include <stdexcept>
#include <string>

namespace toolkit {

TChartPen::TChartPen(QObject* owner)
    : QObject(owner) {}

QPen TChartPen::ToQPen(const QPalette& palette) const {
    // Either setting hides the line on its own: psClear gives no pen even while m_visible is true.
    if (!m_visible || m_style == psClear) {
        return QPen(Qt::NoPen);
    }
    Qt::PenStyle style = Qt::SolidLine;
    switch (m_style) {
    case psDash:
        style = Qt::DashLine;
        break;
    case psDot:
        style = Qt::DotLine;
        break;
    case psDashDot:
        style = Qt::DashDotLine;
        break;
    case psDashDotDot:
        style = Qt::DashDotDotLine;
        break;
    case psSolid:
    case psClear:
        break;
    }
    // Square caps reach half the pen's width past a line's ends, and miter joins keep corners
    // sharp.
    return QPen(ToQColor(m_color, palette), m_width, style, Qt::SquareCap, Qt::MiterJoin);
}

void TChartPen::SetColor(TColor color) {
    if (color != m_color) {
        m_color = color;
        emit Changed();
    }
}

void TChartPen::SetWidth(int width) {
    // Checked before anything is stored, so a refused width leaves the pen as it was and emits
    // nothing. Zero is refused too, as Qt takes it for a cosmetic pen.
    if (width < 1) {
        throw std::invalid_argument("a pen is at least 1 pixel wide, not " + std::to_string(width));
    }
    if (width != m_width) {
        m_width = width;
        emit Changed();
    }
}

void TChartPen::SetStyle(TPenStyle style) {
    if (style != m_style) {
        m_style = style;
        emit Changed();
    }
}

void TChartPen::SetVisible(bool visible) {
    if (visible != m_visible) {
        m_visible = visible;
        emit Changed();
    }
}

} // namespace toolkit
