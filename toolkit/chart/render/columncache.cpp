#include "toolkit/chart/render/columncache.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace toolkit {

ColumnCache::Mapping ColumnCache::Mapping::Of(const QCPAxis& keyAxis, const QRect& area,
                                              const Grid& grid) {
    Mapping mapping;
    mapping.keyAxis = &keyAxis;
    mapping.range = keyAxis.range();
    mapping.reversed = keyAxis.rangeReversed();
    mapping.scale = keyAxis.scaleType();
    mapping.axisRect = keyAxis.axisRect() != nullptr ? keyAxis.axisRect()->rect() : QRect();
    mapping.area = area;
    mapping.grid = grid;
    return mapping;
}

void ColumnCache::NoColumn(int key) {
    throw std::out_of_range("no kept column " + std::to_string(key));
}

void ColumnCache::Reset(const Mapping& mapping, int lowKey, int highKey) {
    m_mapping = mapping;
    m_lowKey = lowKey;
    // Computed in 64 bits: the keys may lie anywhere in int's range, and a plot area with no
    // room gives a high key below the low one.
    const long long count = static_cast<long long>(highKey) - lowKey + 1;
    m_columns.assign(count > 0 ? static_cast<std::size_t>(count) : 0, Column{});
    m_valid = true;
}

void ColumnCache::Drop() {
    m_valid = false;
    m_columns.clear();
}

void ColumnCache::Set(int key, const Column& column) {
    Slot(key) = column;
}

bool ColumnCache::Add(int key, double x, double y, TColor colour) {
    Column& c = Slot(key);
    const bool finite = std::isfinite(y);
    if (c.count++ == 0) {
        c.plain = finite;
        c.colour = colour;
        c.firstX = c.lastX = x;
        c.firstY = c.lastY = c.minY = c.maxY = y;
        return true;
    }
    if (!c.plain) {
        return true; // drawn point by point from the store
    }
    if (!finite || colour != c.colour) {
        c.plain = false;
        return true;
    }
    // A second point adds the segment to the last point, which paints even when it has no length
    // (a lone point draws nothing of its own).
    bool changed = c.count == 2;
    // A point of equal x goes after its equals: it can become the last point, never the first.
    if (x < c.firstX) {
        c.firstX = x;
        c.firstY = y;
        changed = true;
    }
    if (x >= c.lastX) {
        changed = changed || x != c.lastX || y != c.lastY;
        c.lastX = x;
        c.lastY = y;
    }
    if (y < c.minY || y > c.maxY) {
        c.minY = std::min(c.minY, y);
        c.maxY = std::max(c.maxY, y);
        changed = true;
    }
    return changed;
}

} // namespace toolkit
