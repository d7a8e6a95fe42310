/*
 * Stores a point marker's visibility, shape and margin choice, starting hidden and rectangular
 * with margins inflated. Each setter stores a differing value before emitting Changed() and
 * ignores the current one.
 */
#include "toolkit/chart/settings/tseriespointer.h"

namespace toolkit {

TSeriesPointer::TSeriesPointer(QObject* owner)
    : QObject(owner) {}

void TSeriesPointer::SetVisible(bool visible) {
    if (visible != m_visible) {
        m_visible = visible;
        emit Changed();
    }
}

void TSeriesPointer::SetStyle(TSeriesPointerStyle style) {
    if (style != m_style) {
        m_style = style;
        emit Changed();
    }
}

void TSeriesPointer::SetInflateMargins(bool inflate) {
    if (inflate != m_inflateMargins) {
        m_inflateMargins = inflate;
        emit Changed();
    }
}

} // namespace toolkit
