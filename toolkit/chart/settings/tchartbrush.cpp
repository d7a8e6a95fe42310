/*
 * Holds a fill colour and pattern and builds a Qt brush from them on request. Nothing is cached,
 * so a brush reflects the palette passed with that call. The setters emit Changed() only for a
 * value that differs, after storing it, so a directly connected listener reads the new setting.
 */
#include "toolkit/chart/settings/tchartbrush.h"

#include "toolkit/base/qtcolour.h"

namespace toolkit {

TChartBrush::TChartBrush(QObject* owner)
    : QObject(owner) {}

QBrush TChartBrush::ToQBrush(const QPalette& palette) const {
    const QColor colour = ToQColor(m_color, palette);
    switch (m_style) {
    case bsSolid:
        return QBrush(colour, Qt::SolidPattern);
    case bsClear:
        // TChart::PlotBackgroundColour() tests for this Qt::NoBrush and then falls back on the
        // chart's own background.
        return QBrush(Qt::NoBrush);
    case bsHorizontal:
        return QBrush(colour, Qt::HorPattern);
    case bsVertical:
        return QBrush(colour, Qt::VerPattern);
    case bsFDiagonal:
        return QBrush(colour, Qt::FDiagPattern);
    case bsBDiagonal:
        return QBrush(colour, Qt::BDiagPattern);
    case bsCross:
        return QBrush(colour, Qt::CrossPattern);
    case bsDiagCross:
        return QBrush(colour, Qt::DiagCrossPattern);
    }
    return QBrush(Qt::NoBrush);
}

void TChartBrush::SetColor(TColor color) {
    if (color != m_color) {
        m_color = color;
        emit Changed();
    }
}

void TChartBrush::SetStyle(TBrushStyle style) {
    if (style != m_style) {
        m_style = style;
        emit Changed();
    }
}

} // namespace toolkit
