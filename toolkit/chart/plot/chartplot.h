#pragma once
// toolkit/chart/plot/: the drawn chart and its line series (tlineseries.h), below the rooms that
// work on them (export/, interaction/, accessibility/) and the chart panel TChart above them all.
//
// A chart panel on QCustomPlot: a title of text lines at the top, a legend at the right, and a
// flat plot area framed by its back wall, with bottom (x) and left (y) axes that scale to exactly
// the smallest and largest values of all active series. The series are TLineSeries.
//
// Changes are marked, not painted: a setting, a title line or a series' title or colour asks for
// one queued full redraw; added points ask for one queued redraw of the series alone, which
// becomes a full redraw only when the axis ranges have changed. The series are drawn on a buffered
// layer of their own, so redrawing them leaves the title, legend and axes as they are.
//
// Any size works: where the plot area has no room the chart draws what fits (no curve in an empty
// plot area; the legend only where it fits whole beside a plot area of some width), and tick
// labels are thinned out until they do not overlap; what they leave out in a deep zoom is written
// once at the axis' end (TickOffsets). The chart is laid out for its own size even while it has
// never been shown.
//
// Drawing never lets an exception through QCustomPlot, which would leave its painters and its
// replot state behind: the chart's parts hand what they throw to DrawingFailed() and draw on.
// After a replot the chart throws it again from a queued call, where the application's handler
// reports it; a drawing for a picture (toPainter, toPixmap) throws it once the painter is back in
// the state it was given in.

#include "toolkit/base/colour.h"
#include "toolkit/chart/render/legendbox.h"
#include "toolkit/chart/settings/tchartlegend.h"
#include "toolkit/chart/settings/tcharttitle.h"
#include "toolkit/chart/settings/tchartwall.h"

#include <qcustomplot.h>

#include <QList>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace toolkit {

class TickOffsets;
class TLineSeries;

class ChartPlot : public QCustomPlot {
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(int TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool View3D READ View3D WRITE SetView3D)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(toolkit::TChartTitle* Title READ Title CONSTANT)
    Q_PROPERTY(toolkit::TChartWall* BackWall READ BackWall CONSTANT)
    Q_PROPERTY(toolkit::TChartLegend* Legend READ Legend CONSTANT)

public:
    // A chart placed on OwnerWidget(owner). It takes no keyboard focus.
    explicit ChartPlot(QObject* owner);
    ~ChartPlot() override;

    // getters:
    int Left() const { return x(); }
    int Top() const { return y(); }
    int Width() const { return width(); }
    int Height() const { return height(); }
    int TabOrder() const { return m_tabOrder; }
    // Kept as a setting: the chart is always drawn flat.
    bool View3D() const { return m_view3D; }
    // The background, used when ParentColor is false (or the chart has no parent).
    TColor Color() const { return m_color; }
    // Whether the background is the parent widget's colour (the default).
    bool ParentColor() const { return m_parentColor; }
    TChartTitle* Title() const { return m_title; }
    TChartWall* BackWall() const { return m_backWall; }
    TChartLegend* Legend() const { return m_legendSettings; }
    // The series in the order they belong to the chart: drawing order and legend order.
    int SeriesCount() const { return static_cast<int>(m_series.size()); }
    TLineSeries* Series(int index) const { return m_series.at(index); }
    // The plot area in logical pixels, its frame included: the series are clipped to it, and
    // the ends of the axis ranges lie on the frame. Empty when the chart has no room for it.
    QRect PlotArea() const;
    // Whether some active series has a point to show, so that the axes have a range.
    bool HasData() const { return m_hasData; }
    // What lies behind the series: the back wall's colour, or the chart's background where the
    // wall is clear.
    QColor PlotBackgroundColour() const;
    QCPLayer* SeriesLayer() const { return m_seriesLayer; }
    // Whether the chart is being drawn for a picture (toPainter, toPixmap), not on screen.
    bool DrawingElsewhere() const { return m_drawingElsewhere; }
    // Whether the axes follow the data (the default) or keep the ranges set on xAxis and yAxis.
    bool AutomaticAxes() const { return m_automaticAxes; }
    // The default colour of the index-th series: red, green, yellow, blue, ...
    static TColor PaletteColour(int index);

    // setters:
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);
    void SetTabOrder(int tabOrder) { m_tabOrder = tabOrder; }
    void SetView3D(bool view3D) { m_view3D = view3D; }
    void SetColor(TColor color);
    void SetParentColor(bool parentColor);
    void SetAutomaticAxes(bool automatic);

    // actions:
    // Asks for one full redraw after the current event handler, as replot(rpQueuedReplot) does,
    // but draws none if the chart has been replotted in full by then (as it is when first shown,
    // or by a replot that QCustomPlot queued itself).
    void QueueReplot();
    // Records that series gained points and queues one redraw for them (none if a redraw is
    // already queued). Cheap enough to call for every point.
    void SeriesChanged();
    // The redraw SeriesChanged() queued: the series layer alone while the axis ranges stay as
    // they are, else a full replot; nothing when a full replot has drawn the points since, or
    // when no series draws otherwise than the screen shows (every added point repeated what its
    // pixel column drew already).
    void RedrawSeries();
    // Records what a part of the chart threw while drawing (the first of a drawing is kept), to
    // be thrown again once the drawing is over.
    void DrawingFailed(std::exception_ptr error);
    // Runs `draw` for a part of the chart; what it throws goes to DrawingFailed().
    template <typename Draw> void DrawGuarded(Draw draw) {
        try {
            draw();
        } catch (...) {
            DrawingFailed(std::current_exception());
        }
    }

signals:
    // The series layer was redrawn on its own, the rest of the chart left as it was.
    void SeriesLayerReplotted();
    // Points added to the series are on screen now: drawn by a redraw of the series layer, or
    // found to draw no pixel that the screen does not show already. A full replot says so by
    // afterReplot().
    void PointsShown();

protected:
    // reimplemented virtual methods:
    void updateLayout() override;
    void draw(QCPPainter* painter) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class ChartInteraction; // lays the chart out to keep a point under the pointer
    friend class TLineSeries;

    struct Ranges {
        bool has = false;
        QCPRange x;
        QCPRange y;
    };

    void BuildLayout();
    void StyleAxes();
    void AttachSeries(TLineSeries* series);
    void DetachSeries(TLineSeries* series);
    void ApplySettings();
    void SyncTitle();
    void SyncLegend();
    void LayOut();
    bool LegendFits() const;
    // Whether neighbouring tick labels of `axis` overlap, or come closer than a gap.
    bool LabelsCrowd(const QCPAxis& axis) const;
    // Throws, from a queued call, what DrawingFailed() recorded in the drawing just done.
    void ReportFailureLater();
    // What the first frame with data would otherwise do first, done once the chart is shown.
    void PrepareForData();
    void ApplyMargins();
    Ranges DataRanges() const;
    bool RangesCurrent(const Ranges& ranges) const;
    void ApplyRanges(const Ranges& ranges);
    bool AdjustTickCounts();
    QColor BackgroundColour() const;
    void ReplotIfQueued();
    // A full replot is on its way, queued by QueueReplot() or by replot(rpQueuedReplot).
    bool ReplotPending() const { return m_replotQueued || mReplotQueued; }

    TChartTitle* m_title;
    TChartWall* m_backWall;
    TChartLegend* m_legendSettings;
    QList<TLineSeries*> m_series;

    QCPLayoutGrid* m_titleGrid = nullptr;
    QCPLayoutGrid* m_body = nullptr;
    QCPLayoutGrid* m_legendColumn = nullptr;
    LegendBox* m_legend = nullptr;
    QCPLayer* m_seriesLayer = nullptr;
    std::unique_ptr<TickOffsets> m_tickOffsets;

    int m_tabOrder = 0;
    bool m_view3D = false;
    TColor m_color = clBtnFace;
    bool m_parentColor = true;
    bool m_automaticAxes = true;
    bool m_titleDirty = true;
    bool m_hasData = false;
    bool m_laidOut = false;
    bool m_replotQueued = false; // by QueueReplot(), and not drawn since
    bool m_seriesRedrawQueued = false;
    bool m_closing = false;          // in the destructor
    bool m_legendRoom = true;        // the legend fits beside the plot area at this size
    bool m_drawingElsewhere = false; // in draw(): laid out for a picture, not for the widget
    bool m_painted = false;          // the widget has shown its first frame
    bool m_prepared = false;         // and PrepareForData() has run since
    std::exception_ptr m_failure;    // what the drawing in progress threw
};

} // namespace toolkit
