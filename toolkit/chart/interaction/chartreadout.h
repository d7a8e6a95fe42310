#pragma once
// The trace readout of a chart. While the pointer is over the plot area and some active series
// has points, it shows a vertical line at the sampled x of the first such series that lies
// nearest the pointer (by horizontal pixel distance), a dot (a 5-pixel circle) on every active
// series at that x, and beside the line a box like the legend's with "x = <x>" and one row
// "<series title>: <y>" per active series, each value in its series' colour, to 6 significant
// digits. It reads only what is there: with no sample within kReach pixels of the pointer (in
// x), or with the pointer beyond the first or last sample of that series, it shows nothing.
//
// The keys can put it at a sample instead (SetSample), where it stays, beside the dot of the
// first series, until the pointer moves over the plot or Clear() hides it.
//
// A series that has no point at exactly that x shows the point at its own nearest x; where
// several points share an x, the first of them is shown. The readout lives on the chart's overlay
// layer: following the pointer redraws that layer alone, never the series or the axes. It is
// worked out afresh at every drawing, so it follows new points and new axis ranges by itself.

#include "toolkit/chart/interaction/overlaypart.h"

#include <qcustomplot.h>

#include <QPointF>
#include <QRect>
#include <QString>

#include <optional>
#include <vector>

namespace toolkit {

class ChartPlot;
class PointStore;
class TLineSeries;

class ChartReadout : public OverlayPart {
    Q_OBJECT

public:
    // One series' entry in a reading.
    struct Value {
        const TLineSeries* series = nullptr;
        double x = 0; // the series' own x nearest the reading's x: equal to it when it has that x
        double y = 0; // y of the first point at x
    };
    // What the readout shows.
    struct Reading {
        double x = 0;              // a sampled x of the first active series with points
        std::vector<Value> values; // one per active series with points, in chart order
    };

    // Hidden until SetPointer(); placed on `chart`'s overlay layer.
    explicit ChartReadout(ChartPlot& chart);

    // getters:
    // The pointer position the readout follows, in chart pixels; nothing once it has left.
    std::optional<QPointF> Pointer() const { return m_pointer; }
    // The sampled x the keys have put the readout at; nothing while it follows the pointer.
    std::optional<double> Sample() const { return m_sample; }
    // The sampled x (of the first active series with points) `steps` distinct x values right of
    // the one the readout shows, left for negative steps, stopping at the first and last; while
    // it shows none, the one nearest the middle of the visible x range. Nothing without points.
    std::optional<double> SampleAfter(int steps) const;
    // The first or last sampled x of that series.
    std::optional<double> EndSample(bool last) const;
    // The reading at Sample() when it is visible, else for the pointer where it is now: nothing
    // while the pointer is away from the plot area, while no active series has a point with a
    // finite x, when the nearest one lies outside the visible x range or more than kReach pixels
    // across from the pointer, or when the pointer is beyond that series' first or last sample.
    std::optional<Reading> Current() const;
    bool Empty() const override { return !Current().has_value(); }
    // Where the box of Current() is drawn, shadow included, in chart pixels: beside the line,
    // inside the plot area's frame. Empty when there is no reading.
    QRect Box() const;
    // The text of each row of the box, top to bottom: "x = ..." and then "<title>: <y>".
    QStringList Rows() const;
    static constexpr int kSignificantDigits = 6;
    static constexpr int kDotRadius = 2; // a dot 2 * 2 + 1 = 5 pixels across
    // How far, in pixels across, a sample may lie from the pointer and still be read.
    static constexpr double kReach = 5;

    // actions:
    // Follows the pointer at `position` (chart pixels); redraws the overlay when that may change
    // what is shown.
    void SetPointer(QPointF position);
    // The pointer has left: hides the readout that follows it.
    void ClearPointer();
    // Shows the readout at sampled x `x`, whatever the pointer does.
    void SetSample(double x);
    // Hides the readout, whether it follows the pointer or the keys.
    void Clear();
    // Redraws the overlay if the readout is shown: for new points that left the axes as they were
    // and so redrew the series alone.
    void Refresh();

signals:
    // The readout was drawn anew: it may show other text, or have appeared or gone.
    void Changed();

protected:
    // reimplemented virtual methods:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override;
    void draw(QCPPainter* painter) override;

private:
    struct Row {
        QString label; // drawn in the legend's text colour
        QString value; // drawn in `colour`
        QColor colour;
    };

    const TLineSeries* ReferenceSeries() const;
    // The sampled x of `points` the pointer reads, as Current() describes.
    std::optional<double> PointedX(const PointStore& points) const;
    std::vector<Row> RowsOf(const Reading& reading) const;
    QRect BoxFor(const Reading& reading, const std::vector<Row>& rows) const;
    QFont Font() const;
    void DrawDots(QCPPainter& painter, const Reading& reading) const;
    void DrawBox(QCPPainter& painter, const std::vector<Row>& rows, const QRect& box) const;
    // Redraws the overlay unless the readout was hidden and stays hidden.
    void Redraw(bool wasShown);

    ChartPlot& m_chart;
    std::optional<QPointF> m_pointer;
    std::optional<double> m_sample;
};

} // namespace toolkit
