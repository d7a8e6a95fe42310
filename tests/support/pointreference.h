#pragma once
// The point store's contract the obvious way, for tests to hold the store against: points kept in
// a vector in the order of their x, each new one after every point whose x is not above its own.

#include "toolkit/base/colour.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace testing_points {

struct Point {
    double x = 0;
    double y = 0;
    std::string label;
    TColor colour = 0;

    // Bit for bit, so that NaN y compare equal to themselves.
    friend bool operator==(const Point& a, const Point& b) {
        return std::bit_cast<std::uint64_t>(a.x) == std::bit_cast<std::uint64_t>(b.x) &&
               std::bit_cast<std::uint64_t>(a.y) == std::bit_cast<std::uint64_t>(b.y) &&
               a.label == b.label && a.colour == b.colour;
    }
    friend void PrintTo(const Point& p, std::ostream* os) {
        *os << "(" << p.x << ", " << p.y << ", \"" << p.label << "\", " << std::hex << p.colour
            << std::dec << ")";
    }
};

class Reference {
public:
    // Adds `p` after every point whose x is not above its own; returns its position.
    int Add(Point p) {
        const auto it = std::upper_bound(m_order.begin(), m_order.end(), p.x,
                                         [&](double x, int id) { return x < m_points[id].x; });
        const int pos = static_cast<int>(it - m_order.begin());
        m_order.insert(it, static_cast<int>(m_points.size()));
        m_points.push_back(std::move(p));
        return pos;
    }
    int Count() const { return static_cast<int>(m_order.size()); }
    const Point& At(int pos) const { return m_points[m_order[pos]]; }
    std::vector<Point> Contents() const {
        std::vector<Point> points;
        for (int id : m_order) {
            points.push_back(m_points[id]);
        }
        return points;
    }
    // The position of the first point whose x `before` does not accept.
    template <typename Before> int PartitionPoint(Before before) const {
        return static_cast<int>(
            std::partition_point(m_order.begin(), m_order.end(),
                                 [&](int id) { return before(m_points[id].x); }) -
            m_order.begin());
    }

private:
    std::vector<Point> m_points;
    std::vector<int> m_order;
};

} // namespace testing_points
