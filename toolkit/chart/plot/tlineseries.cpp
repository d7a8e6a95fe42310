/*
 * Lets a QCustomPlot chart show a store of points as a line and keeps the chart told of each
 * change. Setters compare first and then queue a full replot, while AddPoint() stores the point,
 * notes it in the kept pixel columns and reports it through SeriesChanged(). The two range queries
 * supply the extents of the data, and draw() later hands the points to a LineRenderer, with or
 * without the kept columns. A stale flag ties adding to drawing: AddPoint() raises it and an
 * on-screen draw() clears it.
 */
#include "toolkit/chart/plot/tlineseries.h"

#include "toolkit/base/qtcolour.h"
#include "toolkit/chart/plot/chartplot.h"
#include "toolkit/chart/render/linerenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace toolkit {
namespace {

// Runs within the constructor's initialiser list, so a wrong or null owner throws before the base
// class asks for its axes.
ChartPlot* ChartOwner(QObject* owner) {
    auto* chart = qobject_cast<ChartPlot*>(owner);
    if (chart == nullptr) {
        throw std::invalid_argument(
            std::string("a line series can only be placed in a chart, not in ") +
            (owner != nullptr ? owner->metaObject()->className() : "nothing"));
    }
    return chart;
}

// Smallest and largest of the values that `forEachValue` hands to its callback.
template <typename Visit> QCPRange ScanRange(bool& found, Visit forEachValue) {
    // The limits start crossed, so with no values low stays above high and found becomes false.
    // Values 3 and -1 give -1..3.
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    forEachValue([&](double v) {
        low = std::min(low, v);
        high = std::max(high, v);
    });
    found = low <= high;
    return found ? QCPRange(low, high) : QCPRange();
}

// Zero belongs to neither signed domain, and NaN and infinities belong to none.
bool InDomain(double v, QCP::SignDomain domain) {
    if (!std::isfinite(v)) {
        return false;
    }
    switch (domain) {
    case QCP::sdNegative:
        return v < 0;
    case QCP::sdPositive:
        return v > 0;
    case QCP::sdBoth:
        return true;
    }
    return true;
}

} // namespace

// The palette index is the series count before AttachSeries() runs, so the first series of a chart
// takes colour 0. m_chart is declared ahead of the members whose initialisers use it; keep that
// order.
TLineSeries::TLineSeries(QObject* owner)
    : QCPAbstractPlottable(ChartOwner(owner)->xAxis, ChartOwner(owner)->yAxis)
    , m_chart(ChartOwner(owner))
    , m_seriesColor(m_chart->PaletteColour(m_chart->SeriesCount()))
    , m_marks(new TSeriesMarks(this))
    , m_pointer(new TSeriesPointer(this))
    , m_xValues(new TChartValueList(this, QStringLiteral("X"), TChartValueList::loAscending, true))
    , m_yValues(new TChartValueList(this, QStringLiteral("Y"), TChartValueList::loNone, false)) {
    setAntialiased(false);
    setSelectable(QCP::stNone);
    setLayer(m_chart->SeriesLayer());
    m_chart->AttachSeries(this);
    UpdateLegendName();
    connect(this, &QObject::objectNameChanged, this, [this] {
        UpdateLegendName();
        m_chart->QueueReplot();
    });
}

TLineSeries::~TLineSeries() {
    removeFromLegend(); // its legend row refers to the series
    m_chart->DetachSeries(this);
}

void TLineSeries::SetTitle(const QString& title) {
    if (title != m_title) {
        m_title = title;
        UpdateLegendName();
        m_chart->QueueReplot();
    }
}

// No legend name update is needed: the legend sample reads the colour when it is drawn.
void TLineSeries::SetSeriesColor(TColor colour) {
    if (colour != m_seriesColor) {
        m_seriesColor = colour;
        m_chart->QueueReplot();
    }
}

void TLineSeries::SetActive(bool active) {
    if (active != visible()) {
        setVisible(active);
        m_chart->QueueReplot();
    }
}

void TLineSeries::SetColumnReduction(bool on) {
    if (on != m_columnReduction) {
        m_columnReduction = on;
        m_columns.Drop();
        m_chart->QueueReplot();
    }
}

int TLineSeries::AddPoint(double x, double y, std::string_view label, TColor colour) {
    // Comes first because it may throw: the columns, the flag and the chart are then still
    // untouched.
    const int pos = m_points.Add(x, y, label, colour);
    // Note() answers for kept columns that do not hold, too: they may draw anything.
    const bool redraw =
        mKeyAxis.isNull() || m_columns.Note(*mKeyAxis, m_chart->PlotArea(), x, y, colour);
    // Accumulates: a point that changes no pixel must not hide an earlier one still waiting to be
    // drawn.
    m_drawingStale = m_drawingStale || redraw;
    m_chart->SeriesChanged();
    return pos;
}

double TLineSeries::selectTest(const QPointF& /*pos*/, bool /*onlySelectable*/,
                               QVariant* /*details*/) const {
    return -1; // a line series is not selectable
}

QCPRange TLineSeries::getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain) const {
    // x ascends: the range is the first and last finite x within the sign domain.
    PointStore::Positions keys = m_points.FiniteX();
    // The positions are half-open. For x = -2, -1, 0, 3 the negative domain ends at position 2,
    // giving -2..-1, and the positive one starts at position 3, giving 3..3; zero falls out of
    // both.
    if (inSignDomain == QCP::sdNegative) {
        keys.last = std::min(keys.last, m_points.LowerBound(0.0));
    } else if (inSignDomain == QCP::sdPositive) {
        keys.first = std::max(keys.first, m_points.UpperBound(0.0));
    }
    foundRange = !keys.Empty();
    return foundRange ? QCPRange(m_points.X(keys.first), m_points.X(keys.last - 1)) : QCPRange();
}

QCPRange TLineSeries::getValueRange(bool& foundRange, QCP::SignDomain inSignDomain,
                                    const QCPRange& inKeyRange) const {
    // A default QCPRange, 0..0, is the default argument and stands for no limit on the keys.
    const bool allKeys = inKeyRange == QCPRange();
    if (inSignDomain == QCP::sdBoth && allKeys) {
        foundRange = m_points.HasFiniteY();
        return foundRange ? QCPRange(m_points.MinY(), m_points.MaxY()) : QCPRange();
    }
    // Both ends of the key range count. With x = 1, 2, 2, 3 and the range 2..2, first is 1 and
    // last is 3, which takes in both twins.
    const int first = allKeys ? 0 : m_points.LowerBound(inKeyRange.lower);
    const int last = allKeys ? m_points.Count() : m_points.UpperBound(inKeyRange.upper);
    const auto visit = [&](auto use) {
        m_points.ForEach(first, last, [&](int, double, double y, TColor) {
            if (InDomain(y, inSignDomain)) {
                use(y);
            }
        });
    };
    return ScanRange(foundRange, visit);
}

void TLineSeries::draw(QCPPainter* painter) {
    // Drawing for a picture leaves the flag alone, since the screen has not changed. It is cleared
    // ahead of the early returns, so a drawing with nothing to show also counts as up to date.
    if (!m_chart->DrawingElsewhere()) {
        m_drawingStale = false; // the layer on screen shows every point from now on
    }
    if (m_points.Empty() || mKeyAxis.isNull() || mValueAxis.isNull() || !m_chart->HasData()) {
        return;
    }
    const QRect area = m_chart->PlotArea();
    if (area.isEmpty()) {
        return; // no room for a plot area at this size
    }
    painter->setClipRect(area);
    painter->setAntialiasing(false);
    m_chart->DrawGuarded([&] {
        LineRenderer renderer(m_points, *mKeyAxis, *mValueAxis, area, m_seriesColor,
                              m_chart->palette());
        if (m_columnReduction) {
            renderer.DrawCached(*painter, m_columns);
            m_columnRefills += renderer.Refilled() ? 1 : 0;
        } else {
            renderer.DrawEverySegment(*painter);
        }
        m_lastDrawVisits = renderer.Visited();
    });
}

void TLineSeries::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
    m_chart->DrawGuarded([&] {
        const QRect r = rect.toRect();
        const int y = r.top() + r.height() / 2;
        const QColor colour = ToQColor(m_seriesColor, m_chart->palette());
        const QTransform device = painter->deviceTransform();
        // Unscaled, a one-pixel pen already fills one device row. A vertical scale of zero or less
        // also goes this way, as the code below divides by it.
        if (device.type() <= QTransform::TxTranslate || device.m22() <= 0) {
            painter->setAntialiasing(false);
            painter->setPen(QPen(colour, 1));
            // Qualified to reach QPainter's integer overload, which QCPPainter's own drawLine()
            // overloads hide.
            painter->QPainter::drawLine(QLine(r.left(), y, r.right(), y));
            return;
        }
        // Scaled to device pixels: one logical pixel high rounded to whole device pixels, on whole
        // device rows, as the curves are drawn; else one sample would come out thicker than
        // another.
        const double scale = device.m22();
        // With scale 1.5, y = 7 and no offset, 10.5 rounds to device row 11 and the height to 2
        // rows; dividing by the scale turns both back into logical units. The minimum of 1 keeps
        // the line visible at scales below one half.
        const double top = std::round(y * scale + device.dy());
        const double rows = std::max(1.0, std::round(scale));
        painter->fillRect(QRectF(r.left(), (top - device.dy()) / scale, r.width(), rows / scale),
                          colour);
    });
}

// The legend name is a copy, so a change of title or object name has to come through here.
void TLineSeries::UpdateLegendName() {
    setName(m_title.isEmpty() ? objectName() : m_title);
}

} // namespace toolkit
