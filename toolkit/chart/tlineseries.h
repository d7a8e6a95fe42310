#pragma once
// A line series of a chart: points (x, y, label, colour) kept in ascending x in its own point
// store, drawn as a polyline of one-pixel segments, each in the colour of the point it ends at.
// Value labels (Marks) and point markers (Pointer) are kept as settings only: this series draws
// neither.

#include "toolkit/chart/pointstore.h"
#include "toolkit/chart/tchartvaluelist.h"
#include "toolkit/chart/tseriesmarks.h"
#include "toolkit/chart/tseriespointer.h"
#include "toolkit/colour.h"

#include <qcustomplot.h>

#include <QObject>
#include <QString>

#include <string_view>

namespace toolkit {

class TChart;

// The colour of a point that has none of its own: it is drawn in the series' colour.
inline constexpr TColor clTeeColor = 0x20000000;

class TLineSeries : public QCPAbstractPlottable {
    Q_OBJECT
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(TColor SeriesColor READ SeriesColor WRITE SetSeriesColor)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(toolkit::TSeriesMarks* Marks READ Marks CONSTANT)
    Q_PROPERTY(toolkit::TSeriesPointer* Pointer READ Pointer CONSTANT)
    Q_PROPERTY(toolkit::TChartValueList* XValues READ XValues CONSTANT)
    Q_PROPERTY(toolkit::TChartValueList* YValues READ YValues CONSTANT)

public:
    // A new, empty series shown in `owner`, which must be a TChart (else std::invalid_argument).
    // It is drawn above the series created before it and listed after them in the legend; its
    // colour is the next of the chart's palette.
    Q_INVOKABLE explicit TLineSeries(QObject* owner);
    ~TLineSeries() override;

    // getters:
    // Shown in the legend; when empty, the legend shows the object name instead.
    QString Title() const { return m_title; }
    TColor SeriesColor() const { return m_seriesColor; }
    // An inactive series is neither drawn nor counted in the axis ranges.
    bool Active() const { return visible(); }
    TSeriesMarks* Marks() const { return m_marks; }
    TSeriesPointer* Pointer() const { return m_pointer; }
    TChartValueList* XValues() const { return m_xValues; }
    TChartValueList* YValues() const { return m_yValues; }
    TChart* ParentChart() const { return m_chart; }
    int Count() const { return m_points.Count(); }
    const chart::PointStore& Points() const { return m_points; }
    // Whether drawing reduces each pixel column to its first, lowest, highest and last point (the
    // default) or draws every segment. Both give the same pixels; the second exists to show it.
    bool ColumnReduction() const { return m_columnReduction; }
    // Points read by the last drawing.
    int LastDrawVisits() const { return m_lastDrawVisits; }

    // setters (a change of Title, SeriesColor or Active asks the chart for one redraw):
    void SetTitle(const QString& title);
    void SetSeriesColor(TColor colour);
    void SetActive(bool active);
    void SetColumnReduction(bool on);

    // actions:
    // Inserts the point so that x stays ascending, after any points of equal x, and returns its
    // position. `colour` clTeeColor draws it in SeriesColor. Only records the point and asks the
    // chart for one queued redraw; throws what PointStore::Add throws, leaving the series as it
    // was.
    int AddPoint(double x, double y, std::string_view label, TColor colour);

    // reimplemented virtual methods:
    double selectTest(const QPointF& pos, bool onlySelectable,
                      QVariant* details = nullptr) const override;
    QCPRange getKeyRange(bool& foundRange,
                         QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange& inKeyRange = QCPRange()) const override;

protected:
    // reimplemented virtual methods:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

private:
    void UpdateLegendName();

    TChart* m_chart;
    chart::PointStore m_points;
    QString m_title;
    TColor m_seriesColor;
    TSeriesMarks* m_marks;
    TSeriesPointer* m_pointer;
    TChartValueList* m_xValues;
    TChartValueList* m_yValues;
    bool m_columnReduction = true;
    int m_lastDrawVisits = 0;
};

} // namespace toolkit
