#pragma once
// How a chart line is stroked: colour, width in pixels, dash style, and whether it is drawn.

#include "toolkit/base/colour.h"

#include <QObject>
#include <QPalette>
#include <QPen>

namespace toolkit {

class TChartPen : public QObject {
    Q_OBJECT
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(TPenStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)

public:
    enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
    Q_ENUM(TPenStyle)

    explicit TChartPen(QObject* owner = nullptr);

    // getters:
    TColor Color() const { return m_color; }
    int Width() const { return m_width; }
    TPenStyle Style() const { return m_style; }
    bool Visible() const { return m_visible; }
    // The Qt pen to stroke with (Qt::NoPen when invisible or psClear); a system colour resolves
    // against `palette`.
    QPen ToQPen(const QPalette& palette) const;

    // setters (each emits Changed() when the value differs):
    void SetColor(TColor color);
    // At least 1; smaller values are refused with std::invalid_argument.
    void SetWidth(int width);
    void SetStyle(TPenStyle style);
    void SetVisible(bool visible);

signals:
    void Changed();

private:
    TColor m_color = clBlack;
    int m_width = 1;
    TPenStyle m_style = psSolid;
    bool m_visible = true;
};

} // namespace toolkit
