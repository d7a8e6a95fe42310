#pragma once
// toolkit/chart/interaction/: what the mouse and keys do on a chart: zoom and pan here, within
// the view limits (viewlimits.h), the rubber band of a zoom drag (rubberband.h), the trace
// readout (chartreadout.h) and the tangent at it (tangentline.h), all drawn on the overlay layer
// (overlaypart.h); the Copy and Save keys (chartshortcuts.h), the chart's menu (chartmenu.h) and
// what the save dialogs and the menu remember between sessions (exportmemory.h).
//
// What the mouse does on a chart:
//
// - A left-button drag that starts on the plot area and ends more than kZoomThreshold pixels
//   to the right of its start and more than kZoomThreshold pixels below it zooms into the rectangle
//   dragged (the rubber band shows it meanwhile); any other left drag, and a left click, restores
//   the automatic scale.
// - A right-button drag pans: the data point under the pointer at the press stays under it. The
//   pan starts once the pointer has moved QApplication::startDragDistance() pixels; a right
//   click that ends before that asks for the chart's menu (MenuRequested).
// - The wheel zooms both axes around the point under the pointer, which stays where it is: each
//   notch towards the screen keeps kWheelZoom of both ranges, each notch back widens them by
//   1 / kWheelZoom.
// - A double-click on the plot area restores the automatic scale.
// - Esc cancels a drag in progress and leaves the view as it was before the drag.
// - Moving the pointer over the plot area shows the trace readout, and with it the tangent at the
//   point it reads once the tangent has been given a curve and its slope (TangentLine). The
//   pointer merely entering the chart (as when a window opens under it) shows nothing until it
//   moves.
//
// Every zoom and pan keeps to ViewLimits: it stops where the view would be too narrow for
// doubles to resolve with room to spare, or too wide for the data to be seen.
//
// The views made (by a zoom of any kind, a pan, a restore of the automatic scale) are kept, the
// last kViews of them, and GoBack() and GoForward() (the menu's, ChartMenu) step through them as a
// browser does through pages: a new view made after stepping back drops those ahead. A run of
// wheel notches with nothing in between makes one view. The automatic scale is kept as such, so
// that going back to it shows the data as they are then: new points leave the history alone.
//
// The keys drive the readout too, wherever the focus is in the window: Left and Right show it at
// the sample nearest the middle of the view, then move it one sample (one x) at a time, ten with
// Shift; Home and End take it to the first and last sample; a view that does not show that sample
// moves sideways until it does. Esc hides it; moving the pointer over the plot hands it back to
// the pointer.
//
// While zoomed or panned the axes keep their ranges as new points arrive, until the scale is
// restored. The chart never takes the keyboard focus: Esc is caught by an application-wide event
// filter that exists only while a drag is in progress, so outside a drag every key goes where it
// went before, but for the readout's keys above. Nothing here draws on the series' layer; the
// band and the readout are on the overlay layer.

#include <QObject>
#include <QPointF>

#include <memory>
#include <optional>
#include <vector>

#include <qcustomplot.h>

class QMouseEvent;
class QWheelEvent;

namespace toolkit {

class ChartReadout;
class RubberBand;
class TangentLine;
class ChartPlot;

class ChartInteraction : public QObject {
    Q_OBJECT

public:
    enum class Drag { None, Zoom, Pan };

    // Mouse interaction for `chart`, which owns it; turns on mouse tracking for the readout.
    explicit ChartInteraction(ChartPlot& chart);
    ~ChartInteraction() override;

    // getters:
    Drag Dragging() const { return m_drag; }
    ChartReadout* Readout() const { return m_readout; }
    RubberBand* Band() const { return m_band; }
    // The tangent drawn at the readout, beneath it.
    TangentLine* Tangent() const { return m_tangent; }
    // A zoom drag must go further than this, in pixels, both to the right and downwards.
    static constexpr int kZoomThreshold = 16;
    // Share of each range one wheel notch (120 eighths of a degree) towards the screen keeps.
    static constexpr double kWheelZoom = 0.85;
    // How many views the history keeps.
    static constexpr int kViews = 100;
    // Whether there is a view to go back or forward to.
    bool CanGoBack() const;
    bool CanGoForward() const;

    // actions:
    // The axes follow the data again.
    void RestoreScale();
    // Scales both axis ranges by `factor` (below 1 zooms in) about the data point under `pixel`
    // (chart pixels), which stays where it is: what a wheel turn does there. Keeps to ViewLimits;
    // does nothing without data or during a drag.
    void ZoomAbout(QPointF pixel, double factor);
    // Scales both axis ranges by `factor` about their centres, which stay where they are: what
    // the zoom keys and the menu do. Keeps to ViewLimits; does nothing without data or during a
    // drag.
    void ZoomCentred(double factor);
    // Shows the view before or after the one shown in the history; the one shown is kept first
    // when it is not there yet.
    void GoBack();
    void GoForward();
    // What the readout's keys do: shows the readout at sampled x `x`, moving the view sideways
    // to show it; nothing without an x or during a drag.
    void ShowSample(std::optional<double> x);
    // Shows these ranges, with the automatic scale off, brought within ViewLimits (a width that
    // has to change keeps the anchor's data point, else the centre, in place) and then, if
    // given, shifts them so that the anchor's data point lies at its pixel. Every zoom and pan
    // comes through here.
    struct Anchor {
        QPointF data;
        QPointF pixel;
    };
    void SetView(const QCPRange& x, const QCPRange& y, const Anchor* anchor = nullptr);
    // Ends a drag in progress without zooming or restoring; a pan goes back to the view it
    // started from. Does nothing outside a drag.
    void CancelDrag();

signals:
    // A right click that did not pan, at `position` in chart pixels.
    void MenuRequested(QPoint position);

protected:
    // reimplemented virtual methods:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Press(const QMouseEvent& event);
    void Move(const QMouseEvent& event);
    void Release(const QMouseEvent& event);
    void DoubleClick(const QMouseEvent& event);
    bool Wheel(const QWheelEvent& event);
    // Whether the pointer has gone far enough from `start` for a drag rather than a click.
    static bool Beyond(QPointF position, QPointF start);
    bool OnPlotArea(QPointF position) const;

    void Hover(QPointF position);
    void BeginDrag(Drag kind, QPointF position);
    void EndDrag();
    Qt::MouseButton DragButton() const;

    QPointF DataAt(QPointF pixel) const;
    void Zoom(QPointF from, QPointF to);
    void PanTo(QPointF position);
    // The view now, as the history keeps it.
    struct View {
        bool automatic = true;
        QCPRange x;
        QCPRange y;
        bool operator==(const View& other) const;
    };
    View Shown() const;
    // Keeps the view shown as the history's newest, unless it is the one there; `wheel`: in place
    // of the one there if that came from the wheel too.
    void Remember(bool wheel = false);
    void Show(const View& view);
    // The ranges moved inside ViewLimits::Outermost() where a shift has taken them out.
    void KeepInside();
    // The ranges moved so that the anchor holds in the layout they give: tick labels of another
    // width move the plot area's edges, and so what lies under a pixel.
    void KeepUnder(const Anchor& anchor);

    ChartPlot& m_chart;
    ChartReadout* m_readout;
    RubberBand* m_band;
    TangentLine* m_tangent;
    Drag m_drag = Drag::None;
    QPointF m_start;   // where the drag began, chart pixels
    QPointF m_grabbed; // the data point under it
    QCPRange m_startX; // the view when it began
    QCPRange m_startY;
    bool m_startAutomatic = true;
    bool m_panned = false; // the pan has moved the view
    // Where the right button went down on the chart, while it is held.
    std::optional<QPointF> m_rightPress;
    // Watches the application's keys for Esc while a drag is in progress; none otherwise.
    std::unique_ptr<QObject> m_escapeFilter;
    std::vector<View> m_views{View{}}; // oldest first
    std::size_t m_viewAt = 0;          // the one shown, or shown last
    bool m_wheeled = false;            // it came from the wheel
};

} // namespace toolkit
