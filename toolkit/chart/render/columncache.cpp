#include "toolkit/chart/render/columncache.h"

#include <algorithm>
#include <cmath>

namespace toolkit {

ColumnCache::Mapping ColumnCache::Mapping::Of(const QCPAxis& keyAxis, const QRect& area) {
    Mapping mapping;
    mapping.keyAxis = &keyAxis;
    mapping.range = keyAxis.range();
    mapping.reversed = keyAxis.rangeReversed();
    mapping.scale = keyAxis.scaleType();
    mapping.axisRect = keyAxis.axisRect() != nullptr ? keyAxis.axisRect()->rect() : QRect();
    mapping.area = area;
    return mapping;
}

const ColumnCache::Column& ColumnCache::At(int key) const {
    Q_ASSERT(Covers(key));
    return m_columns[static_cast<std::size_t>(key - m_lowKey)];
}

void ColumnCache::Reset(const Mapping& mapping, int lowKey, int highKey) {
    Q_ASSERT(lowKey <= highKey);
    m_mapping = mapping;
    m_lowKey = lowKey;
    m_columns.assign(static_cast<std::size_t>(highKey - lowKey) + 1, Column{});
    m_valid = true;
}

void ColumnCache::Drop() {
    m_valid = false;
    m_columns.clear();
}

void ColumnCache::Set(int key, const Column& column) {
    Q_ASSERT(Covers(key));
    m_columns[static_cast<std::size_t>(key - m_lowKey)] = column;
}

void ColumnCache::Add(int key, double x, double y, TColor colour) {
    Q_ASSERT(Covers(key));
    Column& c = m_columns[static_cast<std::size_t>(key - m_lowKey)];
    const bool finite = std::isfinite(y);
    if (c.count++ == 0) {
        c.plain = finite;
        c.colour = colour;
        c.firstX = c.lastX = x;
        c.firstY = c.lastY = c.minY = c.maxY = y;
        return;
    }
    if (!c.plain) {
        return;
    }
    if (!finite || colour != c.colour) {
        c.plain = false;
        return;
    }
    // A point of equal x goes after its equals: it can become the last point, never the first.
    if (x < c.firstX) {
        c.firstX = x;
        c.firstY = y;
    }
    if (x >= c.lastX) {
        c.lastX = x;
        c.lastY = y;
    }
    c.minY = std::min(c.minY, y);
    c.maxY = std::max(c.maxY, y);
}

} // namespace toolkit
