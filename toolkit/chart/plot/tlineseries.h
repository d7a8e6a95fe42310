#pragma once
// A line series of a chart: points (x, y, label, colour) kept in ascending x in its own point
// store, drawn as a polyline of one-pixel segments, each in the colour of the point it ends at.
// Value labels (Marks) and point markers (Pointer) are kept as settings only: this series draws
// neither.

#include "toolkit/base/colour.h"
#include "toolkit/chart/render/columncache.h"
#include "toolkit/chart/settings/tchartvaluelist.h"
#include "toolkit/chart/settings/tseriesmarks.h"
#include "toolkit/chart/settings/tseriespointer.h"
#include "toolkit/points/pointstore.h"

#include <qcustomplot.h>

#include <QObject>
#include <QString>

#include <string_view>

namespace toolkit {

class ChartPlot;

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
    // A new, empty series shown in `owner`, which must be a ChartPlot (else std::invalid_argument).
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
    ChartPlot* ParentChart() const { return m_chart; }
    int Count() const { return m_points.Count(); }
    const PointStore& Points() const { return m_points; }
    // Whether drawing reduces each pixel column to its first, lowest, highest and last point (the
    // default), kept from one drawing to the next and taking in each added point as it comes, or
    // draws every segment. Both give the same pixels; the second exists to show it.
    bool ColumnReduction() const { return m_columnReduction; }
    // Points the last drawing joined by segments.
    int LastDrawVisits() const { return m_lastDrawVisits; }
    // How many times drawing has taken the kept columns afresh from the points: at the first
    // drawing, and again after each change of the x axis' range or scale or of the plot area.
    int ColumnRefills() const { return m_columnRefills; }
    // Whether points added since the series was last drawn on screen may draw pixels that the
    // screen does not show yet. False after an added point that only repeats what its pixel
    // column draws already (an equal twin of a point there): the drawing would come out the same.
    bool DrawingStale() const { return m_drawingStale; }

    // setters (a change of Title, SeriesColor or Active asks the chart for one redraw):
    void SetTitle(const QString& title);
    void SetSeriesColor(TColor colour);
    void SetActive(bool active);
    void SetColumnReduction(bool on);

    // actions:
    // Inserts the point so that x stays ascending, after any points of equal x, and returns its
    // position. `colour` clTeeColor draws it in SeriesColor. Only records the point (and its
    // pixel column in the kept columns, in O(1)) and asks the chart for one queued redraw; throws
    // what PointStore::Add throws, leaving the series as it was.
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

    ChartPlot* m_chart;
    PointStore m_points;
    QString m_title;
    TColor m_seriesColor;
    TSeriesMarks* m_marks;
    TSeriesPointer* m_pointer;
    TChartValueList* m_xValues;
    TChartValueList* m_yValues;
    ColumnCache m_columns; // valid from a cached drawing until the x mapping changes
    bool m_columnReduction = true;
    int m_lastDrawVisits = 0;
    int m_columnRefills = 0;
    bool m_drawingStale = true;
};

} // namespace toolkit
