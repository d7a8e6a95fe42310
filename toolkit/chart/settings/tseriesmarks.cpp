/*
 * Stores whether a series' labels show and how far off they sit, emitting Changed() only when a
 * value differs.
 */
#include "toolkit/chart/settings/tseriesmarks.h"

namespace toolkit {

TSeriesMarks::TSeriesMarks(QObject* owner)
    : QObject(owner) {}

void TSeriesMarks::SetVisible(bool visible) {
    if (visible != m_visible) {
        m_visible = visible;
        emit Changed();
    }
}

void TSeriesMarks::SetArrowLength(int pixels) {
    if (pixels != m_arrowLength) {
        m_arrowLength = pixels;
        emit Changed();
    }
}

} // namespace toolkit
