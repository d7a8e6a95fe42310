#pragma once
// How an area of a chart is filled: a colour and a fill pattern.

#include "toolkit/base/colour.h"

#include <QBrush>
#include <QObject>
#include <QPalette>

namespace toolkit {

class TChartBrush : public QObject {
    Q_OBJECT
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(TBrushStyle Style READ Style WRITE SetStyle)

public:
    enum TBrushStyle {
        bsSolid,
        bsClear, // not filled: whatever lies below shows through
        bsHorizontal,
        bsVertical,
        bsFDiagonal,
        bsBDiagonal,
        bsCross,
        bsDiagCross,
    };
    Q_ENUM(TBrushStyle)

    explicit TChartBrush(QObject* owner = nullptr);

    // getters:
    TColor Color() const { return m_color; }
    TBrushStyle Style() const { return m_style; }
    // The Qt brush to fill with; a system colour resolves against `palette`.
    QBrush ToQBrush(const QPalette& palette) const;

    // setters (each emits Changed() when the value differs):
    void SetColor(TColor color);
    void SetStyle(TBrushStyle style);

signals:
    void Changed();

private:
    TColor m_color = 0x00C0C0C0; // silver
    TBrushStyle m_style = bsSolid;
};

} // namespace toolkit
