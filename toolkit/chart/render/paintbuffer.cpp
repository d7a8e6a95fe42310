#include "toolkit/chart/render/paintbuffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <utility>

namespace toolkit {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kImageAlignment = 64; // a cache line: scan lines start on one

constexpr std::size_t RoundUp(std::size_t n, std::size_t to) {
    return (n + to - 1) / to * to;
}

// Memory mapped whole, aligned to a huge page and marked for huge pages.
class Mapping {
public:
    explicit Mapping(std::size_t size)
        : m_size(size) {
        // Map a huge page more than needed and give back what lies before the first boundary and
        // after the block, so that the block starts on a boundary.
        const std::size_t mapped = size + kHugePage;
        void* start =
            mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (start == MAP_FAILED) {
            return;
        }
        const auto address = reinterpret_cast<std::uintptr_t>(start);
        const std::uintptr_t aligned = RoundUp(address, kHugePage);
        if (aligned > address) {
            munmap(start, aligned - address);
        }
        const std::size_t tail = mapped - (aligned - address) - size;
        if (tail > 0) {
            munmap(reinterpret_cast<void*>(aligned + size), tail);
        }
        m_base = reinterpret_cast<uchar*>(aligned);
        // Only a hint: where the system has no huge pages for us the block is ordinary memory.
        madvise(m_base, size, MADV_HUGEPAGE);
    }
    ~Mapping() {
        if (m_base != nullptr) {
            munmap(m_base, m_size);
        }
    }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;

    uchar* Base() const { return m_base; }
    std::size_t Size() const { return m_size; }

    // Hands out `bytes` at `offset`; returns whether they were never handed out before, and so
    // are still the zero pages the system maps.
    bool HandOut(std::size_t offset, std::size_t bytes) {
        const bool fresh = offset >= m_handedOut;
        m_handedOut = std::max(m_handedOut, offset + bytes);
        return fresh;
    }

private:
    std::size_t m_size;
    uchar* m_base = nullptr;
    std::size_t m_handedOut = 0; // the bytes from the base that images have been cut from
};

// The mapping of the block that went last, kept for the next block that fits in it: a chart that
// is resized, or made anew, cuts its buffers from memory already touched rather than faulting in
// fresh pages. At most one is kept.
class SpareMapping {
public:
    static std::unique_ptr<Mapping> Take(std::size_t size) {
        const std::lock_guard<std::mutex> lock(Mutex());
        std::unique_ptr<Mapping>& spare = Spare();
        if (spare && spare->Size() >= size) {
            return std::move(spare);
        }
        return nullptr;
    }
    static void Give(std::unique_ptr<Mapping> mapping) {
        if (!mapping || mapping->Base() == nullptr) {
            return;
        }
        const std::lock_guard<std::mutex> lock(Mutex());
        Spare() = std::move(mapping);
    }

private:
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::unique_ptr<Mapping>& Spare() {
        static std::unique_ptr<Mapping> spare;
        return spare;
    }
};

} // namespace

// A mapping cut into images of one size from the front.
struct PixelArena::Block {
    Block(std::size_t imageBytes, std::size_t size)
        : imageBytes(imageBytes) {
        mapping = SpareMapping::Take(size);
        if (!mapping) {
            mapping = std::make_unique<Mapping>(size);
        }
    }
    ~Block() { SpareMapping::Give(std::move(mapping)); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    bool Fits() const { return mapping->Base() != nullptr && used + imageBytes <= mapping->Size(); }

    const std::size_t imageBytes;
    std::unique_ptr<Mapping> mapping;
    std::size_t used = 0;
};

QImage PixelArena::Take(const QSize& size, bool* zeroed) {
    constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;
    if (zeroed != nullptr) {
        *zeroed = false;
    }
    if (size.isEmpty()) {
        return QImage(size, kFormat);
    }
    const auto width = static_cast<std::size_t>(size.width());
    const auto height = static_cast<std::size_t>(size.height());
    const std::size_t bytesPerLine = width * 4;
    constexpr std::size_t kLargest = std::numeric_limits<std::size_t>::max() / 8 / kImagesPerBlock;
    if (height > kLargest / bytesPerLine) {
        return QImage(size, kFormat); // more than any block could hold: QImage refuses it too
    }
    const std::size_t bytes = RoundUp(bytesPerLine * height, kImageAlignment);
    if (!m_block || m_block->imageBytes != bytes || !m_block->Fits()) {
        m_block = std::make_shared<Block>(bytes, RoundUp(bytes * kImagesPerBlock, kHugePage));
    }
    if (!m_block->Fits()) {
        m_block.reset();
        return QImage(size, kFormat); // no mapping: the image takes ordinary memory, if any
    }
    uchar* data = m_block->mapping->Base() + m_block->used;
    const bool fresh = m_block->mapping->HandOut(m_block->used, bytes);
    if (zeroed != nullptr) {
        *zeroed = fresh;
    }
    m_block->used += bytes;
    // The image holds its block while it lives.
    auto* holder = new std::shared_ptr<Block>(m_block);
    return QImage(
        data, size.width(), size.height(), static_cast<qsizetype>(bytesPerLine), kFormat,
        [](void* info) { delete static_cast<std::shared_ptr<Block>*>(info); }, holder);
}

ArenaPaintBuffer::ArenaPaintBuffer(const QSize& size, double devicePixelRatio,
                                   std::shared_ptr<PixelArena> arena)
    : QCPAbstractPaintBuffer(size, devicePixelRatio)
    , m_arena(std::move(arena)) {}

QCPPainter* ArenaPaintBuffer::startPainting() {
    const std::optional<QRect> content = Content();
    if (!content && m_dirty.isEmpty()) {
        // The layers will draw nothing: the buffer stays as it is, transparent.
        if (m_scratch.isNull()) {
            m_scratch = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        }
        return new QCPPainter(&m_scratch);
    }
    auto* painter = new QCPPainter(&Image());
    if (content) {
        m_dirty |= DevicePixels(*content);
    }
    return painter;
}

void ArenaPaintBuffer::draw(QCPPainter* painter) const {
    if (painter == nullptr || !painter->isActive() || m_image.isNull()) {
        return;
    }
    // A buffer on its backdrop shows it everywhere, even while its layers show nothing. (It is
    // blended, not copied: Qt's blend of opaque pixels is a faster copy here than its
    // CompositionMode_Source.)
    if (!m_opaque && (m_dirty.isEmpty() || !Content())) {
        return;
    }
    if (m_dirty == m_image.rect() || mDevicePixelRatio != 1.0) {
        painter->drawImage(0, 0, m_image);
    } else {
        // Only where the image may hold anything: the rest is transparent and would change
        // nothing. (At other ratios the part's logical place is not whole.)
        painter->drawImage(m_dirty.topLeft(), m_image, m_dirty);
    }
}

void ArenaPaintBuffer::clear(const QColor& colour) {
    const std::optional<QColor> backdrop =
        colour.alpha() == 0 && m_backdrop ? m_backdrop() : std::nullopt;
    const bool onBackdrop = backdrop && backdrop->alpha() == 255;
    m_opaque = false;
    if (onBackdrop || colour.alpha() != 0) {
        Image().fill(onBackdrop ? *backdrop : colour);
        m_dirty = m_image.rect();
        m_opaque = onBackdrop && !m_image.isNull();
        return;
    }
    if (m_dirty.isEmpty() || m_image.isNull()) {
        m_dirty = QRect();
        return;
    }
    if (m_dirty == m_image.rect()) {
        m_image.fill(Qt::transparent);
    } else {
        const auto bytes = static_cast<std::size_t>(m_dirty.width()) * 4;
        for (int y = m_dirty.top(); y <= m_dirty.bottom(); ++y) {
            std::memset(m_image.scanLine(y) + std::size_t{4} * m_dirty.left(), 0, bytes);
        }
    }
    m_dirty = QRect();
}

void ArenaPaintBuffer::reallocateBuffer() {
    setInvalidated();
    m_image = QImage(); // the next painting takes an image of the new size
    m_dirty = QRect();
    m_opaque = false;
}

std::optional<QRect> ArenaPaintBuffer::Content() const {
    if (!m_contentArea) {
        return QRect(QPoint(0, 0), mSize);
    }
    return m_contentArea();
}

QRect ArenaPaintBuffer::DevicePixels(const QRect& area) const {
    const QRect device =
        QRectF(QPointF(area.topLeft()) * mDevicePixelRatio, QSizeF(area.size()) * mDevicePixelRatio)
            .toAlignedRect();
    return device & QRect(QPoint(0, 0), mSize * mDevicePixelRatio);
}

QImage& ArenaPaintBuffer::Image() {
    // As QCustomPlot sizes its own buffers: the logical size scaled, each side rounded.
    const QSize pixels = mSize * mDevicePixelRatio;
    if (m_image.isNull() || m_image.size() != pixels) {
        bool zeroed = false;
        m_image = m_arena->Take(pixels, &zeroed);
        m_image.setDevicePixelRatio(mDevicePixelRatio);
        if (!zeroed && !m_image.isNull()) {
            m_image.fill(Qt::transparent);
        }
        m_dirty = QRect();
        m_opaque = false;
    }
    return m_image;
}

} // namespace toolkit
