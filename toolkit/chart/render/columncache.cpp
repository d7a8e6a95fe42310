#include "toolkit/chart/render/columncache.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace toolkit {

ColumnCache::Mapping ColumnCache::Mapping::Of(const QCPAxis& keyAxis, const QRect& area,
                                              const Grid& grid) {
    const QRect axisRect = keyAxis.axisRect() != nullptr ? keyAxis.axisRect()->rect() : QRect();
    return Mapping{
        &keyAxis, keyAxis.range(), keyAxis.rangeReversed(), keyAxis.scaleType(), axisRect, area,
        grid};
}

void ColumnCache::NoColumn(int key) {
    throw std::out_of_range("no kept column " + std::to_string(key));
}

void ColumnCache::Reset(const Mapping& mapping, int lowKey, int highKey) {
    m_mapping = mapping;
    m_lowKey = lowKey;
    const long long count = static_cast<long long>(highKey) - lowKey + 1;
    m_columns.assign(count > 0 ? static_cast<std::size_t>(count) : 0, Column{});
    m_valid = true;
}

void ColumnCache::Drop() {
    m_valid = false;
    m_columns.clear();
}

bool ColumnCache::Add(int key, double x, double y, TColor colour) {
    Column& c = At(key);
    const bool finite = std::isfinite(y);
    if (c.count++ == 0) {
        c = Column{1, finite, colour, {x, y}, {x, y}, {x, y}, {x, y}};
        return true;
    }
    if (!c.plain || !finite || colour != c.colour) {
        c.plain = false; // drawn point by point from the store
        return true;
    }
    // A second point adds the segment to the last point, which paints even when it has no length
    // (a lone point draws nothing of its own).
    bool changed = c.count == 2;
    // A point of equal x goes after its equals: it can become the last point, never the first.
    if (x < c.first.x) {
        c.first = {x, y};
        changed = true;
    }
    if (x >= c.last.x) {
        changed = changed || x != c.last.x || y != c.last.y;
        c.last = {x, y};
    }
    if (y < c.low.y) {
        c.low = {x, y};
        changed = true;
    }
    if (y > c.high.y) {
        c.high = {x, y};
        changed = true;
    }
    return changed;
}

bool ColumnCache::Note(const QCPAxis& keyAxis, const QRect& area, double x, double y,
                       TColor colour) {
    if (!m_valid || !Current(Mapping::Of(keyAxis, area, m_mapping.grid))) {
        Drop(); // the axes moved since the last drawing: the columns are taken afresh
        return true;
    }
    const double key = Key(keyAxis, m_mapping.grid, x);
    // A point beside the kept columns may become the neighbour a segment leaves the area to.
    const double highKey = static_cast<double>(m_lowKey) + static_cast<double>(m_columns.size());
    return !(key >= m_lowKey && key < highKey) || Add(static_cast<int>(key), x, y, colour);
}

} // namespace toolkit
