#include "toolkit/chart/plot/chartplot.h"

#include "toolkit/base/component.h"
#include "toolkit/base/qtcolour.h"
#include "toolkit/chart/plot/tlineseries.h"
#include "toolkit/chart/render/plainticker.h"
#include "toolkit/chart/render/tickoffsets.h"
#include "toolkit/chart/settings/chartfont.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace toolkit {
namespace {

constexpr int kLegendGap = 8;       // between the plot area and the legend, pixels
constexpr int kTitleGap = 6;        // between the title and the plot area, pixels
constexpr double kMarginX = 0.03;   // left and right margins, share of the width
constexpr double kMarginY = 0.04;   // top and bottom margins, share of the height
constexpr int kPixelsPerXTick = 70; // aim for a labelled tick about this often
constexpr int kPixelsPerYTick = 30;
constexpr int kNarrowestPlot = 40;         // a plot area the legend may narrow it to, pixels
constexpr int kFewestTicks = 2;            // the tick count aimed at while labels have room
constexpr int kThinningRounds = 8;         // attempts at fewer ticks when labels crowd
constexpr double kNoStretch = 0.001;       // a layout section that keeps to its minimum size
constexpr double kLargest = 1e249;         // axis ranges stay inside what QCPRange accepts
constexpr TColor kGridColour = 0x00808080; // grey

QFont TickLabelFont() {
    TFont font;
    UseDefaultChartFont(font);
    return font.ToQFont();
}

// [low, high] widened where it is a single value, and kept within what an axis accepts.
QCPRange Span(double low, double high) {
    low = std::clamp(low, -kLargest, kLargest);
    high = std::clamp(high, -kLargest, kLargest);
    if (!QCPRange::validRange(low, high)) {
        const double half = std::max(1.0, std::abs(low) * 1e-3);
        low -= half;
        high += half;
    }
    return QCPRange(low, high);
}

} // namespace

ChartPlot::ChartPlot(QObject* owner)
    : QCustomPlot(OwnerWidget(owner))
    , m_title(new TChartTitle(this))
    , m_backWall(new TChartWall(this))
    , m_legendSettings(new TChartLegend(this)) {
    // QCustomPlot's constructor queues a replot of its own, which would run even after the chart
    // has been drawn in full on being shown: the chart's queue, below, takes its place.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    mReplotQueued = false;
    setFocusPolicy(Qt::NoFocus);
    setAutoAddPlottableToLegend(false); // AttachSeries() gives each series its row
    setNotAntialiasedElements(QCP::aeAll);
    resize(400, 250);
    BuildLayout();
    StyleAxes();
    // Every full replot, whoever asked for it, answers the requests queued before it, for the
    // series too.
    connect(this, &QCustomPlot::beforeReplot, this, [this] {
        m_replotQueued = false;
        m_seriesRedrawQueued = false;
    });
    connect(this, &QCustomPlot::afterReplot, this, &ChartPlot::ReportFailureLater);
    connect(m_title, &TChartTitle::Changed, this, [this] {
        m_titleDirty = true;
        QueueReplot();
    });
    connect(m_backWall, &TChartWall::Changed, this, &ChartPlot::QueueReplot);
    connect(m_legendSettings, &TChartLegend::Changed, this, &ChartPlot::QueueReplot);
    QueueReplot();
}

ChartPlot::~ChartPlot() {
    // The series call back into the chart while they go, so they go first.
    m_closing = true;
    clearPlottables();
    // Parts taken out of the layout are not deleted with it.
    for (QCPLayoutElement* part : {static_cast<QCPLayoutElement*>(m_titleGrid),
                                   static_cast<QCPLayoutElement*>(m_legendColumn)}) {
        if (part->layout() == nullptr) {
            delete part;
        }
    }
}

QRect ChartPlot::PlotArea() const {
    // QCustomPlot maps an axis range onto [left, left + width] and [top - 1, bottom]; the frame
    // lines lie on those ends. The axis rect is reached through its axis: axisRect() searches the
    // whole layout, and this is asked for every added point.
    const QRect inner = xAxis->axisRect()->rect();
    if (inner.width() < 1 || inner.height() < 1) {
        return {}; // the title, legend and labels have taken all the room
    }
    return QRect(inner.left(), inner.top() - 1, inner.width() + 1, inner.height() + 1);
}

TColor ChartPlot::PaletteColour(int index) {
    static constexpr std::array<TColor, 16> kPalette = {
        clRed,      clGreen,    0x0000FFFF, clBlue,     clWhite,    0x00808080,
        0x00FF00FF, 0x00808000, 0x00800000, 0x00000080, 0x0000FF00, 0x00008080,
        0x00800080, 0x00C0C0C0, 0x00FFFF00, clBlack,
    };
    return kPalette[static_cast<std::size_t>(std::max(index, 0)) % kPalette.size()];
}

void ChartPlot::SetLeft(int left) {
    move(left, y());
}

void ChartPlot::SetTop(int top) {
    move(x(), top);
}

void ChartPlot::SetWidth(int width) {
    resize(width, height());
}

void ChartPlot::SetHeight(int height) {
    resize(width(), height);
}

void ChartPlot::SetColor(TColor color) {
    if (color != m_color) {
        m_color = color;
        QueueReplot();
    }
}

void ChartPlot::SetParentColor(bool parentColor) {
    if (parentColor != m_parentColor) {
        m_parentColor = parentColor;
        QueueReplot();
    }
}

void ChartPlot::SetAutomaticAxes(bool automatic) {
    if (automatic != m_automaticAxes) {
        m_automaticAxes = automatic;
        QueueReplot();
    }
}

void ChartPlot::QueueReplot() {
    if (ReplotPending()) {
        return;
    }
    m_replotQueued = true;
    QMetaObject::invokeMethod(this, &ChartPlot::ReplotIfQueued, Qt::QueuedConnection);
}

void ChartPlot::ReplotIfQueued() {
    // A replot QCustomPlot queued runs in any case, later: this one would only repeat it.
    if (m_replotQueued && !mReplotQueued) {
        replot();
    }
}

void ChartPlot::SeriesChanged() {
    if (m_seriesRedrawQueued || ReplotPending()) {
        return;
    }
    m_seriesRedrawQueued = true;
    QMetaObject::invokeMethod(this, &ChartPlot::RedrawSeries, Qt::QueuedConnection);
}

void ChartPlot::RedrawSeries() {
    if (!m_seriesRedrawQueued) {
        return; // a full replot has drawn the points since
    }
    m_seriesRedrawQueued = false;
    if (ReplotPending()) {
        return; // a full replot is on its way
    }
    if (!m_laidOut || hasInvalidatedPaintBuffers() || !RangesCurrent(DataRanges())) {
        replot(rpRefreshHint);
        return;
    }
    const bool stale = std::any_of(m_series.cbegin(), m_series.cend(),
                                   [](const TLineSeries* s) { return s->DrawingStale(); });
    if (stale) {
        m_seriesLayer->replot();
        ReportFailureLater();
        emit SeriesLayerReplotted();
    }
    emit PointsShown();
}

void ChartPlot::DrawingFailed(std::exception_ptr error) {
    if (!m_failure) {
        m_failure = std::move(error);
    }
}

void ChartPlot::ReportFailureLater() {
    if (!m_failure) {
        return;
    }
    // The queued call finds the failure unless a drawing for a picture has thrown it since.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_failure) {
                std::rethrow_exception(std::exchange(m_failure, nullptr));
            }
        },
        Qt::QueuedConnection);
}

void ChartPlot::draw(QCPPainter* painter) {
    // toPainter() and toPixmap() have set the viewport to the picture's size.
    const QScopedValueRollback<bool> elsewhere(m_drawingElsewhere, true);
    m_failure = nullptr;
    QCustomPlot::draw(painter);
    if (m_failure) {
        // Every part has restored the painter: the caller can end it cleanly. The viewport stays
        // at the picture's size until the next replot lays the widget out again.
        std::rethrow_exception(std::exchange(m_failure, nullptr));
    }
}

void ChartPlot::updateLayout() {
    // Until the chart has been shown and idle, or a series holds a point, the series layer shares
    // the buffer below it: a start-up makes and clears one megabyte fewer. The full replot this
    // runs in sets up QCustomPlot's buffers for the mode.
    const bool anyPoints = std::any_of(m_series.cbegin(), m_series.cend(),
                                       [](const TLineSeries* s) { return !s->Points().Empty(); });
    m_seriesLayer->setMode(anyPoints || m_prepared ? QCPLayer::lmBuffered : QCPLayer::lmLogical);
    // A chart that has never been shown has had no resize event: its viewport is still
    // QCustomPlot's first guess, and the layout would be made at that size.
    if (!m_drawingElsewhere && viewport() != rect()) {
        setViewport(rect());
    }
    DrawGuarded([this] { LayOut(); });
    m_laidOut = true;
}

void ChartPlot::LayOut() {
    m_legendRoom = true;
    ApplySettings();
    ApplyMargins();
    ApplyRanges(DataRanges());
    for (QCPAxis* axis : {xAxis, yAxis}) {
        axis->setTickLabels(m_hasData);
    }
    QCustomPlot::updateLayout();
    if (m_legendColumn->visible() && !LegendFits()) {
        m_legendRoom = false;
        SyncLegend();
        QCustomPlot::updateLayout();
    }
    if (AdjustTickCounts()) {
        QCustomPlot::updateLayout();
    }
    // Labels wider than the room between ticks: fewer ticks, until they no longer crowd.
    for (int round = 0; round < kThinningRounds && m_hasData; ++round) {
        bool changed = false;
        for (QCPAxis* axis : {xAxis, yAxis}) {
            if (!axis->tickLabels() || !LabelsCrowd(*axis)) {
                continue;
            }
            const int count = axis->ticker()->tickCount();
            if (count > 1) {
                axis->ticker()->setTickCount(std::max(1, count * 2 / 3));
            } else {
                axis->setTickLabels(false); // not even two labels fit along this axis
            }
            changed = true;
        }
        if (!changed) {
            break;
        }
        QCustomPlot::updateLayout();
    }
    if (m_tickOffsets->Show(m_hasData)) {
        QCustomPlot::updateLayout();
    }
    m_tickOffsets->Place();
}

bool ChartPlot::LegendFits() const {
    const QRect legend = m_legend->outerRect();
    const QRect inner = axisRect()->rect();
    const int right = viewport().right() - plotLayout()->margins().right();
    return legend.right() + LegendBox::kShadowSize <= right && inner.width() >= kNarrowestPlot;
}

bool ChartPlot::LabelsCrowd(const QCPAxis& axis) const {
    const QVector<double> ticks = axis.tickVector();
    const QVector<QString> labels = axis.tickVectorLabels();
    const QFontMetrics metrics(axis.tickLabelFont());
    const bool horizontal = axis.orientation() == Qt::Horizontal;
    // Apart by at least a space and a half across, two pixels up and down.
    const double gap = horizontal ? 1.5 * metrics.horizontalAdvance(QLatin1Char(' ')) : 2.0;
    const auto extent = [&](int i) {
        return horizontal ? metrics.horizontalAdvance(labels.at(i)) : metrics.height();
    };
    if (horizontal && ticks.size() >= 2 && axis.scaleType() == QCPAxis::stLinear) {
        // Where evenly spaced ticks are far apart for labels of that many of the widest
        // character, no label needs measuring: the usual case, on every layout.
        qsizetype longest = 0;
        for (const QString& label : labels) {
            longest = std::max(longest, label.size());
        }
        const double apart =
            std::abs(axis.coordToPixel(ticks.at(1)) - axis.coordToPixel(ticks.at(0)));
        if (apart >= static_cast<double>(longest) * metrics.maxWidth() + gap) {
            return false;
        }
    }
    for (int i = 0; i + 1 < ticks.size() && i + 1 < labels.size(); ++i) {
        const double apart =
            std::abs(axis.coordToPixel(ticks.at(i + 1)) - axis.coordToPixel(ticks.at(i)));
        if (apart < (extent(i) + extent(i + 1)) / 2.0 + gap) {
            return true;
        }
    }
    return false;
}

void ChartPlot::changeEvent(QEvent* event) {
    QCustomPlot::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) {
        QueueReplot();
    }
}

void ChartPlot::paintEvent(QPaintEvent* event) {
    QCustomPlot::paintEvent(event);
    if (!m_painted) {
        m_painted = true;
        QTimer::singleShot(0, this, &ChartPlot::PrepareForData);
    }
}

void ChartPlot::PrepareForData() {
    // While the window waits for its first input, the series layer gets its buffer: the first
    // frame with data need not make it.
    m_prepared = true;
    if (m_seriesLayer->mode() != QCPLayer::lmBuffered) {
        replot();
    }
}

void ChartPlot::BuildLayout() {
    // QCustomPlot starts with one axis rect holding the legend as an inset. Here the title rows
    // go above, and the legend to the right of the axis rect, in a column of its own.
    QCPAxisRect* rect = axisRect();
    rect->insetLayout()->remove(legend);
    plotLayout()->take(rect);
    plotLayout()->simplify();
    plotLayout()->setRowSpacing(0);

    m_titleGrid = new QCPLayoutGrid;
    m_titleGrid->setRowSpacing(0);
    m_titleGrid->setMargins(QMargins(0, 0, 0, kTitleGap));
    m_body = new QCPLayoutGrid;
    m_body->setColumnSpacing(0);
    m_legendColumn = new QCPLayoutGrid;
    m_legendColumn->setRowSpacing(0);
    m_legend = new LegendBox;

    plotLayout()->addElement(0, 0, m_titleGrid);
    plotLayout()->addElement(1, 0, m_body);
    plotLayout()->setRowStretchFactor(0, kNoStretch);
    m_body->addElement(0, 0, rect);
    m_body->addElement(0, 1, m_legendColumn);
    m_body->setColumnStretchFactor(1, kNoStretch);
    m_legendColumn->addElement(0, 0, m_legend);
    m_legendColumn->addElement(1, 0, new QCPLayoutElement(this));
    m_legendColumn->setRowStretchFactor(0, kNoStretch);
    m_legendColumn->setMargins(
        QMargins(kLegendGap, 0, LegendBox::kShadowSize + 1, LegendBox::kShadowSize + 1));
    legend = m_legend;

    // Above the axes (the series may draw over the frame at their extremes) and the legend, which
    // lies beside the plot area the series are clipped to; below the overlay. A buffer of its own
    // (see updateLayout()) lets added points redraw the series alone.
    addLayer(QStringLiteral("series"), layer(QStringLiteral("legend")), limAbove);
    m_seriesLayer = layer(QStringLiteral("series"));
    m_legend->setLayer(QStringLiteral("legend"));
}

void ChartPlot::StyleAxes() {
    QCPAxisRect* rect = axisRect();
    // Left and bottom margins follow the tick labels; one pixel at the top and right holds the
    // frame line there.
    rect->setAutoMargins(QCP::msLeft | QCP::msBottom);
    rect->setMargins(QMargins(0, 1, 1, 0));
    const QPen black(Qt::black, 1, Qt::SolidLine, Qt::SquareCap);
    for (QCPAxis* axis : {xAxis, yAxis}) {
        axis->setTicker(QSharedPointer<PlainTicker>::create());
        axis->setBasePen(black);
        axis->setTickPen(black);
        axis->setSubTickPen(black);
        axis->setTickLength(0, 4);
        axis->setSubTickLength(0, 2);
        axis->setTickLabelFont(TickLabelFont());
        axis->setTickLabelColor(Qt::black);
        axis->setTickLabelPadding(3);
        axis->setPadding(2);
        axis->grid()->setPen(QPen(ToQColor(kGridColour), 1, Qt::DotLine));
        axis->grid()->setZeroLinePen(Qt::NoPen);
        axis->grid()->setSubGridVisible(false);
    }
    m_tickOffsets = std::make_unique<TickOffsets>(*this);
    for (QCPAxis* axis : {xAxis2, yAxis2}) {
        axis->setVisible(true);
        axis->setTicks(false);
        axis->setSubTicks(false);
        axis->setTickLabels(false);
        axis->setPadding(0);
        axis->grid()->setVisible(false);
    }
    m_hasData = true;
    ApplyRanges(Ranges{}); // no tick labels and no grid before there is a point
}

void ChartPlot::AttachSeries(TLineSeries* series) {
    m_series.append(series);
    m_legend->addItem(new QCPPlottableLegendItem(m_legend, series));
}

void ChartPlot::DetachSeries(TLineSeries* series) {
    m_series.removeOne(series);
    mPlottables.removeOne(series); // when a series is deleted directly, not through the chart
    if (!m_closing) {
        QueueReplot();
    }
}

void ChartPlot::ApplySettings() {
    setBackground(QBrush(BackgroundColour()));
    axisRect()->setBackground(m_backWall->Brush()->ToQBrush(palette()));
    const QPen frame = m_backWall->Pen()->ToQPen(palette());
    xAxis2->setBasePen(frame);
    yAxis2->setBasePen(frame);
    SyncTitle();
    SyncLegend();
}

void ChartPlot::SyncTitle() {
    if (!m_titleDirty) {
        return;
    }
    m_titleDirty = false;
    m_titleGrid->clear();
    const QStringList lines = m_title->Visible() ? m_title->Text()->Strings() : QStringList();
    const QFont font = m_title->Font()->ToQFont();
    const QColor colour = ToQColor(m_title->Font()->Color(), palette());
    for (int row = 0; row < lines.size(); ++row) {
        // An empty line keeps its row.
        const QString text = lines.at(row).isEmpty() ? QStringLiteral(" ") : lines.at(row);
        auto* line = new QCPTextElement(this, text, font);
        line->setTextColor(colour);
        line->setMargins(QMargins(0, 0, 0, 0));
        m_titleGrid->addElement(row, 0, line);
    }
    // Without lines the title leaves the layout: an empty grid would cap the chart's width at 0.
    const bool placed = plotLayout()->rowCount() == 2;
    if (!lines.isEmpty() && !placed) {
        plotLayout()->insertRow(0);
        plotLayout()->addElement(0, 0, m_titleGrid);
        plotLayout()->setRowStretchFactor(0, kNoStretch);
    } else if (lines.isEmpty() && placed) {
        plotLayout()->take(m_titleGrid);
        plotLayout()->simplify();
    }
}

void ChartPlot::SyncLegend() {
    const bool shown = m_legendSettings->Visible() && m_legend->itemCount() > 0 && m_legendRoom;
    const bool placed = m_body->hasElement(0, 1);
    if (shown && !placed) {
        m_body->addElement(0, 1, m_legendColumn);
        m_body->setColumnStretchFactor(1, kNoStretch);
    } else if (!shown && placed) {
        m_body->take(m_legendColumn);
        m_body->simplify();
    }
    m_legendColumn->setVisible(shown);
    const QFont font = m_legendSettings->Font()->ToQFont();
    m_legend->setFont(font);
    m_legend->setTextColor(ToQColor(m_legendSettings->Font()->Color(), palette()));
    m_legend->setIconSize(18, QFontMetrics(font).height());
}

void ChartPlot::ApplyMargins() {
    const int x = static_cast<int>(std::lround(kMarginX * viewport().width()));
    const int y = static_cast<int>(std::lround(kMarginY * viewport().height()));
    plotLayout()->setMargins(QMargins(x, y, x, y));
}

ChartPlot::Ranges ChartPlot::DataRanges() const {
    const double inf = std::numeric_limits<double>::infinity();
    double x0 = inf;
    double x1 = -inf;
    double y0 = inf;
    double y1 = -inf;
    for (const TLineSeries* series : m_series) {
        const PointStore& points = series->Points();
        if (!series->Active() || points.Empty()) {
            continue;
        }
        if (const PointStore::Positions finite = points.FiniteX(); !finite.Empty()) {
            x0 = std::min(x0, points.X(finite.first));
            x1 = std::max(x1, points.X(finite.last - 1));
        }
        if (points.HasFiniteY()) {
            y0 = std::min(y0, points.MinY());
            y1 = std::max(y1, points.MaxY());
        }
    }
    Ranges ranges;
    ranges.has = x0 <= x1 && y0 <= y1;
    if (ranges.has) {
        ranges.x = Span(x0, x1);
        ranges.y = Span(y0, y1);
    }
    return ranges;
}

bool ChartPlot::RangesCurrent(const Ranges& ranges) const {
    if (ranges.has != m_hasData) {
        return false;
    }
    return !ranges.has || !m_automaticAxes ||
           (xAxis->range() == ranges.x && yAxis->range() == ranges.y);
}

void ChartPlot::ApplyRanges(const Ranges& ranges) {
    if (ranges.has != m_hasData) {
        m_hasData = ranges.has;
        for (QCPAxis* axis : {xAxis, yAxis}) {
            axis->setTicks(m_hasData);
            axis->setSubTicks(m_hasData);
            axis->setTickLabels(m_hasData);
            axis->grid()->setVisible(m_hasData);
        }
    }
    if (ranges.has && m_automaticAxes) {
        xAxis->setRange(ranges.x);
        yAxis->setRange(ranges.y);
    }
}

bool ChartPlot::AdjustTickCounts() {
    const QRect inner = axisRect()->rect();
    const int xCount = std::clamp(inner.width() / kPixelsPerXTick, kFewestTicks, 20);
    const int yCount = std::clamp(inner.height() / kPixelsPerYTick, kFewestTicks, 20);
    bool changed = false;
    if (xAxis->ticker()->tickCount() != xCount) {
        xAxis->ticker()->setTickCount(xCount);
        changed = true;
    }
    if (yAxis->ticker()->tickCount() != yCount) {
        yAxis->ticker()->setTickCount(yCount);
        changed = true;
    }
    return changed && m_hasData;
}

QColor ChartPlot::PlotBackgroundColour() const {
    const QBrush wall = m_backWall->Brush()->ToQBrush(palette());
    return wall.style() == Qt::NoBrush ? BackgroundColour() : wall.color();
}

QColor ChartPlot::BackgroundColour() const {
    const QWidget* parent = parentWidget();
    if (m_parentColor && parent != nullptr) {
        return parent->palette().color(parent->backgroundRole());
    }
    return ToQColor(m_color, palette());
}

} // namespace toolkit
