/*
 * Combines the changes of a brush and a pen into one signal, so the chart connects to the wall
 * alone.
 */
#include "toolkit/chart/settings/tchartwall.h"

namespace toolkit {

TChartWall::TChartWall(QObject* owner)
    : QObject(owner)
    , m_brush(new TChartBrush(this))
    , m_pen(new TChartPen(this)) {
    connect(m_brush, &TChartBrush::Changed, this, &TChartWall::Changed);
    connect(m_pen, &TChartPen::Changed, this, &TChartWall::Changed);
}

} // namespace toolkit
