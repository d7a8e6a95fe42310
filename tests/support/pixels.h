#pragma once
// Pixel counts over rendered images, for tests that look at what was drawn.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>

#include <functional>
#include <random>

namespace testing_pixels {

// Pixels of `area` (clipped to the image) that `match` accepts.
int Count(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& match);

// Pixels of `area` of exactly this colour, alpha included.
int CountColour(const QImage& image, const QRect& area, QRgb colour);

// Pixels that differ between two images once both are opaque RGB; every pixel when their sizes
// differ.
int DifferentPixels(const QImage& a, const QImage& b);

// Pixels whose colours, alpha included, differ between two images of one size; the first of
// them, in rows from the top, goes to `first`.
int DifferingPixels(const QImage& a, const QImage& b, QPoint* first);

// An image of random opaque pixels, so that any pixel drawn wrongly, or left out, on it shows.
QImage RandomOpaque(const QSize& size, QImage::Format format, std::mt19937& random);

} // namespace testing_pixels
