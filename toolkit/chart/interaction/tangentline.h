#pragma once
// The tangent at the trace readout. Given a curve and the series that holds its slope (its
// derivative, sampled at the same abscissae), while the readout shows the curve's point
// (x0, y0) and the slope series has a point y'0 at exactly x0, the chart shows the line
//
//     y = y0 + y'0 * (x - x0)
//
// across the plot area: one pixel wide, dashed, in a muted tone of the curve's colour (half its
// colour, half the plot's background), clipped to the plot area, beneath the readout's line,
// dots and box. It follows the pointer with the readout and goes with it. Like the readout it
// lives on the overlay layer, which exports, copies and saves leave out.

#include "toolkit/chart/interaction/overlaypart.h"

#include <qcustomplot.h>

#include <QColor>
#include <QLineF>
#include <QPointer>

#include <optional>

namespace toolkit {

class ChartReadout;
class ChartPlot;
class TLineSeries;

class TangentLine : public OverlayPart {
    Q_OBJECT

public:
    // Shown, but without a curve until SetSeries(); placed on `chart`'s overlay layer beneath
    // everything already there (the readout).
    TangentLine(ChartPlot& chart, const ChartReadout& readout);

    // getters:
    const TLineSeries* Curve() const;
    const TLineSeries* Slope() const;
    // Whether the tangent is switched on (the default).
    bool Shown() const { return m_shown; }
    // The segment drawn now, in chart pixels, its ends on the plot area's frame; nothing while
    // no tangent shows.
    std::optional<QLineF> Segment() const;
    bool Empty() const override { return !Segment().has_value(); }
    // The colour it is drawn in now.
    QColor Colour() const;

    // setters:
    // The curve whose tangent is drawn, and the series of its slope; a null one switches the
    // tangent off until both are given. Both must belong to the chart.
    void SetSeries(const TLineSeries* curve, const TLineSeries* slope);
    // Switches the tangent on or off; redraws the overlay when that changes what is shown.
    void SetShown(bool shown);

protected:
    // reimplemented virtual methods:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override;
    void draw(QCPPainter* painter) override;

private:
    // The sample (x0, y0, y'0) the readout shows, as a point and a slope.
    struct Sample {
        double x = 0;
        double y = 0;
        double slope = 0;
    };
    std::optional<Sample> Current() const;
    void Redraw();

    ChartPlot& m_chart;
    const ChartReadout& m_readout;
    QPointer<const TLineSeries> m_curve;
    QPointer<const TLineSeries> m_slope;
    bool m_shown = true;
};

} // namespace toolkit
