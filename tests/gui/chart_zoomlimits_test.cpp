// How far the main form's chart zooms and pans, and whether its tick labels stay readable on the
// way: wheel notches to the limits in and out, a zoom rectangle and a pan at the limits, and the
// labels checked at every stop (numbers that read back as their ticks, neighbours distinct, apart
// on screen).
#include "support/events.h"
#include "support/mainform.h"
#include "support/named.h"
#include "support/pixels.h"
#include "toolkit/chart/interaction/chartinteraction.h"
#include "toolkit/chart/interaction/viewlimits.h"
#include "toolkit/chart/plot/tlineseries.h"
#include "toolkit/chart/render/plainticker.h"
#include "toolkit/chart/tchart.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using testing_events::Settle;
using testing_named::PrintTo;

using toolkit::PlainTicker;
using toolkit::ViewLimits;

// Any ink of a label, the faint edges of a full stop included.
bool Inked(QRgb p) {
    return qGray(p) < 200;
}

class ChartZoomLimits : public testing_fixtures::MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        chart = form->Chart1;
        Press();
        dataX = chart->xAxis->range();
        dataY = chart->yAxis->range();
    }
    void TearDown() override {
        EXPECT_TRUE(errors.empty()) << "the error display was shown";
        MainFormTest::TearDown();
    }

    QPoint At(double fx, double fy) const {
        const QRect rect = chart->axisRect()->rect();
        return QPoint(rect.left() + qRound(fx * rect.width()),
                      rect.top() + qRound(fy * rect.height()));
    }
    void Wheel(QPoint at, int delta) {
        QWheelEvent wheel(at, chart->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(chart, &wheel);
    }
    void Notches(QPoint at, int count, int delta) {
        for (int i = 0; i < count; ++i) {
            Wheel(at, delta);
        }
        Settle();
    }
    void Drag(Qt::MouseButton button, QPoint from, QPoint to) {
        testing_events::Drag(chart, button, from, to);
    }

    // Readable labels: at least two; each a number of at most 8 characters that reads back as
    // its tick to within half the step, with the axis' offset; neighbours distinct.
    static void ExpectReadableLabels(const QCPAxis& axis, const char* name) {
        const QVector<double> ticks = axis.tickVector();
        const QVector<QString> labels = axis.tickVectorLabels();
        ASSERT_GE(labels.size(), 2) << name;
        ASSERT_EQ(labels.size(), ticks.size()) << name;
        const auto& offset = static_cast<const PlainTicker&>(*axis.ticker()).LabelOffset();
        bool number = offset.added.isEmpty();
        const double added = number ? 0.0 : offset.added.toDouble(&number);
        EXPECT_TRUE(number) << name << ": offset " << offset.added.toStdString();
        const double step = ticks.at(1) - ticks.at(0);
        for (int i = 0; i < labels.size(); ++i) {
            const double value =
                labels.at(i).toDouble(&number) * std::pow(10.0, offset.power) + added;
            EXPECT_TRUE(number) << name << ": " << labels.at(i).toStdString();
            EXPECT_LE(labels.at(i).size(), 8) << name << ": " << labels.at(i).toStdString();
            EXPECT_LE(std::abs(value - ticks.at(i)), step / 2)
                << name << ": " << labels.at(i).toStdString() << " for " << ticks.at(i);
            if (i > 0) {
                EXPECT_NE(labels.at(i), labels.at(i - 1)) << name;
            }
        }
    }
    // On screen, the x labels are separate: the dark columns below the plot area form as many
    // groups, at least four pixels apart (more than the glyphs of one label), as there are
    // labels on the axis.
    void ExpectSeparateXLabels() {
        Settle();
        const QImage image = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect plot = chart->PlotArea();
        // Below the lowest y label, which reaches half a line below the plot area, and above the
        // text below them (the axis' offset, if it has one).
        const int top = plot.bottom() + 10;
        int bottom = chart->height();
        for (int i = 0; i < chart->itemCount(); ++i) {
            const auto* text = qobject_cast<const QCPItemText*>(chart->item(i));
            if (text != nullptr && text->visible()) {
                const int y = qRound(text->topLeft->pixelPosition().y());
                bottom = y > top ? std::min(bottom, y) : bottom;
            }
        }
        const QRect band(0, top, chart->width(), bottom - top);
        int groups = 0;
        constexpr int kApart = 4;
        int blank = kApart;
        for (int x = band.left(); x <= band.right(); ++x) {
            const bool dark =
                testing_pixels::Count(image, QRect(x, band.top(), 1, band.height()), Inked) > 0;
            if (dark && blank >= kApart) {
                ++groups;
            }
            blank = dark ? 0 : blank + 1;
        }
        int shown = 0;
        for (const double tick : chart->xAxis->tickVector()) {
            const double px = chart->xAxis->coordToPixel(tick);
            shown += px >= plot.left() - 0.5 && px <= plot.right() + 0.5 ? 1 : 0;
        }
        EXPECT_EQ(groups, shown) << "labels run together or apart: "
                                 << chart->xAxis->tickVectorLabels().join(' ').toStdString();
        static bool saved = false;
        if (groups != shown && !saved && qEnvironmentVariableIsSet("ZOOM_TEST_IMAGES")) {
            saved = true;
            image.save(qEnvironmentVariable("ZOOM_TEST_IMAGES") + QStringLiteral("/labels.png"));
        }
    }
    void ExpectReadable() {
        ExpectReadableLabels(*chart->xAxis, "x");
        ExpectReadableLabels(*chart->yAxis, "y");
        ExpectSeparateXLabels();
    }

    toolkit::TChart* chart = nullptr;
    QCPRange dataX;
    QCPRange dataY;
};

// Where the wheel turns, as a share of the plot area.
struct WheelPlace {
    const char* name;
    double fx;
    double fy;
};

class ChartZoomLimitsAt : public ChartZoomLimits,
                          public ::testing::WithParamInterface<WheelPlace> {};

TEST_P(ChartZoomLimitsAt, WheelingInStopsAtTheNarrowestRangeWithReadableLabels) {
    // The point is taken afresh for every batch of notches: labels of other widths move the
    // plot area's edges.
    QPointF under;
    for (int stop = 1; stop <= 6; ++stop) {
        const QPoint at = At(GetParam().fx, GetParam().fy);
        under = QPointF(chart->xAxis->pixelToCoord(at.x()), chart->yAxis->pixelToCoord(at.y()));
        Notches(at, 50, 120);
        SCOPED_TRACE(testing::Message() << "after " << 50 * stop << " notches in");
        ExpectReadable();
    }
    // 300 notches would shrink the ranges 1e21 times: they stop at the limit instead.
    for (const auto& [axis, point] :
         {std::pair{chart->xAxis, under.x()}, std::pair{chart->yAxis, under.y()}}) {
        const QCPRange range = axis->range();
        const double narrowest = ViewLimits::Narrowest(range.center());
        EXPECT_GE(range.size(), narrowest * (1 - 1e-6));
        EXPECT_LT(range.size(), narrowest * 1.01);
        EXPECT_TRUE(range.contains(point)) << "zoomed about the point under the pointer";
    }
    const QCPRange x = chart->xAxis->range();
    Notches(At(GetParam().fx, GetParam().fy), 5, 120);
    EXPECT_EQ(chart->xAxis->range().size(), x.size()) << "further notches change nothing";
}

TEST_P(ChartZoomLimitsAt, WheelingOutStopsAtAMillionTimesTheDataWithReadableLabels) {
    for (int stop = 1; stop <= 5; ++stop) {
        Notches(At(GetParam().fx, GetParam().fy), 40, -120);
        SCOPED_TRACE(testing::Message() << "after " << 40 * stop << " notches out");
        ExpectReadable();
    }
    for (const auto& [axis, data] :
         {std::pair{chart->xAxis, dataX}, std::pair{chart->yAxis, dataY}}) {
        const QCPRange range = axis->range();
        const QCPRange outer = ViewLimits::Outermost(data);
        EXPECT_NEAR(range.size(), ViewLimits::kWidest * data.size(), 1e-9 * range.size());
        EXPECT_GE(range.lower, outer.lower - 1e-9 * outer.size());
        EXPECT_LE(range.upper, outer.upper + 1e-9 * outer.size());
    }
    // Back in as many notches gives about the view of the start.
    Notches(At(0.5, 0.5), 200, 120);
    EXPECT_LT(chart->xAxis->range().size(), 2 * dataX.size());
}

INSTANTIATE_TEST_SUITE_P(Places, ChartZoomLimitsAt,
                         ::testing::Values(WheelPlace{"centre", 0.5, 0.5},
                                           WheelPlace{"near_a_corner", 0.03, 0.95},
                                           WheelPlace{"off_centre", 0.71, 0.22}),
                         testing_named::CaseName());

TEST_F(ChartZoomLimits, AZoomRectangleAtTheNarrowestRangeZoomsNoFurther) {
    Notches(At(0.4, 0.4), 300, 120);
    const QCPRange x = chart->xAxis->range();
    const QCPRange y = chart->yAxis->range();
    Drag(Qt::LeftButton, At(0.4, 0.4), At(0.4, 0.4) + QPoint(20, 20));
    EXPECT_FALSE(chart->AutomaticAxes());
    EXPECT_NEAR(chart->xAxis->range().size(), x.size(), 1e-6 * x.size());
    EXPECT_NEAR(chart->yAxis->range().size(), y.size(), 1e-6 * y.size());
    ExpectReadable();
}

TEST_F(ChartZoomLimits, AZoomRectangleTooSmallForDoublesStopsAtTheNarrowestRange) {
    // A rectangle a few pixels across, zoomed into over and over.
    for (int i = 0; i < 20; ++i) {
        Drag(Qt::LeftButton, At(0.3, 0.3), At(0.3, 0.3) + QPoint(17, 17));
    }
    const QCPRange x = chart->xAxis->range();
    EXPECT_GE(x.size(), ViewLimits::Narrowest(x.center()) * (1 - 1e-6));
    EXPECT_LT(x.size(), ViewLimits::Narrowest(x.center()) * 1.01);
    ExpectReadable();
}

TEST_F(ChartZoomLimits, APanCannotCarryTheViewBeyondTheWidestView) {
    Notches(At(0.5, 0.5), 200, -120);
    const QCPRange outerX = ViewLimits::Outermost(dataX);
    const QCPRange outerY = ViewLimits::Outermost(dataY);
    for (int i = 0; i < 5; ++i) {
        Drag(Qt::RightButton, At(0.1, 0.9), At(0.9, 0.1));
    }
    EXPECT_GE(chart->xAxis->range().lower, outerX.lower - 1e-9 * outerX.size());
    EXPECT_LE(chart->yAxis->range().upper, outerY.upper + 1e-9 * outerY.size());
    ExpectReadable();
}

TEST_F(ChartZoomLimits, ZoomAboutKeepsToTheSameLimitsAsTheMouse) {
    auto* interaction = chart->Interaction();
    const QPoint at = At(0.5, 0.5);
    interaction->ZoomAbout(at, 1e-30);
    Settle();
    const QCPRange narrow = chart->xAxis->range();
    EXPECT_LT(narrow.size(), ViewLimits::Narrowest(narrow.center()) * 1.01);
    interaction->ZoomAbout(at, 1e40);
    Settle();
    EXPECT_NEAR(chart->xAxis->range().size(), ViewLimits::kWidest * dataX.size(),
                1e-9 * chart->xAxis->range().size());
    ExpectReadable();
    // A restore is still one double-click away.
    QTest::mouseDClick(chart, Qt::LeftButton, Qt::NoModifier, at);
    Settle();
    EXPECT_TRUE(chart->AutomaticAxes());
    EXPECT_EQ(chart->xAxis->range(), dataX);
}

TEST_F(ChartZoomLimits, TheDefaultViewAfterAPressKeepsItsTicks) {
    EXPECT_EQ(chart->xAxis->tickVectorLabels().join(' ').toStdString(), "-3 -2 -1 0 1 2 3");
    EXPECT_EQ(chart->yAxis->tickVectorLabels().join(' ').toStdString(),
              "-2.5 -2 -1.5 -1 -0.5 0 0.5 1 1.5 2 2.5");
}

// The texts shown besides the tick labels (the axes' offsets), with where they are drawn.
std::vector<std::pair<QString, QRectF>> ShownTexts(const toolkit::TChart& chart) {
    std::vector<std::pair<QString, QRectF>> shown;
    for (int i = 0; i < chart.itemCount(); ++i) {
        const auto* text = qobject_cast<const QCPItemText*>(chart.item(i));
        if (text != nullptr && text->visible()) {
            shown.emplace_back(text->text(), QRectF(text->topLeft->pixelPosition(),
                                                    text->bottomRight->pixelPosition()));
        }
    }
    return shown;
}

TEST_F(ChartZoomLimits, DeepInTheLabelsLeaveWhatTheTicksShareToAnOffsetAtTheAxisEnd) {
    EXPECT_TRUE(ShownTexts(*chart).empty()) << "the default view has plain labels alone";
    const int width = chart->PlotArea().width();
    for (int i = 0; i < 160; ++i) {
        chart->Interaction()->ZoomCentred(toolkit::ChartInteraction::kWheelZoom);
    }
    Settle();
    ExpectReadable();
    const auto shown = ShownTexts(*chart);
    ASSERT_EQ(shown.size(), 2u);
    const QRect plot = chart->PlotArea();
    // The x axis' below its labels at the right end, the y axis' above the plot at its top: as
    // they look on screen, 10 and a raised power.
    for (const auto& [text, rect] : shown) {
        EXPECT_TRUE(text.contains(QStringLiteral("×10⁻¹¹"))) << text.toStdString();
        if (rect.top() > plot.bottom()) {
            EXPECT_NEAR(rect.right(), plot.right() + 1, 1) << text.toStdString();
            EXPECT_GT(rect.top(),
                      plot.bottom() + QFontMetrics(chart->xAxis->tickLabelFont()).height());
            EXPECT_LE(rect.bottom(), chart->height());
        } else {
            EXPECT_LT(rect.bottom(), plot.top() - 4) << text.toStdString();
            EXPECT_GE(rect.top(), chart->axisRect()->outerRect().top());
        }
    }
    // The labels stay short: the plot keeps about its width.
    EXPECT_GE(chart->PlotArea().width(), width - 12);
    // And back out, the offsets go.
    chart->Interaction()->RestoreScale();
    Settle();
    EXPECT_TRUE(ShownTexts(*chart).empty());
    EXPECT_EQ(chart->PlotArea().width(), width);
}

TEST(ViewLimitsFit, AWidthThatMustChangeKeepsTheFixedPointInPlace) {
    const QCPRange data(0, 10);
    const QCPRange current(4, 6);
    // Asked for a range a thousand times narrower than allowed about 5, with 5.5 fixed at 3/4.
    const double narrowest = ViewLimits::Narrowest(5.0);
    const QCPRange wanted(5.5 - 0.75 * narrowest / 1000, 5.5 + 0.25 * narrowest / 1000);
    const QCPRange fitted = ViewLimits::Fit(wanted, current, data, 5.5);
    EXPECT_NEAR(fitted.size(), ViewLimits::Narrowest(5.5), 1e-6 * narrowest);
    // (as far as a range of a few thousand units in the last place resolves it)
    EXPECT_NEAR((5.5 - fitted.lower) / fitted.size(), 0.75, 1e-3);
    // A view already narrower than the limit (tiny data) is not widened by a pan.
    const QCPRange tiny(1e-20, 2e-20);
    EXPECT_EQ(ViewLimits::Fit(tiny + 1e-21, tiny, tiny, 0).size(), (tiny + 1e-21).size());
    // Far out of the data, the range is brought back inside the widest view.
    const QCPRange outer = ViewLimits::Outermost(data);
    const QCPRange away = ViewLimits::Fit(QCPRange(1e9, 1e9 + 10), current, data, 0);
    EXPECT_EQ(away.upper, outer.upper);
    EXPECT_DOUBLE_EQ(away.size(), 10);
}

} // namespace
