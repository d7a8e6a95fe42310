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

#include <QImage>
#include <QSize>

#include <cstddef>
#include <functional>
#include <memory>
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
// The buffer knows when all it holds is transparent (as it is when made, and after a clear to
// transparent): clearing it again then writes nothing, and an image of fresh memory, zero already,
// is not cleared at all. While its layers have nothing to show, painting them is not even begun
// on the image, and draw() leaves it out of the repaint rather than blending in a screenful of
// transparent pixels. So a buffer that stays empty (the overlay's, most of the time) never
// touches its memory, and the first drawing of the series writes only the pixels of their lines.
class ArenaPaintBuffer : public QCPAbstractPaintBuffer {
public:
    ArenaPaintBuffer(const QSize& size, double devicePixelRatio, std::shared_ptr<PixelArena> arena);

    // Tells whether the buffer's layers have anything to show now; without one, they always have.
    // A layer that has nothing to show must draw nothing: what it draws while the test says so
    // may be lost.
    void SetShows(std::function<bool()> shows) { m_shows = std::move(shows); }

    // reimplemented virtual methods:
    QCPPainter* startPainting() override;
    void draw(QCPPainter* painter) const override;
    void clear(const QColor& colour) override;

protected:
    void reallocateBuffer() override;

private:
    // The image, taken from the arena if it has none of the current size, transparent if the
    // buffer's content is.
    QImage& Image();
    bool Shows() const { return !m_shows || m_shows(); }

    std::shared_ptr<PixelArena> m_arena;
    std::function<bool()> m_shows;
    QImage m_image;
    QImage m_scratch;          // what painting a buffer with nothing to show goes to
    bool m_transparent = true; // all the buffer holds is transparent
};

} // namespace toolkit
