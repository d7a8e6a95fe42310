#pragma once
// The rectangle a zoom drag sweeps out: a one-pixel outline in the palette's highlight colour
// over a translucent fill of the same colour. It lives on the chart's overlay layer, so showing,
// moving and hiding it redraws that layer alone, never the series or the axes.

#include "toolkit/chart/interaction/overlaypart.h"

#include <qcustomplot.h>

#include <QRect>

namespace toolkit {

class ChartPlot;

class RubberBand : public OverlayPart {
    Q_OBJECT

public:
    // Hidden until SetRect(); placed on `chart`'s overlay layer.
    explicit RubberBand(ChartPlot& chart);

    // getters:
    // The rectangle shown, in chart pixels; empty while hidden.
    QRect Rect() const { return m_rect; }
    bool Shown() const { return !m_rect.isEmpty(); }
    bool Empty() const override { return !Shown(); }
    // The fill's opacity, 0 to 255.
    static constexpr int kFillAlpha = 64;

    // actions:
    // Shows the band over `rect` (clipped to the plot area) and redraws the overlay.
    void SetRect(const QRect& rect);
    // Hides the band and redraws the overlay if it was shown.
    void Clear();

protected:
    // reimplemented virtual methods:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override;
    void draw(QCPPainter* painter) override;

private:
    ChartPlot& m_chart;
    QRect m_rect;
};

} // namespace toolkit
