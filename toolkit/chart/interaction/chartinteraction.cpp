/*
 * Turns mouse, wheel and key input on a chart into zooming, panning, readouts and a history of
 * views. Mouse events reach eventFilter, which passes them to handlers that share one drag state:
 * BeginDrag records the view and the grabbed point, and EndDrag or CancelDrag closes the drag.
 * Changes to explicit axis ranges go through SetView, which fits them to the data and turns
 * automatic axes off, while RestoreScale turns them on again. Remember then stores the resulting
 * view so that GoBack and GoForward can step through it; it must run after the axes have changed,
 * since it reads them.
 */
#include "toolkit/chart/interaction/chartinteraction.h"

#include "toolkit/chart/interaction/chartreadout.h"
#include "toolkit/chart/interaction/rubberband.h"
#include "toolkit/chart/interaction/tangentline.h"
#include "toolkit/chart/interaction/viewlimits.h"
#include "toolkit/chart/plot/chartplot.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcut>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace toolkit {
namespace {

constexpr double kNotch = 120; // angle delta of one wheel notch, eighths of a degree

// `range` scaled by `factor` about `centre`, which stays where it is.
QCPRange ScaledAbout(const QCPRange& range, double factor, double centre) {
    // With the range 0 to 10, factor 0.5 and centre 2, the result is 1 to 6: the centre is still a
    // fifth of the way along. A factor below 1 zooms in, one above 1 zooms out.
    return QCPRange(centre + (range.lower - centre) * factor,
                    centre + (range.upper - centre) * factor);
}

// Calls back on Esc pressed anywhere in the application, and swallows it, for as long as it
// exists: the chart never has the keyboard focus, so Esc goes to whichever widget has it.
class EscapeFilter : public QObject {
public:
    explicit EscapeFilter(std::function<void()> onEscape)
        : m_onEscape(std::move(onEscape)) {
        qApp->installEventFilter(this);
    }
    ~EscapeFilter() override {
        // qApp is null once the application object is gone, and then there is nothing to remove
        // the filter from.
        if (qApp != nullptr) {
            qApp->removeEventFilter(this);
        }
    }
    EscapeFilter(const EscapeFilter&) = delete;
    EscapeFilter& operator=(const EscapeFilter&) = delete;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        const bool key =
            event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
        if (!key || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) {
            return false;
        }
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept(); // no shortcut takes it: the key press follows and is caught here
        } else {
            // The call ends the drag, which deletes this filter: it runs from a copy, and nothing
            // of the filter is used after it.
            const std::function<void()> onEscape = m_onEscape;
            onEscape();
        }
        return true;
    }

private:
    std::function<void()> m_onEscape;
};

} // namespace

ChartInteraction::ChartInteraction(ChartPlot& chart)
    : QObject(&chart)
    , m_chart(chart)
    , m_readout(new ChartReadout(chart))
    , m_band(new RubberBand(chart))
    , m_tangent(new TangentLine(chart, *m_readout)) {
    // Without tracking, Qt sends move events only while a button is held, and Hover would not
    // follow the free pointer.
    chart.setMouseTracking(true);
    chart.installEventFilter(this);
    connect(&chart, &ChartPlot::PointsShown, m_readout, &ChartReadout::Refresh);
    // The chart is the shortcut's parent, so the keys work while its window is active, whichever
    // widget there has the focus. With this object as the context, the action is disconnected if
    // this object goes first.
    const auto key = [this](QKeyCombination keys, auto action) {
        return new QShortcut(QKeySequence(keys), &m_chart, this, action, Qt::WindowShortcut);
    };
    constexpr int kShiftStep = 10;
    key(Qt::Key_Left, [this] { ShowSample(m_readout->SampleAfter(-1)); });
    key(Qt::Key_Right, [this] { ShowSample(m_readout->SampleAfter(1)); });
    key(Qt::SHIFT | Qt::Key_Left, [this] { ShowSample(m_readout->SampleAfter(-kShiftStep)); });
    key(Qt::SHIFT | Qt::Key_Right, [this] { ShowSample(m_readout->SampleAfter(kShiftStep)); });
    key(Qt::Key_Home, [this] { ShowSample(m_readout->EndSample(false)); });
    key(Qt::Key_End, [this] { ShowSample(m_readout->EndSample(true)); });
    // Esc is the readout's only while it shows: a shortcut, even a disabled one, takes its key.
    QShortcut* escape = key(Qt::Key_Escape, [this] { m_readout->Clear(); });
    escape->setKey(QKeySequence());
    connect(m_readout, &ChartReadout::Changed, escape, [this, escape] {
        escape->setKey(m_readout->Current() ? QKeySequence(Qt::Key_Escape) : QKeySequence());
    });
}

ChartInteraction::~ChartInteraction() = default;

void ChartInteraction::RestoreScale() {
    m_chart.SetAutomaticAxes(true);
    Remember();
}

// Two automatic views are equal whatever their ranges, so a change of the ranges alone under
// automatic axes adds no step to the history.
bool ChartInteraction::View::operator==(const View& other) const {
    return automatic == other.automatic && (automatic || (x == other.x && y == other.y));
}

ChartInteraction::View ChartInteraction::Shown() const {
    return {m_chart.AutomaticAxes(), m_chart.xAxis->range(), m_chart.yAxis->range()};
}

// Records the view now shown, unless it equals the current entry. A wheel step that follows
// another overwrites that entry, so one turn of the wheel is undone as a whole.
void ChartInteraction::Remember(bool wheel) {
    const View shown = Shown();
    if (shown == m_views.at(m_viewAt)) {
        return;
    }
    if (!(wheel && m_wheeled)) {
        // Drops the views ahead of the current one, as a new view starts a new branch: with A, B,
        // C and B current, a new view D leaves A, B, D.
        m_views.resize(++m_viewAt);
        m_views.emplace_back();
        if (m_views.size() > static_cast<std::size_t>(kViews)) {
            // Over the limit, the oldest view goes; the index moves down with the rest so that it
            // still names the new last entry.
            m_views.erase(m_views.begin());
            --m_viewAt;
        }
    }
    m_views.at(m_viewAt) = shown;
    m_wheeled = wheel;
}

bool ChartInteraction::CanGoBack() const {
    // Even at the first entry there is a way back when the chart has moved since, as after a
    // scroll by ShowSample, which is not recorded.
    return m_chart.HasData() && (m_viewAt > 0 || !(Shown() == m_views.at(m_viewAt)));
}

bool ChartInteraction::CanGoForward() const {
    // Once the shown view differs from the current entry, the views ahead no longer follow from
    // it, so there is no way forward.
    return m_chart.HasData() && m_viewAt + 1 < m_views.size() && Shown() == m_views.at(m_viewAt);
}

void ChartInteraction::GoBack() {
    if (m_drag == Drag::None && CanGoBack()) {
        // Stores a view not yet recorded as the newest entry first. The step back then lands on
        // the entry before it, and GoForward can return to it.
        Remember();
        Show(m_views.at(--m_viewAt));
    }
}

void ChartInteraction::GoForward() {
    if (m_drag == Drag::None && CanGoForward()) {
        Show(m_views.at(++m_viewAt));
    }
}

void ChartInteraction::Show(const View& view) {
    // Ends the run of wheel steps, so that the next one adds an entry instead of overwriting the
    // one just returned to.
    m_wheeled = false;
    if (view.automatic) {
        m_chart.SetAutomaticAxes(true);
    } else {
        SetView(view.x, view.y);
    }
}

void ChartInteraction::CancelDrag() {
    if (m_drag == Drag::None) {
        return;
    }
    // Only a pan has moved the axes by now; a zoom drag changes nothing but the band before its
    // release. A view that was automatic goes through RestoreScale, because SetView would leave
    // the axes fixed.
    if (m_drag == Drag::Pan && m_panned) {
        if (m_startAutomatic) {
            RestoreScale();
        } else {
            SetView(m_startX, m_startY);
        }
    }
    EndDrag();
}

bool ChartInteraction::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &m_chart) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        Press(*static_cast<QMouseEvent*>(event));
        break;
    case QEvent::MouseMove:
        Move(*static_cast<QMouseEvent*>(event));
        break;
    case QEvent::MouseButtonRelease:
        Release(*static_cast<QMouseEvent*>(event));
        break;
    case QEvent::MouseButtonDblClick:
        DoubleClick(*static_cast<QMouseEvent*>(event));
        break;
    case QEvent::Wheel:
        return Wheel(*static_cast<QWheelEvent*>(event));
    case QEvent::Leave:
        m_readout->ClearPointer();
        break;
    case QEvent::Hide:
        // A hidden chart cannot count on getting the release, so a press or drag still open is
        // given up here.
        m_rightPress.reset();
        CancelDrag();
        m_readout->Clear();
        break;
    default:
        break;
    }
    return false; // QCustomPlot still sees every event and emits its signals
}

void ChartInteraction::Press(const QMouseEvent& event) {
    if (event.button() == Qt::RightButton && m_drag == Drag::None) {
        // The same right press may become a click or a pan; Release measures the distance from
        // this point to help tell which.
        m_rightPress = event.position();
    }
    if (m_drag != Drag::None || !OnPlotArea(event.position())) {
        return; // a second button during a drag, or a press off the plot
    }
    if (event.button() == Qt::LeftButton) {
        BeginDrag(Drag::Zoom, event.position());
    } else if (event.button() == Qt::RightButton && m_chart.HasData()) {
        BeginDrag(Drag::Pan, event.position());
    }
}

void ChartInteraction::Move(const QMouseEvent& event) {
    if (m_rightPress && !event.buttons().testFlag(Qt::RightButton)) {
        m_rightPress.reset(); // the release went elsewhere
    }
    if (m_drag == Drag::None) {
        Hover(event.position());
        return;
    }
    if (!event.buttons().testFlag(DragButton())) {
        CancelDrag(); // the release went elsewhere
        Hover(event.position());
        return;
    }
    if (m_drag == Drag::Zoom) {
        // Normalized because the pointer may be left of or above the start, which would give a
        // negative width or height.
        m_band->SetRect(QRect(m_start.toPoint(), event.position().toPoint()).normalized());
    } else {
        PanTo(event.position());
    }
}

void ChartInteraction::Release(const QMouseEvent& event) {
    if (event.button() == Qt::RightButton && m_rightPress) {
        const bool clicked = !m_panned && !Beyond(event.position(), *m_rightPress);
        m_rightPress.reset();
        if (clicked) {
            CancelDrag();
            emit MenuRequested(event.position().toPoint());
            return;
        }
    }
    if (m_drag == Drag::None || event.button() != DragButton()) {
        return;
    }
    const Drag drag = m_drag;
    // EndDrag resets the kind of drag, hence the copy taken before it.
    EndDrag();
    if (drag == Drag::Zoom) {
        const QPointF moved = event.position() - m_start;
        // Only a drag to the right and down, past the threshold in both directions, zooms. One to
        // the left or up, or a plain click, restores the automatic scale.
        if (moved.x() > kZoomThreshold && moved.y() > kZoomThreshold && m_chart.HasData()) {
            Zoom(m_start, event.position());
        } else {
            RestoreScale();
        }
    }
    Remember(); // the zoom, or the pan
    Hover(event.position());
}

void ChartInteraction::DoubleClick(const QMouseEvent& event) {
    if (OnPlotArea(event.position())) {
        CancelDrag();
        RestoreScale();
    }
}

bool ChartInteraction::Wheel(const QWheelEvent& event) {
    const int delta = event.angleDelta().y();
    if (m_drag != Drag::None || delta == 0 || !m_chart.HasData() || !OnPlotArea(event.position())) {
        return false;
    }
    // The division is in floating point, so fine-grained wheels zoom in proportion: a delta of 60
    // is half a notch and gives the square root of kWheelZoom.
    ZoomAbout(event.position(), std::pow(kWheelZoom, delta / kNotch));
    return true; // the wheel zoomed: it does not scroll the window as well
}

void ChartInteraction::ZoomAbout(QPointF pixel, double factor) {
    if (m_drag != Drag::None || !m_chart.HasData()) {
        return;
    }
    // Read before SetView changes the ranges, since the same pixel stands for other data
    // afterwards.
    const Anchor anchor{DataAt(pixel), pixel};
    SetView(ScaledAbout(m_chart.xAxis->range(), factor, anchor.data.x()),
            ScaledAbout(m_chart.yAxis->range(), factor, anchor.data.y()), &anchor);
    Remember(true);
}

void ChartInteraction::ZoomCentred(double factor) {
    if (m_drag != Drag::None || !m_chart.HasData()) {
        return;
    }
    const QCPRange x = m_chart.xAxis->range();
    const QCPRange y = m_chart.yAxis->range();
    SetView(ScaledAbout(x, factor, x.center()), ScaledAbout(y, factor, y.center()));
    Remember();
}

void ChartInteraction::ShowSample(std::optional<double> x) {
    if (!x || m_drag != Drag::None) {
        return;
    }
    const QCPRange shown = m_chart.xAxis->range();
    if (!m_chart.AutomaticAxes() && !shown.contains(*x)) {
        // The smallest shift that brings the sample to the nearer edge: with 10 to 20 shown, a
        // sample at 23 asks for 13 to 23 and one at 7 for 7 to 17.
        const double by = *x < shown.lower ? *x - shown.lower : *x - shown.upper;
        SetView(shown + by, m_chart.yAxis->range());
    }
    m_readout->SetSample(*x);
}

bool ChartInteraction::Beyond(QPointF position, QPointF start) {
    // The distance is the sum of both directions: 6 across and 5 down count as 11.
    return (position - start).manhattanLength() >= QApplication::startDragDistance();
}

bool ChartInteraction::OnPlotArea(QPointF position) const {
    return m_chart.PlotArea().contains(position.toPoint());
}

void ChartInteraction::Hover(QPointF position) {
    if (OnPlotArea(position)) {
        m_readout->SetPointer(position);
    } else {
        m_readout->ClearPointer();
    }
}

void ChartInteraction::BeginDrag(Drag kind, QPointF position) {
    m_drag = kind;
    m_start = position;
    m_grabbed = DataAt(position);
    m_startX = m_chart.xAxis->range();
    m_startY = m_chart.yAxis->range();
    m_startAutomatic = m_chart.AutomaticAxes();
    m_panned = false;
    m_readout->Clear();
    // Exists only while a drag is on, so that Esc otherwise keeps its usual meaning in the
    // application.
    m_escapeFilter = std::make_unique<EscapeFilter>([this] { CancelDrag(); });
}

void ChartInteraction::EndDrag() {
    m_drag = Drag::None;
    m_escapeFilter.reset();
    m_band->Clear();
}

Qt::MouseButton ChartInteraction::DragButton() const {
    switch (m_drag) {
    case Drag::Zoom:
        return Qt::LeftButton;
    case Drag::Pan:
        return Qt::RightButton;
    case Drag::None:
        break;
    }
    return Qt::NoButton;
}

QPointF ChartInteraction::DataAt(QPointF pixel) const {
    return {m_chart.xAxis->pixelToCoord(pixel.x()), m_chart.yAxis->pixelToCoord(pixel.y())};
}

void ChartInteraction::Zoom(QPointF from, QPointF to) {
    // The corners as data, kept within the view where the drag left the plot area.
    const QCPAxis& xAxis = *m_chart.xAxis;
    const QCPAxis& yAxis = *m_chart.yAxis;
    const auto x = [&](double pixel) {
        return std::clamp(xAxis.pixelToCoord(pixel), xAxis.range().lower, xAxis.range().upper);
    };
    const auto y = [&](double pixel) {
        return std::clamp(yAxis.pixelToCoord(pixel), yAxis.range().lower, yAxis.range().upper);
    };
    // Pixels grow downwards and values upwards, so the lower corner of the drag gives the lower
    // end of the y range.
    SetView(QCPRange(x(from.x()), x(to.x())), QCPRange(y(to.y()), y(from.y())));
}

void ChartInteraction::PanTo(QPointF position) {
    if (!m_panned && !Beyond(position, m_start)) {
        return; // still a click, which may open the menu
    }
    m_panned = true;
    // The view of the drag's start, moved so that the point grabbed is under the pointer.
    const Anchor anchor{m_grabbed, position};
    // The ranges passed are those of the start, unshifted; KeepUnder makes the shift. Starting
    // from them on each move keeps the shifts of earlier moves from adding up.
    SetView(m_startX, m_startY, &anchor);
}

void ChartInteraction::SetView(const QCPRange& x, const QCPRange& y, const Anchor* anchor) {
    const ChartPlot::Ranges data = m_chart.DataRanges();
    if (!data.has) {
        return;
    }
    const QPointF fixed = anchor != nullptr ? anchor->data : QPointF(x.center(), y.center());
    const QCPRange fitX = ViewLimits::Fit(x, m_chart.xAxis->range(), data.x, fixed.x());
    const QCPRange fitY = ViewLimits::Fit(y, m_chart.yAxis->range(), data.y, fixed.y());
    if (!QCPRange::validRange(fitX) || !QCPRange::validRange(fitY)) {
        return; // nothing an axis can take
    }
    m_chart.SetAutomaticAxes(false);
    m_chart.xAxis->setRange(fitX);
    m_chart.yAxis->setRange(fitY);
    if (anchor != nullptr) {
        // New ranges can change the widths of the axis labels, and with them the plot area, so the
        // anchor is put back under its pixel after they are set. That shift may leave the limits,
        // hence KeepInside last.
        KeepUnder(*anchor);
        KeepInside();
    }
    m_chart.replot(QCustomPlot::rpQueuedReplot);
}

void ChartInteraction::KeepInside() {
    const ChartPlot::Ranges data = m_chart.DataRanges();
    for (auto [axis, range] :
         {std::pair{m_chart.xAxis, data.x}, std::pair{m_chart.yAxis, data.y}}) {
        const QCPRange shown = axis->range();
        axis->setRange(ViewLimits::Fit(shown, shown, range, shown.center()));
    }
}

void ChartInteraction::KeepUnder(const Anchor& anchor) {
    // A shift rarely changes the labels' widths again; a few rounds settle it.
    constexpr int kRounds = 3;
    for (int round = 0; round < kRounds; ++round) {
        m_chart.updateLayout();
        // If the anchor is at 5 and its pixel now reads 4.8, the miss is 0.2, and a range of 0 to
        // 10 becomes 0.2 to 10.2.
        const QPointF miss = anchor.data - DataAt(anchor.pixel);
        if (miss.isNull()) {
            break;
        }
        m_chart.xAxis->setRange(m_chart.xAxis->range() + miss.x());
        m_chart.yAxis->setRange(m_chart.yAxis->range() + miss.y());
    }
}

} // namespace toolkit
