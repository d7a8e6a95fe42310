#pragma once
// The back wall of a flat chart: the plot area behind the series, filled by Brush and framed by
// Pen.

#include "toolkit/chart/settings/tchartbrush.h"
#include "toolkit/chart/settings/tchartpen.h"

#include <QObject>

namespace toolkit {

class TChartWall : public QObject {
    Q_OBJECT
    Q_PROPERTY(toolkit::TChartBrush* Brush READ Brush CONSTANT)
    Q_PROPERTY(toolkit::TChartPen* Pen READ Pen CONSTANT)

public:
    explicit TChartWall(QObject* owner = nullptr);

    // getters:
    TChartBrush* Brush() const { return m_brush; }
    TChartPen* Pen() const { return m_pen; }

signals:
    // Any setting of the brush or the pen changed.
    void Changed();

private:
    TChartBrush* m_brush;
    TChartPen* m_pen;
};

} // namespace toolkit
