// The chart and its series as the stored-description loader sees them: created through their
// meta-objects, set up property by property, nested groups reached as sub-objects, enumerations
// by their key names.
#include "support/named.h"
#include "toolkit/chart/plot/tlineseries.h"
#include "toolkit/chart/tchart.h"

#include <QMetaEnum>
#include <QMetaProperty>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testing_named::PrintTo;

using toolkit::TChart;
using toolkit::TLineSeries;

// Sets a dotted property path ("BackWall.Brush.Style") the way a loader does: each name before
// the last is a sub-object property. Fails the test when a step is missing.
void SetPath(QObject* object, const QString& path, const QVariant& value) {
    // A path without a dot gives one name, so the loop is skipped and the property is written on
    // the object passed in. "BackWall.Brush.Style" gives three: the loop steps through BackWall
    // and Brush, and Style is left for the write.
    const QStringList names = path.split(QLatin1Char('.'));
    for (int i = 0; i + 1 < names.size(); ++i) {
        // An unknown name yields an invalid QVariant. The ASSERT macros return from SetPath alone,
        // so a calling test is marked as failed but still runs its remaining lines.
        const QVariant sub = object->property(names[i].toLatin1());
        ASSERT_TRUE(sub.isValid()) << path.toStdString();
        // This gives null when the property holds something other than a QObject pointer, for
        // example when a path tries to go on through a plain number.
        object = sub.value<QObject*>();
        ASSERT_NE(object, nullptr) << path.toStdString();
    }
    // The property is looked up first because QObject::setProperty() would add a dynamic property
    // for an undeclared name. The lookup also tells a missing name from a refused value.
    const int index = object->metaObject()->indexOfProperty(names.last().toLatin1());
    ASSERT_GE(index, 0) << path.toStdString();
    // QMetaProperty::write() converts the variant to the property's type, which is how an
    // enumeration accepts its key as a string. It returns false when no conversion exists.
    ASSERT_TRUE(object->metaObject()->property(index).write(object, value)) << path.toStdString();
}

// newInstance() finds only constructors marked Q_INVOKABLE and matches the argument by its type
// name, so the owner is passed as exactly QObject*. Without a matching constructor the result is
// null.
QObject* Create(const QMetaObject& meta, QObject* owner) {
    return meta.newInstance(Q_ARG(QObject*, owner));
}

class ChartProperties : public ::testing::Test {
protected:
    // Each test gets a new form, and the charts made with plain new are its children, so
    // destroying the form deletes them.
    std::unique_ptr<QWidget> form = std::make_unique<QWidget>();
};

TEST_F(ChartProperties, MetaObjectsCreateAChartOnTheFormAndSeriesInTheChart) {
    QObject* created = Create(TChart::staticMetaObject, form.get());
    // qobject_cast passes null through, so the one assertion below covers both a failed creation
    // and an object of the wrong class.
    auto* chart = qobject_cast<TChart*>(created);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->parentWidget(), form.get());
    // QCustomPlot's own constructor asks for click focus, so this holds only if the chart resets
    // the policy.
    EXPECT_EQ(chart->focusPolicy(), Qt::NoFocus);

    auto* first = qobject_cast<TLineSeries*>(Create(TLineSeries::staticMetaObject, chart));
    auto* second = qobject_cast<TLineSeries*>(Create(TLineSeries::staticMetaObject, chart));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(chart->SeriesCount(), 2);
    EXPECT_EQ(chart->Series(0), first);
    EXPECT_EQ(chart->Series(1), second);
    EXPECT_EQ(first->ParentChart(), chart);
    // Colours are handed out in order of creation: red for series 0, green for series 1.
    EXPECT_EQ(first->SeriesColor(), clRed) << "the palette's first colour";
    EXPECT_EQ(second->SeriesColor(), clGreen);
}

TEST_F(ChartProperties, ASeriesOutsideAChartIsRefused) {
    EXPECT_THROW(TLineSeries{form.get()}, std::invalid_argument);
    EXPECT_THROW(TLineSeries{nullptr}, std::invalid_argument);
    EXPECT_THROW(Create(TLineSeries::staticMetaObject, form.get()), std::invalid_argument)
        << "also when the loader creates it";
    // The checks above establish that the constructor throws; this block looks at the message,
    // which has to contain the class name of the refused owner.
    try {
        TLineSeries series(form.get());
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("QWidget"), std::string::npos) << e.what();
    }
}

TEST_F(ChartProperties, AChartNeedsAWidgetToSitOn) {
    // A bare QObject fits the constructor's parameter type, so the refusal can only come at run
    // time.
    QObject notAWidget;
    EXPECT_THROW(TChart{&notAWidget}, std::invalid_argument);
}

TEST_F(ChartProperties, StoredChartSettingsApplyByName) {
    auto* chart = new TChart(form.get());
    // Position and size arrive as four separate writes, and each must keep what the others set:
    // together they have to give the rectangle (24, 8, 689, 385).
    SetPath(chart, "Left", 24);
    SetPath(chart, "Top", 8);
    SetPath(chart, "Width", 689);
    SetPath(chart, "Height", 385);
    SetPath(chart, "BackWall.Brush.Color", QVariant::fromValue<TColor>(clWhite));
    SetPath(chart, "BackWall.Brush.Style", QStringLiteral("bsClear"));
    SetPath(chart, "Title.Text.Strings", QStringList{QStringLiteral("TChart")});
    SetPath(chart, "View3D", false);
    SetPath(chart, "TabOrder", 0);
    SetPath(chart, "Title.Font.Size", 10);
    SetPath(chart, "Legend.Visible", false);

    // The values are read back through the typed getters, not by property name, so a property
    // wired to the wrong member would show up here.
    EXPECT_EQ(chart->geometry(), QRect(24, 8, 689, 385));
    EXPECT_EQ(chart->BackWall()->Brush()->Color(), clWhite);
    EXPECT_EQ(chart->BackWall()->Brush()->Style(), toolkit::TChartBrush::bsClear);
    EXPECT_EQ(chart->Title()->Text()->Strings(), QStringList{QStringLiteral("TChart")});
    EXPECT_FALSE(chart->View3D());
    EXPECT_EQ(chart->TabOrder(), 0);
    EXPECT_EQ(chart->Title()->Font()->Size(), 10);
    EXPECT_FALSE(chart->Legend()->Visible());
}

TEST_F(ChartProperties, StoredSeriesSettingsApplyByName) {
    auto* chart = new TChart(form.get());
    auto* series = new TLineSeries(chart);
    SetPath(series, "Marks.ArrowLength", 8);
    SetPath(series, "Marks.Visible", false);
    // A chart's first series starts out red, so reading green back proves that the write took
    // effect.
    SetPath(series, "SeriesColor", QVariant::fromValue<TColor>(clGreen));
    SetPath(series, "Pointer.InflateMargins", true);
    SetPath(series, "Pointer.Style", QStringLiteral("psCircle"));
    SetPath(series, "Pointer.Visible", false);
    SetPath(series, "XValues.DateTime", false);
    SetPath(series, "XValues.Name", QStringLiteral("X"));
    // The value here is an int variant, while YValues.Multiplier below gets a double; the same
    // property has to take both.
    SetPath(series, "XValues.Multiplier", 1);
    SetPath(series, "XValues.Order", QStringLiteral("loAscending"));
    SetPath(series, "YValues.Name", QStringLiteral("Y"));
    SetPath(series, "YValues.Multiplier", 2.5);
    SetPath(series, "YValues.Order", QStringLiteral("loNone"));
    SetPath(series, "Title", QStringLiteral("f"));

    EXPECT_EQ(series->Marks()->ArrowLength(), 8);
    EXPECT_FALSE(series->Marks()->Visible());
    EXPECT_EQ(series->SeriesColor(), clGreen);
    EXPECT_TRUE(series->Pointer()->InflateMargins());
    EXPECT_EQ(series->Pointer()->Style(), toolkit::TSeriesPointer::psCircle);
    EXPECT_EQ(series->XValues()->Name(), QStringLiteral("X"));
    EXPECT_EQ(series->XValues()->Order(), toolkit::TChartValueList::loAscending);
    EXPECT_EQ(series->YValues()->Multiplier(), 2.5);
    EXPECT_EQ(series->YValues()->Order(), toolkit::TChartValueList::loNone);
    EXPECT_EQ(series->Title(), QStringLiteral("f"));
}

TEST_F(ChartProperties, TheXListCannotGiveUpAscendingOrder) {
    auto* chart = new TChart(form.get());
    auto* series = new TLineSeries(chart);
    // The refusal must come before any change: after the exception the order still reads
    // loAscending.
    EXPECT_THROW(series->XValues()->SetOrder(toolkit::TChartValueList::loNone),
                 std::invalid_argument);
    EXPECT_EQ(series->XValues()->Order(), toolkit::TChartValueList::loAscending);
    // Both lists are of the same class, so the restriction belongs to the X list and not to the
    // type.
    EXPECT_NO_THROW(series->YValues()->SetOrder(toolkit::TChartValueList::loDescending));
}

TEST_F(ChartProperties, AnUnknownEnumKeyIsNotWritten) {
    auto* chart = new TChart(form.get());
    QObject* brush = chart->BackWall()->Brush();
    // Style is a declared property, so false here means that the key could not be converted, not
    // that a dynamic property was added.
    EXPECT_FALSE(brush->setProperty("Style", QStringLiteral("bsPlaid")));
    // bsSolid is the style of a fresh brush, so the failed write left it alone.
    EXPECT_EQ(chart->BackWall()->Brush()->Style(), toolkit::TChartBrush::bsSolid);
}

// One nested group: the class that has the property, the property's name, and the class its
// sub-object must have. The pointers refer to static meta-objects, which outlive the tests.
struct GroupCase {
    const char* name;
    const QMetaObject* owner;
    const char* property;
    const QMetaObject* group;
};

class ChartPropertyGroups : public ::testing::TestWithParam<GroupCase> {};

// This works on the meta-objects alone; no chart or series is created.
TEST_P(ChartPropertyGroups, AreConstantSubObjects) {
    const GroupCase& c = GetParam();
    const int index = c.owner->indexOfProperty(c.property);
    ASSERT_GE(index, 0);
    const QMetaProperty property = c.owner->property(index);
    // Constant and not writable means that a loader can set properties inside a group but cannot
    // replace the group object itself.
    EXPECT_TRUE(property.isConstant());
    EXPECT_FALSE(property.isWritable());
    // Qt sets this flag for pointers to QObject subclasses. SetPath depends on it when it takes
    // the sub-object out of the variant as a QObject*.
    EXPECT_TRUE(property.metaType().flags().testFlag(QMetaType::PointerToQObject));
    // Meta-objects are compared by address, so the declared type must be exactly this class; a
    // base class would fail.
    EXPECT_EQ(property.metaType().metaObject(), c.group);
}

INSTANTIATE_TEST_SUITE_P(
    Groups, ChartPropertyGroups,
    ::testing::Values(GroupCase{"chart_title", &TChart::staticMetaObject, "Title",
                                &toolkit::TChartTitle::staticMetaObject},
                      GroupCase{"chart_back_wall", &TChart::staticMetaObject, "BackWall",
                                &toolkit::TChartWall::staticMetaObject},
                      GroupCase{"chart_legend", &TChart::staticMetaObject, "Legend",
                                &toolkit::TChartLegend::staticMetaObject},
                      GroupCase{"wall_brush", &toolkit::TChartWall::staticMetaObject, "Brush",
                                &toolkit::TChartBrush::staticMetaObject},
                      GroupCase{"wall_pen", &toolkit::TChartWall::staticMetaObject, "Pen",
                                &toolkit::TChartPen::staticMetaObject},
                      GroupCase{"title_text", &toolkit::TChartTitle::staticMetaObject, "Text",
                                &toolkit::TStrings::staticMetaObject},
                      GroupCase{"title_font", &toolkit::TChartTitle::staticMetaObject, "Font",
                                &toolkit::TFont::staticMetaObject},
                      GroupCase{"series_marks", &TLineSeries::staticMetaObject, "Marks",
                                &toolkit::TSeriesMarks::staticMetaObject},
                      GroupCase{"series_pointer", &TLineSeries::staticMetaObject, "Pointer",
                                &toolkit::TSeriesPointer::staticMetaObject},
                      GroupCase{"series_x_values", &TLineSeries::staticMetaObject, "XValues",
                                &toolkit::TChartValueList::staticMetaObject},
                      GroupCase{"series_y_values", &TLineSeries::staticMetaObject, "YValues",
                                &toolkit::TChartValueList::staticMetaObject}),
    testing_named::CaseName());

// The form is a local here, and its destructor deletes the chart at the end of the test.
TEST(ChartSeriesLifetime, ASeriesDeletedOnItsOwnLeavesTheChart) {
    QWidget form;
    auto* chart = new TChart(&form);
    auto* first = new TLineSeries(chart);
    auto* second = new TLineSeries(chart);
    // The point goes into the series about to be deleted, so HasData() at the end can be false
    // only if the data went with it.
    first->AddPoint(1, 1, {}, clRed);
    delete first;
    ASSERT_EQ(chart->SeriesCount(), 1);
    // The remaining series moves from index 1 to index 0.
    EXPECT_EQ(chart->Series(0), second);
    // QCustomPlot keeps its own lists of plottables and legend items, which must shrink together
    // with the chart's list of series.
    EXPECT_EQ(chart->plottableCount(), 1);
    EXPECT_EQ(chart->legend->itemCount(), 1);
    chart->replot(); // must not touch the deleted series
    EXPECT_FALSE(chart->HasData());
}

} // namespace
