/*
 * Swaps an axis's grid for one that draws plain dotted lines through RasterLines. Install() puts
 * it in the axis with the old grid's settings. At each painting draw() tests the pens, then the
 * painter, and leaves the whole grid to QCPGrid::draw() if either does not suit.
 */
#include "toolkit/chart/render/dottedgrid.h"

#include "toolkit/chart/render/rasterlines.h"

namespace toolkit {
namespace {

// Reaches the axis' grid, which QCPAxis keeps to itself.
struct AxisAccess : QCPAxis {
    using QCPAxis::mGrid;
};

} // namespace

DottedGrid::DottedGrid(QCPAxis* parentAxis)
    : QCPGrid(parentAxis) {}

void DottedGrid::Install(QCPAxis& axis) {
    // Naming the protected member through AxisAccess still gives a pointer to a member of QCPAxis,
    // so it applies to any axis without a cast. The slot is a reference: assigning it changes the
    // axis's own pointer.
    QCPGrid*& slot = axis.*(&AxisAccess::mGrid);
    // Installing twice keeps the grid already there.
    if (dynamic_cast<DottedGrid*>(slot) != nullptr) {
        return;
    }
    auto* grid = new DottedGrid(&axis);
    if (slot != nullptr) {
        grid->setVisible(slot->visible());
        grid->setLayer(slot->layer());
        grid->setPen(slot->pen());
        grid->setSubGridPen(slot->subGridPen());
        grid->setZeroLinePen(slot->zeroLinePen());
        grid->setSubGridVisible(slot->subGridVisible());
        grid->setAntialiased(slot->antialiased());
        grid->setAntialiasedSubGrid(slot->antialiasedSubGrid());
        grid->setAntialiasedZeroLine(slot->antialiasedZeroLine());
        // Only after the last setting is copied, as they are read from the old grid.
        delete slot;
    }
    slot = grid;
}

void DottedGrid::draw(QCPPainter* painter) {
    const QPen& pen = mPen;
    const bool plain = mParentAxis != nullptr && !mSubGridVisible &&
                       mZeroLinePen.style() == Qt::NoPen && pen.style() == Qt::DotLine &&
                       pen.widthF() == 1.0 && pen.capStyle() == Qt::SquareCap &&
                       pen.dashOffset() == 0.0 && pen.brush().style() == Qt::SolidPattern &&
                       RasterLines::Opaque(pen.color());
    if (!plain) {
        QCPGrid::draw(painter);
        return;
    }
    applyDefaultAntialiasingHint(painter);
    std::optional<RasterLines> target;
    // Vectorized output leaves the target empty, so the stock grid draws it.
    if (!painter->modes().testFlag(QCPPainter::pmVectorized)) {
        target = RasterLines::For(*painter);
    }
    if (!target) {
        QCPGrid::draw(painter);
        return;
    }
    // As the stock grid lays its lines: across the axis rect at each tick, rounded to whole
    // pixels as QCPPainter rounds a line it draws without antialiasing.
    const QCPAxisRect* rect = mParentAxis->axisRect();
    const bool vertical = mParentAxis->orientation() == Qt::Horizontal;
    painter->setPen(pen);
    for (const double tick : mParentAxis->tickVector()) {
        const double t = mParentAxis->coordToPixel(tick);
        const QLine line = (vertical ? QLineF(t, rect->bottom(), t, rect->top())
                                     : QLineF(rect->left(), t, rect->right(), t))
                               .toLine();
        // A line that DrawDotted() declines is drawn by the painter, with the pen set before the
        // loop.
        if (!target->DrawDotted(line, pen.color())) {
            painter->drawLine(line);
        }
    }
}

} // namespace toolkit
