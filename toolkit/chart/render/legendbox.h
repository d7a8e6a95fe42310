#pragma once
// The chart's legend, drawn as a white box in a one-pixel black frame with a solid black drop
// shadow below and to the right. Its measures and its shadow are the chart's one box style: the
// trace readout draws its box with them too.

#include <qcustomplot.h>

#include <QMargins>
#include <QRect>

class QPainter;

namespace toolkit {

class LegendBox : public QCPLegend {
    Q_OBJECT

public:
    // How far, in pixels, the shadow reaches past the frame's right and bottom.
    static constexpr int kShadowSize = 3;
    // Between rows of text, in pixels.
    static constexpr int kRowSpacing = 1;
    // From the box's edges to its rows, in pixels (the legend's frame lies on those edges).
    static constexpr QMargins kMargins{5, 3, 6, 3};
    static constexpr Qt::GlobalColor kFill = Qt::white;
    static constexpr Qt::GlobalColor kFrame = Qt::black;

    // A legend in the box style, its rows not selectable.
    LegendBox();

    // Fills the shadow of a box whose frame covers the pixels of `frame`.
    static void DrawShadow(QPainter& painter, const QRect& frame);

protected:
    // reimplemented virtual methods:
    void draw(QCPPainter* painter) override;
};

} // namespace toolkit
