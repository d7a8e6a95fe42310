// A line whose visible points are few for the pixel columns (a sampling run's first drawing) has
// its columns taken afresh from the points one by one, and is drawn from the kept columns after
// that: both give exactly the pixels of drawing every segment, for point patterns of up to three
// points a column (one a column, two, twins, every third column, the sampling run itself), with
// gaps of NaN and infinity, points off the plot area and far beyond pixel coordinates, a colour
// of its own at each point (translucent ones too), at device pixel ratios from 1 to 2, on
// reversed axes too.
#include "curves/curves.h"
#include "support/named.h"
#include "support/pixels.h"
#include "toolkit/base/colour.h"
#include "toolkit/chart/plot/tlineseries.h"
#include "toolkit/chart/render/columncache.h"
#include "toolkit/chart/render/linerenderer.h"
#include "toolkit/points/pointstore.h"

#include <QImage>
#include <QPainter>
#include <QPalette>

#include <qcustomplot.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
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

// The plot area's size: 600 x 300 logical pixels, the x range [0, 1].
constexpr QSize kSize(640, 340);
constexpr QMargins kMargins(24, 16, 16, 24);
constexpr int kColumns = 600;

enum class Pattern {
    OneAColumn,   // a point in each column, y at random
    TwoAColumn,   // two points in each column, y at random
    ThreeAColumn, // three, the middle one often an extreme
    Twins,        // each point twice, as a second sampling run gives it
    EveryThird,   // a point in every third column: empty columns between
    Gaps,         // NaN and infinite y between runs
    OffTheArea,   // x and y beyond the range on every side, and y far beyond pixels
    Colours,      // a colour of its own at each point
    SamplingRun,  // the two curves of a sampling run, at their own ranges
};

struct DenseCase {
    const char* name;
    Pattern pattern;
    double ratio;
    bool reversed;    // both axes
    bool translucent; // the palette's window text, which some points are drawn in, is translucent
};

class DenseDrawing : public ::testing::TestWithParam<DenseCase> {};

// Points of `pattern` (for the sampling run, one of its two curves) into `store`.
void FillStore(PointStore& store, Pattern pattern, int curve, std::mt19937& random) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const TColor colours[] = {clRed, clBlue, clTeeColor, clWindowText, clGreen};
    const auto colourAt = [&](int i) {
        return pattern == Pattern::Colours ? colours[random() % std::size(colours)]
                                           : colours[(i / 50) % std::size(colours)];
    };
    // The x of column i's centre at a ratio of 1 (x in [0, 1] spans the kColumns columns), or of
    // a point that far from it. The points keep off the first and the last column, which lie on
    // the area's edge, so that every one of them is visible on a reversed axis too.
    const auto column = [](double i) {
        return i / kColumns;
    };
    switch (pattern) {
    case Pattern::OneAColumn:
    case Pattern::Gaps:
    case Pattern::Colours:
        for (int i = 1; i < kColumns - 1; ++i) {
            double y = unit(random);
            if (pattern == Pattern::Gaps && random() % 8 == 0) {
                y = random() % 3 == 0 ? kNaN : (random() % 2 != 0 ? kInf : -kInf);
            }
            store.Add(column(i), y, {}, colourAt(i));
        }
        break;
    case Pattern::TwoAColumn:
    case Pattern::ThreeAColumn: {
        const int perColumn = pattern == Pattern::TwoAColumn ? 2 : 3;
        for (int i = 1; i < kColumns - 1; ++i) {
            for (int k = 0; k < perColumn; ++k) {
                store.Add(column(i - 0.3 + 0.6 * k / (perColumn - 1)), unit(random), {},
                          colourAt(i));
            }
        }
        break;
    }
    case Pattern::Twins:
        for (int i = 1; i < kColumns - 1; ++i) {
            const double y = unit(random);
            store.Add(column(i), y, {}, colourAt(i));
            store.Add(column(i), y, {}, colourAt(i));
        }
        break;
    case Pattern::EveryThird:
        for (int i = 1; i < kColumns - 1; i += 3) {
            store.Add(column(i), unit(random), {}, colourAt(i));
        }
        break;
    case Pattern::OffTheArea:
        for (int i = 1; i < kColumns - 1; ++i) {
            double y = -1 + 3 * unit(random);
            if (random() % 20 == 0) {
                y = (random() % 2 != 0 ? 1 : -1) * std::pow(10.0, 3 + random() % 300);
            }
            store.Add(-0.5 + 2 * column(i), y, {}, colourAt(i));
        }
        break;
    case Pattern::SamplingRun: {
        struct Target {
            PointStore* store;
            int AddPoint(double x, double y, std::string_view label, TColor c) {
                return store->Add(x, y, label, c);
            }
        };
        PointStore other;
        Target function{curve == 0 ? &store : &other};
        Target derivative{curve == 0 ? &other : &store};
        SampleCurves(function, derivative);
        break;
    }
    }
}

// Draws the series on a fresh white image of the case's ratio, every segment or from `caches`.
QImage Draw(const DenseCase& c, QCustomPlot& plot, const std::vector<PointStore>& series,
            std::vector<ColumnCache>* caches, std::vector<bool>* refilled) {
    QImage image((QSizeF(kSize) * c.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    image.setDevicePixelRatio(c.ratio);
    QPalette palette;
    palette.setColor(QPalette::WindowText,
                     c.translucent ? QColor(0, 160, 0, 110) : QColor(0, 160, 0));
    const QRect area = plot.axisRect()->rect();
    {
        QPainter painter(&image);
        painter.setClipRect(area);
        painter.setRenderHint(QPainter::Antialiasing, false);
        const TColor seriesColours[] = {clRed, clBlue};
        for (std::size_t s = 0; s < series.size(); ++s) {
            LineRenderer renderer(series[s], *plot.xAxis, *plot.yAxis, area, seriesColours[s],
                                  palette);
            if (caches == nullptr) {
                renderer.DrawEverySegment(painter);
            } else {
                renderer.DrawCached(painter, (*caches)[s]);
                refilled->push_back(renderer.Refilled());
            }
        }
    }
    image.setDevicePixelRatio(1);
    return image;
}

TEST_P(DenseDrawing, AfreshAndFromKeptColumnsGiveThePixelsOfEverySegment) {
    const DenseCase& c = GetParam();
    InitRange();
    std::mt19937 random(static_cast<unsigned>(c.pattern) * 31 + static_cast<unsigned>(c.ratio * 8));
    QCustomPlot plot;
    plot.resize(kSize);
    QCPAxisRect* rect = plot.axisRect();
    rect->setAutoMargins(QCP::msNone);
    rect->setMargins(kMargins);
    rect->setOuterRect(QRect(QPoint(0, 0), kSize));
    ASSERT_EQ(rect->rect().width(), kColumns);
    std::vector<PointStore> series(2);
    for (int s = 0; s < 2; ++s) {
        FillStore(series[s], c.pattern, s, random);
    }
    if (c.pattern == Pattern::SamplingRun) {
        // The ranges a chart rescaled to the run gives its axes.
        plot.xAxis->setRange(XMin, XMax);
        plot.yAxis->setRange(std::min(series[0].MinY(), series[1].MinY()),
                             std::max(series[0].MaxY(), series[1].MaxY()));
    } else {
        plot.xAxis->setRange(0, 1);
        plot.yAxis->setRange(0, 1);
    }
    plot.xAxis->setRangeReversed(c.reversed);
    plot.yAxis->setRangeReversed(c.reversed);

    const QImage every = Draw(c, plot, series, nullptr, nullptr);
    std::vector<ColumnCache> caches(2);
    std::vector<bool> refilled;
    const QImage afresh = Draw(c, plot, series, &caches, &refilled);
    const QImage kept = Draw(c, plot, series, &caches, &refilled);
    // Not a vacuous comparison: the columns were taken afresh, then drawn kept.
    for (int s = 0; s < 2; ++s) {
        EXPECT_TRUE(refilled[s]) << "series " << s << " taken afresh";
        EXPECT_FALSE(refilled[2 + s]) << "series " << s << " drawn from the kept columns";
    }
    QImage blank(every.size(), every.format());
    blank.fill(Qt::white);
    QPoint at;
    EXPECT_GT(DifferingPixels(every, blank, &at), kColumns) << "what the series drew";
    EXPECT_EQ(DifferingPixels(afresh, every, &at), 0)
        << "taken afresh, first at " << at.x() << "," << at.y();
    EXPECT_EQ(DifferingPixels(kept, every, &at), 0)
        << "from the kept columns, first at " << at.x() << "," << at.y();
}

std::vector<DenseCase> DenseCases() {
    struct PatternCase {
        const char* name;
        Pattern pattern;
        bool translucent;
    };
    // Three points in a column reduce to fewer segments, which a translucent pen, blending each
    // segment, would show: that pattern is drawn in opaque colours only.
    const PatternCase patterns[] = {
        {"one_a_column", Pattern::OneAColumn, true},
        {"two_a_column", Pattern::TwoAColumn, true},
        {"three_a_column", Pattern::ThreeAColumn, false},
        {"twins", Pattern::Twins, true},
        {"every_third_column", Pattern::EveryThird, true},
        {"gaps", Pattern::Gaps, true},
        {"off_the_area", Pattern::OffTheArea, false},
        {"colours", Pattern::Colours, true},
        {"sampling_run", Pattern::SamplingRun, false},
    };
    const std::pair<const char*, double> ratios[] = {
        {"1", 1.0}, {"1_25", 1.25}, {"1_5", 1.5}, {"2", 2.0}};
    static std::vector<std::string> names; // the cases refer to their names for the whole run
    names.reserve(128);
    std::vector<DenseCase> cases;
    for (const PatternCase& p : patterns) {
        for (const auto& [ratioName, ratio] : ratios) {
            for (const bool reversed : {false, true}) {
                names.push_back(std::string(p.name) + "_at_" + ratioName +
                                (reversed ? "_reversed" : ""));
                cases.push_back(
                    DenseCase{names.back().c_str(), p.pattern, ratio, reversed, p.translucent});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, DenseDrawing, ::testing::ValuesIn(DenseCases()),
                         testing_named::CaseName());

} // namespace
