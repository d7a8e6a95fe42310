#include "toolkit/chart/render/rasterlines.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace toolkit {
namespace {

// 26.6 fixed point, truncated toward zero as the raster engine's stroker takes coordinates.
int ToFixed6(double coordinate) {
    return static_cast<int>(coordinate * 64.);
}

// The image `painter` paints into, if it paints into one. (A raster QPixmap holds an image too,
// but reaching it takes Qt's private platform classes.)
QImage* TargetImage(QPainter& painter) {
    QPaintDevice* device = painter.device();
    if (device == nullptr || device->devType() != QInternal::Image) {
        return nullptr;
    }
    return static_cast<QImage*>(device);
}

bool Whole(double v) {
    return std::isfinite(v) && v == std::floor(v) && std::abs(v) <= RasterLines::kMaxSide * 4.0;
}

} // namespace

bool RasterLines::Opaque(const QColor& colour) {
    return colour.isValid() && colour.rgba64().isOpaque();
}

std::optional<RasterLines> RasterLines::For(QPainter& painter) {
    const QPaintEngine* engine = painter.paintEngine();
    if (engine == nullptr || engine->type() != QPaintEngine::Raster || !painter.isActive()) {
        return std::nullopt;
    }
    QImage* image = TargetImage(painter);
    if (image == nullptr || image->isNull() ||
        (image->format() != QImage::Format_ARGB32_Premultiplied &&
         image->format() != QImage::Format_RGB32) ||
        image->width() > kMaxSide || image->height() > kMaxSide) {
        return std::nullopt;
    }
    if (painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
        painter.testRenderHint(QPainter::Antialiasing) || painter.opacity() != 1.0) {
        return std::nullopt;
    }
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxTranslate) {
        return std::nullopt;
    }
    RasterLines target;
    target.m_clip = image->rect();
    if (painter.hasClipping()) {
        // One rectangle on whole device pixels: the engine clips to exactly it.
        const QRegion region = painter.clipRegion();
        if (region.rectCount() > 1) {
            return std::nullopt;
        }
        const QRectF bounds = transform.mapRect(painter.clipBoundingRect());
        if (!Whole(bounds.left()) || !Whole(bounds.top()) || !Whole(bounds.right()) ||
            !Whole(bounds.bottom())) {
            return std::nullopt;
        }
        target.m_clip &= bounds.toAlignedRect();
    }
    // At most a translation: QTransform::map() adds it, as below.
    target.m_dx = transform.dx();
    target.m_dy = transform.dy();
    // The stroker's bounds for clipping in floating point, around the whole device.
    const QRect device = image->rect();
    target.m_device = device;
    target.m_minX = device.left() - 1;
    target.m_maxX = device.right() + 2;
    target.m_minY = device.top() - 1;
    target.m_maxY = device.bottom() + 2;
    target.m_stride = image->bytesPerLine() / static_cast<int>(sizeof(std::uint32_t));
    target.m_pixels = reinterpret_cast<std::uint32_t*>(image->bits());
    return target;
}

void RasterLines::Draw(const QLine* lines, int count, const QColor& colour) {
    SetColour(colour);
    if (m_clip.isEmpty()) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        DrawLine(lines[i]);
    }
}

void RasterLines::SetColour(const QColor& colour) {
    if (!Opaque(colour)) {
        throw std::invalid_argument("RasterLines: the colour is not opaque");
    }
    // An opaque colour covers what is below it: source over stores it as it is.
    m_colour = qPremultiply(colour.rgba64()).toArgb32();
}

bool RasterLines::DrawDotted(const QLine& line, const QColor& colour) {
    SetColour(colour);
    if ((line.x1() != line.x2() && line.y1() != line.y2()) || !Whole(m_dx) || !Whole(m_dy)) {
        return false;
    }
    const auto dx = static_cast<int>(m_dx);
    const auto dy = static_cast<int>(m_dy);
    const QPoint from = line.p1() + QPoint(dx, dy);
    const QPoint to = line.p2() + QPoint(dx, dy);
    // Where the stroker clips a line to the device first, its pattern starts at the clipped end.
    if (!m_device.contains(from) || !m_device.contains(to)) {
        return false;
    }
    const bool vertical = from.x() == to.x();
    const int start = vertical ? from.y() : from.x();
    const int end = vertical ? to.y() : to.x();
    const int step = end >= start ? 3 : -3;
    const int count = std::abs(end - start) / 3;
    for (int i = 0, at = start; i <= count; ++i, at += step) {
        if (vertical) {
            Plot(from.x(), at);
        } else {
            Plot(at, from.y());
        }
    }
    return true;
}

void RasterLines::DrawLine(const QLine& line) {
    double x1 = line.x1() + m_dx;
    double y1 = line.y1() + m_dy;
    if (line.p1() == line.p2()) {
        Plot(qRound(x1), qRound(y1));
        return;
    }
    double x2 = line.x2() + m_dx;
    double y2 = line.y2() + m_dy;
    const bool inside = x1 >= m_minX && x1 <= m_maxX && x2 >= m_minX && x2 <= m_maxX &&
                        y1 >= m_minY && y1 <= m_maxY && y2 >= m_minY && y2 <= m_maxY;
    if (!inside && !ClipToBounds(x1, y1, x2, y2)) { // which leaves ends inside as they are
        return;
    }
    const int fx1 = ToFixed6(x1);
    const int fy1 = ToFixed6(y1);
    const int fx2 = ToFixed6(x2);
    const int fy2 = ToFixed6(y2);
    if (std::abs(fx2 - fx1) < std::abs(fy2 - fy1)) {
        DrawAlong<true>(fy1, fx1, fy2, fx2);
    } else if (fx1 != fx2) {
        DrawAlong<false>(fx1, fy1, fx2, fy2);
    }
}

bool RasterLines::ClipToBounds(double& x1, double& y1, double& x2, double& y2) const {
    // Each end in turn, x before y, each moved along the line onto the bound it lies beyond; in
    // this order and with these very expressions, so that the clipped ends round as Qt's do.
    if (x1 < m_minX) {
        if (x2 <= m_minX) {
            return false;
        }
        y1 += (y2 - y1) / (x2 - x1) * (m_minX - x1);
        x1 = m_minX;
    } else if (x1 > m_maxX) {
        if (x2 >= m_maxX) {
            return false;
        }
        y1 += (y2 - y1) / (x2 - x1) * (m_maxX - x1);
        x1 = m_maxX;
    }
    if (x2 < m_minX) {
        y2 += (y2 - y1) / (x2 - x1) * (m_minX - x2);
        x2 = m_minX;
    } else if (x2 > m_maxX) {
        y2 += (y2 - y1) / (x2 - x1) * (m_maxX - x2);
        x2 = m_maxX;
    }
    if (y1 < m_minY) {
        if (y2 <= m_minY) {
            return false;
        }
        x1 += (x2 - x1) / (y2 - y1) * (m_minY - y1);
        y1 = m_minY;
    } else if (y1 > m_maxY) {
        if (y2 >= m_maxY) {
            return false;
        }
        x1 += (x2 - x1) / (y2 - y1) * (m_maxY - y1);
        y1 = m_maxY;
    }
    if (y2 < m_minY) {
        x2 += (x2 - x1) / (y2 - y1) * (m_minY - y2);
        y2 = m_minY;
    } else if (y2 > m_maxY) {
        x2 += (x2 - x1) / (y2 - y1) * (m_maxY - y2);
        y2 = m_maxY;
    }
    return true;
}

template <bool kSteep> void RasterLines::DrawAlong(int major1, int minor1, int major2, int minor2) {
    // Along the major axis in ascending order whichever way the line was given: rows from top to
    // bottom for a steep line, columns from left to right for a shallow one.
    if (major1 > major2) {
        std::swap(major1, major2);
        std::swap(minor1, minor2);
    }
    const std::int64_t step =
        std::int64_t{minor2 - minor1} * 65536 / (major2 - major1); // minor per step, 16.16
    std::int64_t minor = std::int64_t{minor1} * 1024;
    // Half a pixel more at each end.
    const std::int64_t first = std::int64_t{major1} - 32;
    const std::int64_t last = std::int64_t{major2} + 32;
    minor -= step >> 1;
    std::int64_t major = (first + 32) >> 6;
    const std::int64_t end = (last + 32) >> 6;
    if (major == end) {
        return;
    }
    const std::int64_t half = step > 0 ? 32 : 0;
    minor += (major * 64 + half - first) * step >> 6;
    do {
        if constexpr (kSteep) {
            Plot(minor >> 16, major);
        } else {
            Plot(major, minor >> 16);
        }
        minor += step;
    } while (++major < end);
}

} // namespace toolkit
