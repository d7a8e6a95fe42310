#pragma once
// The chart's layer buffers: images in memory that the chart's buffers share.
//
// A chart keeps a full-size ARGB image for each group of layers (the layers below the series,
// the series, the overlay). Each is a megabyte at the usual size, and memory the process touches
// for the first time costs a page fault for every 4 KiB: a few hundred faults for each buffer,
// at the first frame and again at the first point, when the series get a buffer of their own.
// The buffers of one chart are therefore cut from one block, mapped whole and marked for
// transparent huge pages where the system offers them, so that they come in a few 2 MiB faults
// (and a buffer made later, as the series' first one, mostly lies in pages already touched).
// Without huge pages the block is ordinary memory, faulted in as it is used.

#include <qcustomplot.h>

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace toolkit {

// Blocks of pixel memory, each cut into images of one size until it is used up; a block goes when
// the last image cut from it goes, and its memory is kept for the next block it can hold (one
// block's memory is kept in the process).
class PixelArena {
public:
    // The images a block is made for: one per buffer of a chart.
    static constexpr int kImagesPerBlock = 3;

    // A blank image of `size` pixels in ARGB32_Premultiplied, cut from the current block when it
    // has room for one of that many bytes, else from a new block. A null image when the memory
    // cannot be had. Its pixels are uninitialised, unless `zeroed` is given and set: memory never
    // handed out before is as the system maps it, all zero (transparent).
    QImage Take(const QSize& size, bool* zeroed = nullptr);

private:
    struct Block;
    std::shared_ptr<Block> m_block;
};

// A paint buffer of QCustomPlot whose image comes from a PixelArena, taken when first painted
// rather than when made.
//
// The buffer keeps the part of its image that may hold anything but transparent pixels: the area
// its layers could draw in, gathered over every painting since the last clear (nothing, when the
// buffer is made). Clearing to transparent writes only that part, and an image of fresh memory,
// zero already, is not cleared at all; draw() composes only that part. While its layers have
// nothing to show, painting them is not even begun on the image, and draw() leaves the buffer out
// of the repaint. So a buffer that stays empty (the overlay's, most of the time) never touches its
// memory, and the series' buffer, whose layer draws only in the plot area, is cleared and
// composed there alone.
class ArenaPaintBuffer : public QCPAbstractPaintBuffer {
public:
    // Where the buffer's layers can draw now, in the buffer's logical coordinates: nothing when
    // they have nothing to show.
    using ContentArea = std::function<std::optional<QRect>()>;

    // The opaque colour shown under the buffer, if there is one: nothing otherwise.
    using Backdrop = std::function<std::optional<QColor>()>;

    ArenaPaintBuffer(const QSize& size, double devicePixelRatio, std::shared_ptr<PixelArena> arena);

    // Without an area the layers may draw anywhere, always. Layers must draw nothing outside the
    // area they are given, and nothing at all while they have nothing to show: what they draw
    // there may be lost.
    void SetContentArea(ContentArea area) { m_contentArea = std::move(area); }
    // For the lowest buffer of a widget that fills itself with an opaque colour before it composes
    // its buffers: the buffer is cleared to that colour instead of to transparent, so it holds
    // the whole picture up to its layers, opaque, and the widget's fill under it becomes needless
    // (see CoversBackdrop()). The same pixels, for one megabyte written fewer at each repaint,
    // and a blend of opaque pixels only.
    void SetBackdrop(Backdrop backdrop) { m_backdrop = std::move(backdrop); }

    // getters:
    // Whether the buffer holds its backdrop under its layers, so that draw() covers all it spans.
    bool CoversBackdrop() const { return m_opaque && !m_image.isNull(); }

    // reimplemented virtual methods:
    QCPPainter* startPainting() override;
    void draw(QCPPainter* painter) const override;
    void clear(const QColor& colour) override;

protected:
    void reallocateBuffer() override;

private:
    // The image, taken from the arena if it has none of the current size (transparent then).
    QImage& Image();
    std::optional<QRect> Content() const;
    // `area` in device pixels of the image.
    QRect DevicePixels(const QRect& area) const;

    std::shared_ptr<PixelArena> m_arena;
    ContentArea m_contentArea;
    Backdrop m_backdrop;
    QImage m_image;
    QImage m_scratch;      // what painting a buffer with nothing to show goes to
    QRect m_dirty;         // in device pixels: outside it, every pixel of the image is transparent
    bool m_opaque = false; // cleared to the backdrop: every pixel is opaque
};

} // namespace toolkit
