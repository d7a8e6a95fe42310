#include "toolkit/chart/render/textpicture.h"

#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>

#include <cmath>
#include <cstring>
#include <new>

namespace toolkit {
namespace {

// The image `painter` paints into, if it paints into one through the raster engine and nobody
// shares the image's pixels (writing to a shared image would part it from what the painter
// paints).
QImage* TargetImage(const QPainter& painter) {
    QPaintDevice* device = painter.device();
    const QPaintEngine* engine = painter.paintEngine();
    if (device == nullptr || device->devType() != QInternal::Image || engine == nullptr ||
        engine->type() != QPaintEngine::Raster) {
        return nullptr;
    }
    auto* image = static_cast<QImage*>(device);
    if (image->isNull() || !image->isDetached() ||
        (image->format() != QImage::Format_ARGB32_Premultiplied &&
         image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32)) {
        return nullptr;
    }
    return image;
}

} // namespace

bool TextPicture::Key::operator==(const Key& other) const {
    return text == other.text && font == other.font && pen == other.pen && rect == other.rect &&
           flags == other.flags && transform == other.transform && clip == other.clip &&
           hints == other.hints;
}

bool TextPicture::Eligible(const QPainter& painter) {
    return painter.isActive() && TargetImage(painter) != nullptr &&
           painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
           painter.opacity() == 1.0 && painter.deviceTransform().type() <= QTransform::TxScale;
}

QImage TextPicture::Region(const QImage& image, const QRect& area) {
    QImage region = image.copy(area);
    if (region.isNull() && !area.isEmpty()) {
        throw std::bad_alloc(); // Qt's way of saying that memory ran out
    }
    return region;
}

bool TextPicture::SameRegion(const QImage& image, const QRect& area, const QImage& region) {
    if (region.size() != area.size() || region.format() != image.format() ||
        !image.rect().contains(area)) {
        return false;
    }
    const auto bytes = static_cast<std::size_t>(area.width()) * 4;
    for (int y = 0; y < area.height(); ++y) {
        const uchar* line = image.constScanLine(area.top() + y) + std::size_t{4} * area.left();
        if (std::memcmp(line, region.constScanLine(y), bytes) != 0) {
            return false;
        }
    }
    return true;
}

void TextPicture::PutRegion(QImage& image, const QRect& area, const QImage& region) {
    const auto bytes = static_cast<std::size_t>(area.width()) * 4;
    // bits() rather than scanLine() for each row: the image is not shared (TargetImage() makes
    // sure), so neither detaches, and one call is enough.
    uchar* bits = image.bits();
    for (int y = 0; y < area.height(); ++y) {
        uchar* line = bits + static_cast<qsizetype>(area.top() + y) * image.bytesPerLine() +
                      std::size_t{4} * area.left();
        std::memcpy(line, region.constScanLine(y), bytes);
    }
}

bool TextPicture::OnlyInside(const QImage& before, const QImage& after, const QRect& inner) {
    const auto pixel = std::size_t{4};
    const auto row = static_cast<std::size_t>(before.width()) * pixel;
    for (int y = 0; y < before.height(); ++y) {
        const uchar* b = before.constScanLine(y);
        const uchar* a = after.constScanLine(y);
        if (y < inner.top() || y > inner.bottom()) {
            if (std::memcmp(b, a, row) != 0) {
                return false;
            }
            continue;
        }
        const auto left = static_cast<std::size_t>(inner.left()) * pixel;
        const auto right = static_cast<std::size_t>(inner.right() + 1) * pixel;
        if (std::memcmp(b, a, left) != 0 || std::memcmp(b + right, a + right, row - right) != 0) {
            return false;
        }
    }
    return true;
}

void TextPicture::Draw(QPainter& painter, const QRect& rect, int flags, const QString& text,
                       QRect* boundingRect) {
    if (!Eligible(painter)) {
        m_valid = false;
        painter.drawText(rect, flags, text, boundingRect);
        return;
    }
    QImage& image = *TargetImage(painter);
    const QTransform transform = painter.deviceTransform();
    Key key{text,
            painter.font(),
            painter.pen(),
            rect,
            flags,
            transform,
            painter.hasClipping() ? transform.mapRect(painter.clipBoundingRect()).toAlignedRect()
                                  : QRect(),
            static_cast<int>(painter.renderHints())};
    if (m_valid && key == m_key && SameRegion(image, m_area, m_before)) {
        PutRegion(image, m_area, m_after);
        if (boundingRect != nullptr) {
            *boundingRect = m_boundingRect;
        }
        return;
    }

    // The area the drawing is taken to change: the rectangle, with room for glyphs that reach
    // past their advances (italics, overhanging strokes). A band around it, a line high, is
    // watched: if the drawing changed a pixel there (text that does not fit the rectangle, say),
    // the area was too small and this text is drawn anew each time.
    const QRect device = transform.mapRect(QRectF(rect)).toAlignedRect();
    const int line = static_cast<int>(std::ceil(transform.m22() * painter.fontMetrics().height()));
    const int across = 2 + line / 2;
    QRect bounds = image.rect();
    if (!key.clip.isNull()) {
        bounds &= key.clip;
    }
    const QRect area = device.adjusted(-across, -2, across, 2) & bounds;
    const QRect watched = area.adjusted(-line, -line, line, line) & bounds;
    if (area.isEmpty()) {
        m_valid = false;
        painter.drawText(rect, flags, text, boundingRect);
        return;
    }
    const QImage before = Region(image, watched);
    painter.drawText(rect, flags, text, &m_boundingRect);
    const QImage after = Region(image, watched);
    const QRect inner = area.translated(-watched.topLeft());
    m_valid = OnlyInside(before, after, inner);
    if (m_valid) {
        m_before = Region(before, inner);
        m_after = Region(after, inner);
        m_area = area;
        m_key = std::move(key);
    }
    if (boundingRect != nullptr) {
        *boundingRect = m_boundingRect;
    }
}

} // namespace toolkit
