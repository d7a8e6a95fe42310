#pragma once
// A part of the chart drawn on its overlay layer that often has nothing to draw: the readout
// without a reading, the rubber band between drags, the tangent without a curve point. While
// every part on a layer is empty the chart leaves that layer's buffer out of its repaints.

#include <qcustomplot.h>

namespace toolkit {

class OverlayPart : public QCPLayerable {
public:
    using QCPLayerable::QCPLayerable;

    // getters:
    // Whether draw() would draw nothing now.
    virtual bool Empty() const = 0;
};

} // namespace toolkit
