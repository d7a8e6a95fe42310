#pragma once
// Draws aliased, solid, one-pixel lines straight into the pixels of the image a painter paints on,
// with exactly the pixels QPainter::drawLines() gives there, at a fraction of its cost: no pen
// set-up, no span buffers, no blending of what an opaque pen covers anyway.
//
// The pixels follow the rules of Qt's raster engine for such a pen (its cosmetic line stroker):
// - a line whose ends coincide is its one pixel, at the rounded end;
// - otherwise the ends are first clipped, in floating point, to the device rectangle one pixel
//   wider on the top and left and two on the right and bottom, then taken to 26.6 fixed point by
//   truncation;
// - a line steps along its major axis (y when it is steeper than 45 degrees, else x), both ends
//   extended by half a pixel (the square cap), covering the whole pixels from the rounded start to
//   the rounded end, with the minor coordinate kept in 16.16 fixed point;
// - only pixels inside the clip rectangle (and the image) are written, each with the pen's colour.
//
// Only for the cases where these rules and plain stores give Qt's pixels: see For().

#include <QColor>
#include <QLine>
#include <QRect>

#include <cstdint>
#include <optional>

class QImage;
class QPainter;

namespace toolkit {

class RasterLines {
public:
    // The largest width and height of an image drawn into: far enough inside 32 bits that the
    // fixed-point steps of Qt's stroker cannot overflow, so that ours (in 64 bits) agree with them.
    static constexpr int kMaxSide = 8192;

    // A target for drawing into what `painter` paints on, as the painter now stands; none unless
    // - its engine is Qt's raster engine, on a QImage in format ARGB32_Premultiplied or RGB32, at
    //   most kMaxSide pixels each way;
    // - it composes source over, without antialiasing, at full opacity;
    // - its transformation to device pixels is at most a translation;
    // - it clips to nothing, or to one rectangle whose edges lie on whole device pixels.
    static std::optional<RasterLines> For(QPainter& painter);

    // Whether lines of `colour` in a solid pen one device pixel wide with square caps can be drawn
    // here: when the colour is opaque.
    static bool Opaque(const QColor& colour);

    // Draws `lines` (in the painter's logical coordinates) as one
    // painter.drawLines(lines, count) with QPen(colour, 1, Qt::SolidLine, Qt::SquareCap) would.
    // Precondition: Opaque(colour), else std::invalid_argument (a translucent colour blends).
    void Draw(const QLine* lines, int count, const QColor& colour);
    // The same one line at a time, for a caller that makes its lines as it goes: SetColour()
    // once (with Draw()'s precondition), then Draw(line) for each line in turn draws them as
    // Draw(lines, count, colour) would.
    void SetColour(const QColor& colour);
    void Draw(const QLine& line) { DrawLine(line); }

    // Draws `line` (in the painter's logical coordinates) as painter.drawLine(line) with
    // QPen(colour, 1, Qt::DotLine, Qt::SquareCap) would, when it is horizontal or vertical and lies
    // wholly inside the image on whole device pixels: the pixels of the line a multiple of three
    // from its first end (that end, the pixel three on, and so on as far as the other end), those
    // inside the clip. Draws nothing and returns false for any other line
    // (and false, with std::invalid_argument, for a colour that is not Opaque()).
    bool DrawDotted(const QLine& line, const QColor& colour);

    // The device pixels written to: the image's rectangle, clipped.
    const QRect& Clip() const { return m_clip; }

private:
    RasterLines() = default;

    void DrawLine(const QLine& line);
    // A line that steps along its major axis (y when kSteep, else x), its ends given in 26.6
    // fixed point as major and minor coordinates.
    template <bool kSteep> void DrawAlong(int major1, int minor1, int major2, int minor2);
    // Clips the segment to the stroker's floating-point bounds; false when nothing of it is left.
    bool ClipToBounds(double& x1, double& y1, double& x2, double& y2) const;
    void Plot(std::int64_t x, std::int64_t y) {
        if (x >= m_clip.left() && x <= m_clip.right() && y >= m_clip.top() &&
            y <= m_clip.bottom()) {
            m_pixels[x + m_stride * y] = m_colour;
        }
    }

    std::uint32_t* m_pixels = nullptr;
    std::int64_t m_stride = 0; // pixels per line
    QRect m_clip;
    QRect m_device;  // the image's rectangle
    double m_dx = 0; // the translation from logical coordinates to device pixels
    double m_dy = 0;
    double m_minX = 0; // the floating-point clip bounds
    double m_maxX = 0;
    double m_minY = 0;
    double m_maxY = 0;
    std::uint32_t m_colour = 0;
};

} // namespace toolkit
