#pragma once
// A chart for tests of what the pointer shows over it (readout, tangent): a 560 x 340 form in the
// button-face colour holding a 540 x 320 TChart at (10, 10), with no series. A fixture built on
// it adds its series in SetUp() and then calls ShowForm().

#include "toolkit/base/colour.h"
#include "toolkit/chart/plot/tlineseries.h"
#include "toolkit/chart/tchart.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace testing_fixtures {

class HoverChart : public ::testing::Test {
protected:
    HoverChart();

    // A series of the chart with this title and colour.
    toolkit::TLineSeries* AddSeries(const char* title, TColor colour);
    // Shows the form, waits until it is on screen and lets the queued redraws run.
    void ShowForm();
    // A pointer move over the chart with no button held; the pointer leaving the chart.
    void Hover(QPoint at);
    void Leave();
    // The chart as drawn, in opaque RGB.
    QImage Image() const;

    std::unique_ptr<QWidget> m_form;
    toolkit::TChart* chart = nullptr;
};

} // namespace testing_fixtures
