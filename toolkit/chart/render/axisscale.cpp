/*
 * On a linear axis, reads the range and rect once, so later changes to the axis are not seen.
 */
#include "toolkit/chart/render/axisscale.h"

namespace toolkit {

AxisScale::AxisScale(const QCPAxis& axis)
    : m_axis(&axis) {
    const QCPAxisRect* rect = axis.axisRect();
    m_linear = axis.scaleType() == QCPAxis::stLinear && rect != nullptr;
    // The other fields keep their defaults, since CoordToPixel() then asks m_axis, which must
    // still exist.
    if (!m_linear) {
        return;
    }
    m_horizontal = axis.orientation() == Qt::Horizontal;
    m_reversed = axis.rangeReversed();
    m_lower = axis.range().lower;
    m_upper = axis.range().upper;
    m_size = axis.range().size();
    m_length = m_horizontal ? rect->width() : rect->height();
    m_origin = m_horizontal ? rect->left() : rect->bottom();
}

} // namespace toolkit
