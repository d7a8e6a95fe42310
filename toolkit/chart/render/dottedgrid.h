#pragma once
// An axis' grid that draws its dotted lines straight into the image the chart's buffers hold.
//
// A stock grid draws each line through QPainter with a dotted pen, which sets up Qt's dash stroker
// for every line: a full replot spends more on the grid's dozen lines than on a series of hundreds
// of segments. Where the lines are plain (one pixel wide, dotted, opaque, horizontal or vertical,
// inside the image) and the painter paints on an image without antialiasing, this grid writes the
// very pixels Qt's stroker would; anything else it draws as the stock grid does.

#include <qcustomplot.h>

namespace toolkit {

class DottedGrid : public QCPGrid {
    Q_OBJECT

public:
    explicit DottedGrid(QCPAxis* parentAxis);

    // Puts a DottedGrid in place of `axis`' grid, with the grid's settings.
    static void Install(QCPAxis& axis);

protected:
    // reimplemented virtual methods:
    void draw(QCPPainter* painter) override;
};

} // namespace toolkit
