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
#include <memory>

namespace toolkit {

// Blocks of pixel memory, each cut into images of one size until it is used up; a block goes when
// the last image cut from it goes, and its memory is kept for the next block it can hold (one
// block's memory is kept in the process).
class PixelArena {
public:
    // The images a block is made for: one per buffer of a chart.
    static constexpr int kImagesPerBlock = 3;

    // A blank (uninitialised) image of `size` pixels in ARGB32_Premultiplied, cut from the current
    // block when it has room for one of that many bytes, else from a new block. A null image when
    // the memory cannot be had.
    QImage Take(const QSize& size);

private:
    struct Block;
    std::shared_ptr<Block> m_block;
};

// A paint buffer of QCustomPlot whose image comes from a PixelArena, allocated when first
// cleared or painted rather than when made.
class ArenaPaintBuffer : public QCPAbstractPaintBuffer {
public:
    ArenaPaintBuffer(const QSize& size, double devicePixelRatio, std::shared_ptr<PixelArena> arena);

    // Whether draw() composes the image: a buffer whose layers hold nothing to show is left out
    // of the repaint rather than blended in as a screenful of transparent pixels.
    void SetShown(bool shown) { m_shown = shown; }

    // reimplemented virtual methods:
    QCPPainter* startPainting() override;
    void draw(QCPPainter* painter) const override;
    void clear(const QColor& colour) override;

protected:
    void reallocateBuffer() override;

private:
    // The image, taken from the arena if it has none of the current size.
    QImage& Image();

    std::shared_ptr<PixelArena> m_arena;
    QImage m_image;
    bool m_shown = true;
};

} // namespace toolkit
