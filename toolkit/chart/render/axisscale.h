#pragma once
// An axis's mapping of coordinates to pixels, taken once from the axis for a whole drawing: on a
// linear axis the very expression QCPAxis::coordToPixel() evaluates, with the range and the axis
// rect read once rather than at each call, so that each value gives the same double; any other
// scale asks the axis.

#include <qcustomplot.h>

namespace toolkit {

class AxisScale {
public:
    explicit AxisScale(const QCPAxis& axis);

    double CoordToPixel(double value) const {
        if (!m_linear) {
            return m_axis->coordToPixel(value);
        }
        // As QCPAxis: horizontal from the rect's left, vertical up from its bottom; a reversed
        // axis measures from the upper end of its range.
        const double along = m_reversed ? m_upper - value : value - m_lower;
        return m_horizontal ? along / m_size * m_length + m_origin
                            : m_origin - along / m_size * m_length;
    }

private:
    const QCPAxis* m_axis;
    bool m_linear = false;
    bool m_horizontal = false;
    bool m_reversed = false;
    double m_lower = 0;
    double m_upper = 0;
    double m_size = 0;   // upper - lower, as QCPRange::size()
    double m_length = 0; // the axis rect's width or height, in pixels
    double m_origin = 0; // its left or bottom
};

} // namespace toolkit
