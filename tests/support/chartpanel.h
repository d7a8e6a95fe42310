#pragma once
// A chart where the main form places it, for tests of the chart on its own: a 738 x 475 panel
// holding a TChart at (24, 8), 689 x 385, with two empty series in the chart's default colours.
// A fresh one per test; a fixture built on it makes the settings its tests need in SetUp() and
// shows the panel there or through Render().

#include "toolkit/chart/plot/tlineseries.h"
#include "toolkit/chart/tchart.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace testing_fixtures {

class ChartPanel : public ::testing::Test {
protected:
    enum class Background {
        Default,    // the platform's window colour
        ButtonFace, // the main form's colour, clBtnFace
    };

    // The chart takes the panel's colour as its background (ParentColor).
    explicit ChartPanel(Background background = Background::Default);

    // Titles and colours the series as the main form's creation handler does: the function in
    // red, the derivative in blue.
    void TitleSeriesAsTheMainForm();
    // That, and the main form's two title lines in place of the chart's title.
    void TitleAsTheMainForm();
    // Shows the panel if it is not yet shown, lets the queued redraws run and returns the chart
    // as drawn, in opaque RGB.
    QImage Render();

    std::unique_ptr<QWidget> panel;
    toolkit::TChart* chart = nullptr;
    toolkit::TLineSeries* series1 = nullptr;
    toolkit::TLineSeries* series2 = nullptr;
};

} // namespace testing_fixtures
