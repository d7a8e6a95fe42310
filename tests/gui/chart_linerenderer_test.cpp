// The line renderer's reduced drawings give exactly the pixels of drawing every segment: for
// random point sets of every shape (steep, shallow, level, upright, single points, points off the
// plot area on every side, far away and huge, gaps of NaN and infinity, several colours), two
// series drawn over each other, on images and pixmaps of several sizes, at device pixel ratios
// from 0.75 to 3, on reversed axes too.
#include "support/named.h"
#include "support/pixels.h"
#include "toolkit/base/colour.h"
#include "toolkit/chart/plot/tlineseries.h"
#include "toolkit/chart/render/columncache.h"
#include "toolkit/chart/render/linerenderer.h"
#include "toolkit/points/pointstore.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <qcustomplot.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

using testing_named::PrintTo;
using testing_pixels::DifferingPixels;
using toolkit::clTeeColor;
using toolkit::ColumnCache;
using toolkit::LineRenderer;
using toolkit::PointStore;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A plot whose axis rect is laid out by hand: `outer` less `margins`.
struct Plot {
    explicit Plot(const QSize& size, const QMargins& margins) {
        plot.resize(size);
        QCPAxisRect* rect = plot.axisRect();
        rect->setAutoMargins(QCP::msNone);
        rect->setMargins(margins);
        rect->setOuterRect(QRect(QPoint(0, 0), size));
    }
    QCustomPlot plot;
};

// The shapes of random point sets. Each draws ys (and sometimes xs) its own way; all keep x
// ascending as the store holds them.
enum class Shape { Curve, Steep, Level, Upright, Sparse, Dots, OffArea, Huge, Gaps, Colours };

struct RendererCase {
    const char* name;
    Shape shape;
    int points;
    QSize size;
    QMargins margins;
    double ratio;
    bool pixmap;
    bool reversed; // both axes
    unsigned seed;
};

class LineRendererSame : public ::testing::TestWithParam<RendererCase> {};

TColor RandomColour(std::mt19937& random) {
    static const TColor colours[] = {clRed, clBlue, clGreen, clTeeColor, clWindowText, clBlack};
    return colours[random() % std::size(colours)];
}

// Fills `store` with `n` points of `shape` around x in [0, 1], y in [0, 1].
void FillStore(PointStore& store, Shape shape, int n, std::mt19937& random) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> jitter(0.0, 1.0);
    const TColor colour = shape == Shape::Colours ? clRed : RandomColour(random);
    double y = 0.5;
    for (int i = 0; i < n; ++i) {
        double x = static_cast<double>(i) / n;
        TColor c = colour;
        switch (shape) {
        case Shape::Curve:
            y = 0.5 + 0.45 * std::sin(40 * x) * std::exp(std::sin(7 * x)) / 3;
            break;
        case Shape::Steep: // big jumps between neighbours
            y = unit(random);
            break;
        case Shape::Level: // long level stretches with steps
            if (random() % 50 == 0) {
                y = unit(random);
            }
            break;
        case Shape::Upright: // many points on one x, then the next
            x = std::floor(x * 37) / 37;
            y = unit(random);
            break;
        case Shape::Sparse: // few points, some alone between gaps
            x = unit(random);
            y = random() % 5 == 0 ? kNaN : unit(random);
            break;
        case Shape::Dots: // pairs of points on one pixel (segments of no length) between gaps
            x = std::floor(x * 60) / 60;
            y = i % 3 == 2 ? kNaN : std::floor(unit(random) * 20) / 20;
            break;
        case Shape::OffArea: // beyond the range on every side
            x = -0.5 + 2 * x;
            y = -1 + 3 * unit(random);
            break;
        case Shape::Huge: // far away and beyond pixel coordinates
            y += jitter(random) * 0.05;
            if (random() % 40 == 0) {
                y = (random() % 2 != 0 ? 1 : -1) * std::pow(10.0, 3 + random() % 300);
            }
            if (i % 97 == 0) {
                x = (i % 2 != 0 ? 1 : -1) * 1e15;
            }
            break;
        case Shape::Gaps: // NaN and infinite y between runs
            y += jitter(random) * 0.03;
            if (random() % 30 == 0) {
                y = random() % 3 == 0 ? kNaN : (random() % 2 != 0 ? kInf : -kInf);
            } else if (!std::isfinite(y)) {
                y = unit(random);
            }
            break;
        case Shape::Colours: // runs of colours, and points of their own colour
            y = 0.5 + 0.4 * std::sin(25 * x) + jitter(random) * 0.02;
            if (random() % 20 == 0) {
                c = RandomColour(random);
            }
            break;
        }
        store.Add(x, y, {}, c);
    }
}

// Draws both series on a fresh image (or pixmap) of the case's ratio, every segment or reduced.
enum class Way { EverySegment, Cached };

QImage Draw(const RendererCase& c, Plot& plot,
            const std::vector<std::unique_ptr<PointStore>>& series,
            std::vector<ColumnCache>& caches, Way way) {
    const QSize pixels = (QSizeF(c.size) * c.ratio).toSize();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPixmap pixmap;
    if (c.pixmap) {
        pixmap = QPixmap::fromImage(image);
        pixmap.setDevicePixelRatio(c.ratio);
    } else {
        image.setDevicePixelRatio(c.ratio);
    }
    const QRect area = plot.plot.axisRect()->rect();
    {
        QPainter painter;
        if (c.pixmap) {
            painter.begin(&pixmap);
        } else {
            painter.begin(&image);
        }
        painter.setClipRect(area);
        painter.setRenderHint(QPainter::Antialiasing, false);
        const TColor seriesColours[] = {clRed, clBlue};
        for (std::size_t s = 0; s < series.size(); ++s) {
            LineRenderer renderer(*series[s], *plot.plot.xAxis, *plot.plot.yAxis, area,
                                  seriesColours[s % 2], QPalette());
            switch (way) {
            case Way::EverySegment:
                renderer.DrawEverySegment(painter);
                break;
            case Way::Cached:
                renderer.DrawCached(painter, caches[s]);
                break;
            }
        }
    }
    QImage result = c.pixmap ? pixmap.toImage() : image;
    result.setDevicePixelRatio(1);
    return result.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST_P(LineRendererSame, ReducedDrawingsGiveThePixelsOfEverySegment) {
    const RendererCase& c = GetParam();
    std::mt19937 random(c.seed);
    for (int round = 0; round < 6; ++round) {
        Plot plot(c.size, c.margins);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        // A range around [0, 1] that moves from round to round, reversed when the case says.
        const double lowX = -0.1 * unit(random);
        const double lowY = -0.2 * unit(random);
        plot.plot.xAxis->setRange(lowX, 1 + 0.1 * unit(random));
        plot.plot.yAxis->setRange(lowY, 1 + 0.2 * unit(random));
        plot.plot.xAxis->setRangeReversed(c.reversed);
        plot.plot.yAxis->setRangeReversed(c.reversed);
        std::vector<std::unique_ptr<PointStore>> series;
        for (int s = 0; s < 2; ++s) {
            series.push_back(std::make_unique<PointStore>());
            FillStore(*series.back(), c.shape, c.points, random);
        }
        std::vector<ColumnCache> caches(series.size());
        const QImage every = Draw(c, plot, series, caches, Way::EverySegment);
        const QImage filled = Draw(c, plot, series, caches, Way::Cached); // columns taken afresh
        const QImage kept = Draw(c, plot, series, caches, Way::Cached);   // columns kept
        QPoint at;
        EXPECT_EQ(DifferingPixels(filled, every, &at), 0)
            << "cached afresh, round " << round << ", first at " << at.x() << "," << at.y();
        EXPECT_EQ(DifferingPixels(kept, every, &at), 0)
            << "cached, round " << round << ", first at " << at.x() << "," << at.y();
        QImage blank(every.size(), every.format());
        blank.fill(Qt::white);
        // A lone point joins no segment: nothing to draw. Anything more draws.
        EXPECT_EQ(DifferingPixels(every, blank, &at) > 0, c.points > 1) << "what the series drew";
        if (HasFailure()) {
            return;
        }
    }
}

std::vector<RendererCase> RendererCases() {
    struct ShapeCase {
        const char* name;
        Shape shape;
        int points;
    };
    const ShapeCase shapes[] = {
        {"curve", Shape::Curve, 20000},    {"steep", Shape::Steep, 3000},
        {"level", Shape::Level, 5000},     {"upright", Shape::Upright, 4000},
        {"sparse", Shape::Sparse, 60},     {"single_point", Shape::Sparse, 1},
        {"dots", Shape::Dots, 900},        {"off_the_area", Shape::OffArea, 4000},
        {"huge", Shape::Huge, 4000},       {"gaps", Shape::Gaps, 8000},
        {"colours", Shape::Colours, 8000},
    };
    struct Layout {
        const char* name;
        QSize size;
        QMargins margins;
    };
    // Margins that are multiples of 4 put the plot area's edges on whole device pixels at 1.25.
    const Layout layouts[] = {{"wide", {640, 400}, {40, 12, 16, 28}},
                              {"small", {97, 61}, {5, 3, 7, 2}}};
    const std::pair<const char*, double> ratios[] = {{"0_75", 0.75}, {"1", 1.0}, {"1_25", 1.25},
                                                     {"1_5", 1.5},   {"2", 2.0}, {"3", 3.0}};
    static std::vector<std::string> names; // the cases refer to their names for the whole run
    names.reserve(256);
    std::vector<RendererCase> cases;
    unsigned seed = 1;
    for (const ShapeCase& shape : shapes) {
        for (const Layout& layout : layouts) {
            for (const auto& [ratioName, ratio] : ratios) {
                const bool pixmap = seed % 2 == 0;
                const bool reversed = seed % 3 == 0;
                names.push_back(std::string(shape.name) + "_" + layout.name + "_at_" + ratioName +
                                (pixmap ? "_pixmap" : "") + (reversed ? "_reversed" : ""));
                cases.push_back(RendererCase{names.back().c_str(), shape.shape, shape.points,
                                             layout.size, layout.margins, ratio, pixmap, reversed,
                                             seed++});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, LineRendererSame, ::testing::ValuesIn(RendererCases()),
                         testing_named::CaseName());

} // namespace
