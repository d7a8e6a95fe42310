#pragma once
// The chart's legend, drawn as a white box in a one-pixel black frame with a solid black drop
// shadow below and to the right. Its measures and its shadow are the chart's one box style: the
// trace readout draws its box with them too.

#include "toolkit/chart/render/textpicture.h"

#include <qcustomplot.h>

#include <QMargins>
#include <QRect>

#include <functional>
#include <optional>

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

// A row of the legend that measures itself once for its text, font, icon and margins, and draws
// its text from a picture of the last drawing where it can. The layout asks every row for its size
// several times in each full replot, and a stock row lays its text out afresh each time it is
// asked, and again each time it is drawn.
class LegendRow : public QCPPlottableLegendItem {
    Q_OBJECT

public:
    // Draws the plottable's icon in a rectangle: what a stock row has the plottable do, which only
    // a stock row may ask of it. Without one the row draws as a stock row, text and all.
    using IconPainter = std::function<void(QCPPainter*, const QRectF&)>;

    LegendRow(QCPLegend* legend, QCPAbstractPlottable* plottable, IconPainter drawIcon = {});

    // reimplemented virtual methods:
    QSize minimumOuterSizeHint() const override;

protected:
    // reimplemented virtual methods:
    // Draws as a stock row does, its text from a picture of the last drawing where it can.
    void draw(QCPPainter* painter) override;

private:
    // The size of the row's text as a stock row measures it for drawing, on a device of the given
    // resolution.
    struct TextSize {
        QString text;
        QFont font;
        int iconHeight = 0;
        int dpiX = 0;
        int dpiY = 0;
        QSize size;
    };

    struct Measure {
        QString text;
        QFont font;
        QSize iconSize;
        int iconTextPadding = 0;
        QMargins margins;
        QSize size;
    };
    mutable std::optional<Measure> m_measure;
    IconPainter m_drawIcon;
    std::optional<TextSize> m_textSize;
    TextPicture m_text;
};

} // namespace toolkit
