#pragma once
// Text that a chart draws again in every full replot, unchanged (the title's lines, the legend's
// names), drawn once and then copied.
//
// Laying text out and drawing its glyphs costs tens of thousands of instructions a line, and a
// full replot draws every line anew although only the axes changed. A TextPicture draws its text
// with the painter it is given, as QPainter::drawText(rect, flags, text) would, and keeps the
// pixels of the drawing's area (the text's box, with some room) from before and after, if the
// drawing changed no pixel outside it. When it is next asked for the same text, in the same font,
// pen and place, on pixels the same as before, it copies the kept pixels back: the very pixels the
// drawing made. Anything else (another picture, a painter that is not drawing
// on an image the way the chart's buffers are, a transform that is more than a shift) is drawn
// as usual.

#include <QFont>
#include <QImage>
#include <QPen>
#include <QRect>
#include <QString>
#include <QTransform>

class QPainter;

namespace toolkit {

class TextPicture {
public:
    // Draws `text` in `rect` with `flags` in the painter's font and pen, and gives the bounding
    // rectangle of what was drawn in `boundingRect` when given, as QPainter::drawText() does.
    void Draw(QPainter& painter, const QRect& rect, int flags, const QString& text,
              QRect* boundingRect = nullptr);

private:
    // What decides the drawing's pixels besides the pixels under it.
    struct Key {
        QString text;
        QFont font;
        QPen pen;
        QRect rect;
        int flags = 0;
        QTransform transform; // the painter's, to device pixels
        QRect clip;           // the painter's clip, in device pixels; null without one
        int hints = 0;
        bool operator==(const Key& other) const;
    };

    static bool Eligible(const QPainter& painter);
    // The pixels of `area` of `image`.
    static QImage Region(const QImage& image, const QRect& area);
    static bool SameRegion(const QImage& image, const QRect& area, const QImage& region);
    static void PutRegion(QImage& image, const QRect& area, const QImage& region);
    // Whether `before` and `after`, of one size, differ only in `inner`.
    static bool OnlyInside(const QImage& before, const QImage& after, const QRect& inner);

    bool m_valid = false;
    Key m_key;
    QRect m_area; // in device pixels: where the drawing may have changed pixels
    QRect m_boundingRect;
    QImage m_before;
    QImage m_after;
};

} // namespace toolkit
