// The chart's layer buffers: images cut from huge-page blocks, which draw exactly as QCustomPlot's
// own pixmap buffers do.
#include "support/named.h"
#include "toolkit/chart/render/paintbuffer.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

using testing_named::PrintTo;

using toolkit::ArenaPaintBuffer;
using toolkit::PixelArena;

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

std::uintptr_t Address(const QImage& image) {
    return reinterpret_cast<std::uintptr_t>(image.constBits());
}

// Whether the kernel would back the mapping holding `address` with transparent huge pages, from
// /proc/self/smaps: each mapping's lines follow its "from-to perms ..." line.
bool HugePageEligible(std::uintptr_t address) {
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly)) {
        return false;
    }
    bool inside = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QList<QByteArray> range = line.split(' ').first().split('-');
        bool from = false;
        bool to = false;
        if (range.size() == 2) {
            const std::uintptr_t low = range[0].toULongLong(&from, 16);
            const std::uintptr_t high = range[1].toULongLong(&to, 16);
            if (from && to) {
                inside = address >= low && address < high;
                continue;
            }
        }
        if (inside && line.startsWith("THPeligible:")) {
            return line.trimmed().endsWith('1');
        }
    }
    return false;
}

bool SystemOffersHugePages() {
    QFile setting(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    return setting.open(QIODevice::ReadOnly) && !setting.readAll().contains("[never]");
}

TEST(PixelArena, ABlockHoldsAChartsBuffersOnAHugePageBoundary) {
    PixelArena arena;
    const QSize size(689, 385);
    const std::uintptr_t bytes = (689 * 385 * 4 + 63) / 64 * 64;
    std::vector<QImage> images;
    for (int i = 0; i < PixelArena::kImagesPerBlock; ++i) {
        images.push_back(arena.Take(size));
        ASSERT_FALSE(images.back().isNull());
        EXPECT_EQ(images.back().size(), size);
        EXPECT_EQ(images.back().format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(images.back().bytesPerLine(), 689 * 4);
    }
    EXPECT_EQ(Address(images[0]) % kHugePage, 0U);
    EXPECT_EQ(Address(images[1]), Address(images[0]) + bytes);
    EXPECT_EQ(Address(images[2]), Address(images[1]) + bytes);
    if (SystemOffersHugePages()) {
        EXPECT_TRUE(HugePageEligible(Address(images[0])));
    }
    // A block is used up after its images; another size starts a block of its own.
    const QImage fourth = arena.Take(size);
    EXPECT_EQ(Address(fourth) % kHugePage, 0U);
    const QImage larger = arena.Take(QSize(1378, 770));
    EXPECT_EQ(Address(larger) % kHugePage, 0U);
    EXPECT_NE(Address(larger), Address(fourth));
}

TEST(PixelArena, AnImageKeepsItsMemoryAfterTheArenaAndItsBlockMovedOn) {
    QImage kept;
    {
        auto arena = std::make_unique<PixelArena>();
        kept = arena->Take(QSize(300, 200));
        for (int i = 0; i < 2 * PixelArena::kImagesPerBlock; ++i) {
            arena->Take(QSize(300, 200)); // taken and dropped at once
        }
    }
    kept.fill(Qt::red);
    QPainter painter(&kept);
    painter.fillRect(QRect(10, 10, 20, 20), Qt::blue);
    painter.end();
    EXPECT_EQ(kept.pixel(0, 0), QColor(Qt::red).rgba());
    EXPECT_EQ(kept.pixel(299, 199), QColor(Qt::red).rgba());
    EXPECT_EQ(kept.pixel(15, 15), QColor(Qt::blue).rgba());
}

TEST(PixelArena, TheMemoryOfABlockThatWentIsTakenAgainWhereItFits) {
    std::uintptr_t first = 0;
    {
        PixelArena arena;
        first = Address(arena.Take(QSize(689, 385))); // the image, and its block, go at once
    }
    PixelArena next;
    const QImage smaller = next.Take(QSize(600, 300));
    EXPECT_EQ(Address(smaller), first) << "fresh memory, where the block that went would hold it";
    // A block that went is kept only for one that it can hold.
    PixelArena larger;
    const QImage image = larger.Take(QSize(689, 385));
    const QImage big = larger.Take(QSize(2000, 1500)); // more than three 689 x 385 images
    EXPECT_NE(Address(big), first);
    EXPECT_NE(Address(big), Address(image));
}

struct SizeCase {
    const char* name;
    QSize size;
    bool image; // whether there is an image to be had
};

class PixelArenaSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PixelArenaSizes, EverySizeGivesAnImageOrANullOne) {
    PixelArena arena;
    const QImage image = arena.Take(GetParam().size);
    EXPECT_EQ(!image.isNull(), GetParam().image);
    if (!image.isNull()) {
        EXPECT_EQ(image.size(), GetParam().size);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PixelArenaSizes,
                         ::testing::Values(SizeCase{"empty", QSize(0, 0), false},
                                           SizeCase{"no_width", QSize(0, 100), false},
                                           SizeCase{"negative", QSize(-5, 10), false},
                                           SizeCase{"one_pixel", QSize(1, 1), true},
                                           SizeCase{"one_row", QSize(4096, 1), true},
                                           SizeCase{"beyond_any_memory", QSize(1 << 30, 1 << 30),
                                                    false}),
                         testing_named::CaseName());

// The widget's fill under the buffers.
const QColor kScreen(240, 240, 240);

// Clears a buffer, has `paint` paint on it as a layer does and composes it on a screen filled
// with `screenColour`.
QImage Composed(QCPAbstractPaintBuffer& buffer, const QSize& size, double ratio,
                const std::function<void(QCPPainter&)>& paint,
                const QColor& screenColour = kScreen) {
    buffer.clear(Qt::transparent);
    QCPPainter* painter = buffer.startPainting();
    paint(*painter);
    delete painter;
    buffer.donePainting();
    QImage screen(size * ratio, QImage::Format_ARGB32_Premultiplied);
    screen.setDevicePixelRatio(ratio);
    screen.fill(screenColour);
    QCPPainter target(&screen);
    buffer.draw(&target);
    target.end();
    return screen;
}

// The same with lines, an ellipse and a rectangle, antialiased and not, opaque and translucent.
QImage Composed(QCPAbstractPaintBuffer& buffer, const QSize& size, double ratio,
                const QColor& screenColour = kScreen) {
    return Composed(
        buffer, size, ratio,
        [](QCPPainter& painter) {
            painter.setPen(QPen(Qt::red, 1));
            painter.drawLine(QLineF(3, 4, 120, 77));
            painter.setAntialiasing(true);
            painter.setPen(QPen(QColor(0, 0, 255, 128), 2.5));
            painter.drawEllipse(QRectF(20.5, 10.25, 60, 40));
            painter.fillRect(QRectF(90, 50, 17.5, 9.5), QColor(0, 128, 0, 200));
        },
        screenColour);
}

class ArenaBuffer : public ::testing::TestWithParam<double> {};

TEST_P(ArenaBuffer, DrawsAsQCustomPlotsPixmapBuffer) {
    const double ratio = GetParam();
    const QSize size(160, 90);
    QCPPaintBufferPixmap stock(size, ratio);
    ArenaPaintBuffer ours(size, ratio, std::make_shared<PixelArena>());
    const QImage expected = Composed(stock, size, ratio);
    EXPECT_EQ(Composed(ours, size, ratio), expected);
    // Cleared again and resized, it draws the same again.
    ours.setSize(QSize(200, 100));
    stock.setSize(QSize(200, 100));
    EXPECT_EQ(Composed(ours, QSize(200, 100), ratio), Composed(stock, QSize(200, 100), ratio));
}

TEST(ArenaBufferShown, ABufferLeftOutComposesNothingAndComesBackWhenShown) {
    const QSize size(160, 90);
    ArenaPaintBuffer buffer(size, 1.0, std::make_shared<PixelArena>());
    bool shows = true;
    buffer.SetContentArea([&shows, size]() -> std::optional<QRect> {
        if (!shows) {
            return std::nullopt;
        }
        return QRect(QPoint(0, 0), size);
    });
    QCPPaintBufferPixmap stock(size, 1.0);
    const QImage painted = Composed(buffer, size, 1.0);
    ASSERT_EQ(painted, Composed(stock, size, 1.0));
    shows = false;
    QImage screen(size, QImage::Format_ARGB32_Premultiplied);
    screen.fill(QColor(240, 240, 240));
    const QImage blank = screen;
    {
        QCPPainter target(&screen);
        buffer.draw(&target);
    }
    EXPECT_EQ(screen, blank) << "a buffer left out drew";
    shows = true;
    {
        QCPPainter target(&screen);
        buffer.draw(&target);
    }
    EXPECT_EQ(screen, painted);
}

// The bytes of `image`, all of them, are zero.
bool AllZero(const QImage& image) {
    const auto* bits = image.constBits();
    return std::all_of(bits, bits + image.sizeInBytes(), [](uchar b) { return b == 0; });
}

TEST(PixelArena, OnlyMemoryNeverHandedOutIsReportedZero) {
    std::uintptr_t first = 0;
    {
        PixelArena arena;
        bool zeroed = false;
        QImage image = arena.Take(QSize(200, 100), &zeroed);
        EXPECT_TRUE(zeroed);
        EXPECT_TRUE(AllZero(image));
        first = Address(image);
        image.fill(Qt::red); // the block goes with its image, and is kept for the next one
    }
    PixelArena next;
    bool zeroed = true;
    const QImage again = next.Take(QSize(200, 100), &zeroed);
    ASSERT_EQ(Address(again), first);
    EXPECT_FALSE(zeroed) << "memory painted before was reported zero";
    // The rest of the kept block was never handed out.
    const QImage beyond = next.Take(QSize(200, 100), &zeroed);
    EXPECT_TRUE(zeroed);
    EXPECT_TRUE(AllZero(beyond));
}

// A buffer whose layers have nothing to show, painted as a replot does, never writes its memory.
TEST(ArenaBufferShown, ABufferWithNothingToShowLeavesItsMemoryUntouched) {
    const QSize size(160, 90);
    auto arena = std::make_shared<PixelArena>();
    ArenaPaintBuffer empty(size, 1.0, arena);
    empty.SetContentArea([]() -> std::optional<QRect> { return std::nullopt; });
    for (int replot = 0; replot < 3; ++replot) {
        empty.clear(Qt::transparent);
        delete empty.startPainting();
        empty.donePainting();
    }
    // The next image the arena cuts would be the first one had the empty buffer taken none.
    bool zeroed = false;
    const QImage next = arena->Take(size, &zeroed);
    EXPECT_TRUE(zeroed);
    EXPECT_EQ(Address(next) % kHugePage, 0U) << "the empty buffer took an image";
}

// Whatever a buffer held before, clearing it to transparent and composing it shows what was
// under it, whether its image is fresh memory, memory painted before, or none at all yet.
TEST(ArenaBufferShown, ClearedToTransparentItComposesNothingWhateverItsMemoryHeld) {
    const QSize size(160, 90);
    {
        PixelArena used; // leaves painted memory behind for the next block
        used.Take(size).fill(Qt::green);
    }
    for (const bool paintFirst : {false, true}) {
        ArenaPaintBuffer buffer(size, 1.0, std::make_shared<PixelArena>());
        if (paintFirst) {
            buffer.clear(Qt::blue);
        }
        buffer.clear(Qt::transparent);
        delete buffer.startPainting(); // a layer that draws nothing
        buffer.donePainting();
        QImage screen(size, QImage::Format_ARGB32_Premultiplied);
        screen.fill(QColor(240, 240, 240));
        const QImage blank = screen;
        {
            QCPPainter target(&screen);
            buffer.draw(&target);
        }
        EXPECT_EQ(screen, blank) << "painted first: " << paintFirst;
    }
}

// A buffer whose layers draw in part of it only is cleared and composed there, and what it held
// where its layers drew before is cleared too when they move.
TEST_P(ArenaBuffer, APartOfTheBufferComposesAsTheWhole) {
    const double ratio = GetParam();
    const QSize size(160, 90);
    QRect area(0, 0, 130, 85); // holds all that Composed() paints
    QCPPaintBufferPixmap stock(size, ratio);
    ArenaPaintBuffer ours(size, ratio, std::make_shared<PixelArena>());
    ours.SetContentArea([&area]() -> std::optional<QRect> { return area; });
    for (int cycle = 0; cycle < 2; ++cycle) {
        EXPECT_EQ(Composed(ours, size, ratio), Composed(stock, size, ratio)) << "cycle " << cycle;
    }
    // The layers move to the right: the next replot clears what they drew on the left.
    const auto paintRight = [&size, ratio](QCPAbstractPaintBuffer& buffer) {
        return Composed(buffer, size, ratio, [](QCPPainter& painter) {
            painter.fillRect(QRectF(140, 60, 15, 20), Qt::darkCyan);
        });
    };
    area = QRect(135, 55, 25, 35);
    EXPECT_EQ(paintRight(ours), paintRight(stock));
}

// The lowest buffer of a widget that fills itself with an opaque colour holds that colour under
// its layers: composed over anything, it shows what QCustomPlot's buffer shows over the fill.
// A backdrop that is not opaque is no backdrop: the buffer is cleared to transparent as before.
TEST_P(ArenaBuffer, ABufferOverItsBackdropComposesAsOverTheFill) {
    const double ratio = GetParam();
    const QSize size(160, 90);
    QCPPaintBufferPixmap stock(size, ratio);
    const QImage expected = Composed(stock, size, ratio);

    std::optional<QColor> backdrop = kScreen;
    ArenaPaintBuffer ours(size, ratio, std::make_shared<PixelArena>());
    ours.SetBackdrop([&backdrop] { return backdrop; });
    EXPECT_FALSE(ours.CoversBackdrop()) << "nothing painted yet";
    for (int cycle = 0; cycle < 2; ++cycle) {
        EXPECT_EQ(Composed(ours, size, ratio, Qt::magenta), expected) << "cycle " << cycle;
        EXPECT_TRUE(ours.CoversBackdrop());
    }
    // Resized, it holds nothing until the next replot clears it again.
    ours.setSize(QSize(200, 100));
    EXPECT_FALSE(ours.CoversBackdrop());
    ours.setSize(size);

    for (const std::optional<QColor> none :
         {std::optional<QColor>(QColor(240, 240, 240, 254)), std::optional<QColor>()}) {
        backdrop = none;
        EXPECT_EQ(Composed(ours, size, ratio), expected);
        EXPECT_FALSE(ours.CoversBackdrop());
    }
}

INSTANTIATE_TEST_SUITE_P(Ratios, ArenaBuffer, ::testing::Values(1.0, 1.25, 1.5, 2.0, 3.0));

} // namespace
