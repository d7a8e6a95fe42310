/*
 * Counts pixels by predicate or by comparing two images, and makes noise images to draw on.
 */
#include "support/pixels.h"

#include <algorithm>
#include <cstdint>

namespace testing_pixels {

int Count(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& match) {
    int n = 0;
    // QRect's right and bottom are inclusive: x = 8, width 5 on a 10-wide image gives columns 8
    // and 9. Without overlap the rectangle is empty and the count stays 0.
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            n += match(image.pixel(x, y)) ? 1 : 0;
        }
    }
    return n;
}

int CountColour(const QImage& image, const QRect& area, QRgb colour) {
    return Count(image, area, [colour](QRgb p) { return p == colour; });
}

int DifferingPixels(const QImage& a, const QImage& b, QPoint* first) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            // `count` rises only on a difference, so `first` is written once, and left untouched
            // when no pixel differs. The loops follow `a`, so `b` must be at least as large.
            if (a.pixel(x, y) != b.pixel(x, y) && count++ == 0) {
                *first = QPoint(x, y);
            }
        }
    }
    return count;
}

int DifferentPixels(const QImage& a, const QImage& b) {
    const QImage first = a.convertToFormat(QImage::Format_RGB32);
    const QImage second = b.convertToFormat(QImage::Format_RGB32);
    if (first.size() != second.size()) {
        // 10 x 10 against 4 x 5 gives 100, the larger area.
        return std::max(first.width() * first.height(), second.width() * second.height());
    }
    int n = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            n += first.pixel(x, y) != second.pixel(x, y) ? 1 : 0;
        }
    }
    return n;
}

QImage RandomOpaque(const QSize& size, QImage::Format format, std::mt19937& random) {
    QImage image(size, format);
    std::uniform_int_distribution<std::uint32_t> rgb(0, 0xFFFFFF);
    for (int y = 0; y < size.height(); ++y) {
        // Whole 32-bit words are written, so `format` must have 32 bits per pixel.
        auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            line[x] = 0xFF000000u | rgb(random);
        }
    }
    return image;
}

} // namespace testing_pixels
