// What assistive technology reads of a chart and a form, on the offscreen platform: Qt's
// accessibility interfaces queried as the AT-SPI bridge queries them. (The offscreen platform
// has no accessibility bridge, so the change events are checked end to end, through AT-SPI.)
#include "support/events.h"
#include "support/named.h"
#include "toolkit/chart/accessibility/chartaccessible.h"
#include "toolkit/chart/interaction/chartinteraction.h"
#include "toolkit/chart/interaction/chartreadout.h"
#include "toolkit/chart/plot/tlineseries.h"
#include "toolkit/chart/tchart.h"
#include "toolkit/forms/tform.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testing_events::Settle;
using testing_named::PrintTo;

using toolkit::ChartAccessible;
using toolkit::clTeeColor;
using toolkit::TChart;
using toolkit::TLineSeries;

// Every test gets a new fixture, so each starts with the same shown form holding a 540 by 320
// chart and two series without points. The raw pointers are filled in SetUp and never deleted
// here; only the form is held by a smart pointer.
class ChartAccess : public ::testing::Test {
protected:
    void SetUp() override {
        m_form = std::make_unique<QWidget>();
        m_form->resize(560, 340);
        chart = new TChart(m_form.get());
        chart->setGeometry(10, 10, 540, 320);
        // Two lines, so that the name test can see them joined by a single space.
        chart->Title()->Text()->SetStrings({"Line one", "line two"});
        a = AddSeries("A", clRed);
        b = AddSeries("B", clBlue);
        m_form->show();
        // A fatal failure here makes GoogleTest skip the test body, so no test reads pixel
        // positions or accessibility state from a window that never came up.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_form.get()));
        Settle();
    }

    // Descriptions and readouts list the series in the order they are added here, so A has to come
    // before B.
    TLineSeries* AddSeries(const char* title, TColor colour) {
        auto* series = new TLineSeries(chart);
        series->SetTitle(QString::fromLatin1(title));
        series->SetSeriesColor(colour);
        return series;
    }
    // The points are (i, i % 7), so y equals x for the first seven. That is why the readout shows
    // 2 for both series at x = 2. A count of 0 adds nothing and only settles.
    void AddPoints(TLineSeries* series, int count) {
        for (int i = 0; i < count; ++i) {
            series->AddPoint(i, i % 7, "", clTeeColor);
        }
        Settle();
    }
    // Qt keeps the interface and hands out the same one again, so callers must not delete it.
    QAccessibleInterface* Chart() const { return QAccessible::queryAccessibleInterface(chart); }
    QAccessibleInterface* Readout() const {
        return QAccessible::queryAccessibleInterface(chart->Interaction()->Readout());
    }
    QString Description() const { return Chart()->text(QAccessible::Description); }
    void Hover(QPoint at) { testing_events::Hover(chart, at); }
    QPoint Middle() const { return chart->PlotArea().center(); }

    std::unique_ptr<QWidget> m_form;
    TChart* chart = nullptr;
    TLineSeries* a = nullptr;
    TLineSeries* b = nullptr;
};

TEST_F(ChartAccess, IsAChartNamedByItsTitleLines) {
    ASSERT_NE(Chart(), nullptr);
    EXPECT_EQ(Chart()->role(), QAccessible::Chart);
    EXPECT_EQ(Chart()->text(QAccessible::Name), "Line one line two");
    // The name follows the title's visibility. The name set by the program is then checked while
    // the title is still hidden, so it cannot have come from the title.
    chart->Title()->SetVisible(false);
    EXPECT_EQ(Chart()->text(QAccessible::Name), "") << "a hidden title names nothing";
    chart->setAccessibleName("Set by the program");
    EXPECT_EQ(Chart()->text(QAccessible::Name), "Set by the program");
}

// The description after points are added, by the counts of A and B.
struct DescriptionCase {
    const char* name;
    int a;
    int b;
    bool bActive;
    const char* series; // the part before the axes
};

class ChartDescription : public ChartAccess,
                         public ::testing::WithParamInterface<DescriptionCase> {};

TEST_P(ChartDescription, NamesEachSeriesWithItsCountThenTheAxes) {
    AddPoints(a, GetParam().a);
    AddPoints(b, GetParam().b);
    // Deactivating B after its points are in shows that a hidden series keeps its count in the
    // description.
    b->SetActive(GetParam().bActive);
    Settle();
    QString axes = "the axes are empty";
    if (chart->HasData()) {
        const auto number = [](double v) {
            return QString::number(v, 'g', 6);
        };
        // The expected ends are read from the live axes, so the test pins the wording without
        // fixing which ranges automatic scaling picks.
        axes = QString("x axis from %1 to %2; y axis from %3 to %4")
                   .arg(number(chart->xAxis->range().lower), number(chart->xAxis->range().upper),
                        number(chart->yAxis->range().lower), number(chart->yAxis->range().upper));
    }
    EXPECT_EQ(Description(), QString::fromUtf8(GetParam().series) + "; " + axes);
}

// A count of 1 takes the singular "point", while 0 and larger counts take "points". A hidden
// series gets ", hidden" after its count.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChartDescription,
    ::testing::Values(DescriptionCase{"empty", 0, 0, true, "A: 0 points; B: 0 points"},
                      DescriptionCase{"one_point", 1, 0, true, "A: 1 point; B: 0 points"},
                      DescriptionCase{"many", 629, 2, true, "A: 629 points; B: 2 points"},
                      DescriptionCase{"hidden", 3, 5, false, "A: 3 points; B: 5 points, hidden"},
                      DescriptionCase{"only_a_hidden_one", 0, 4, false,
                                      "A: 0 points; B: 4 points, hidden"}),
    testing_named::CaseName());

TEST_F(ChartAccess, DescriptionGivesTheZoomedRanges) {
    AddPoints(a, 10);
    // Automatic scaling goes off first, so that it cannot replace the ranges set by hand below.
    chart->SetAutomaticAxes(false);
    chart->xAxis->setRange(-1.5, 2.25);
    // Ends of very different size: the small one must keep its significant digits, and the large
    // one must read 10000000, not 1e+07.
    chart->yAxis->setRange(0.000123456789, 1e7);
    chart->replot();
    EXPECT_EQ(Description().toStdString(),
              "A: 10 points; B: 0 points; x axis from -1.5 to 2.25; y axis from "
              "0.00012345679 to 10000000");
}

// The ends of a range, with the digits that place them to a millionth of its width.
struct EndsCase {
    const char* name;
    QCPRange range;
    const char* text;
};

class ChartDescriptionEnds : public ChartAccess, public ::testing::WithParamInterface<EndsCase> {};

TEST_P(ChartDescriptionEnds, PlaceTheRangeToAMillionthOfItsWidth) {
    AddPoints(a, 10);
    chart->SetAutomaticAxes(false);
    chart->xAxis->setRange(GetParam().range);
    chart->replot();
    const QString description = Description();
    // Cuts out the x part alone, from its opening words up to the semicolon before the y axis.
    const QString x = description.mid(description.indexOf("x axis from "));
    EXPECT_EQ(x.left(x.indexOf(';')).toStdString(), GetParam().text);
}

// The digits grow as the range narrows: six decimals for a width of about 6.28, ten for one of
// 6.2e-9. In the last case a millionth of the width is far below the spacing of doubles near 1,
// about 2.2e-16, so the digits must stop before rounding noise shows.
INSTANTIATE_TEST_SUITE_P(
    Ranges, ChartDescriptionEnds,
    ::testing::Values(EndsCase{"the_curves", QCPRange(-3.14159265358979, 3.13840734641021),
                               "x axis from -3.141593 to 3.138407"},
                      EndsCase{"below_one", QCPRange(-0.123456789, 0.987654321),
                               "x axis from -0.123457 to 0.987654"},
                      EndsCase{"deep_zoom", QCPRange(-0.0015926567, -0.0015926505),
                               "x axis from -0.0015926567 to -0.0015926505"},
                      EndsCase{"deeper_than_doubles_show", QCPRange(1, 1 + 1e-14),
                               "x axis from 1 to 1.00000000000001"}),
    testing_named::CaseName());

TEST_F(ChartAccess, ReadoutIsAToolTipChildWithItsRowsWhileItShows) {
    AddPoints(a, 5);
    AddPoints(b, 5);
    // Fetched once, before any hover, and reused to the end: the same interface must follow the
    // readout as it shows, changes and hides.
    QAccessibleInterface* tip = Readout();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->role(), QAccessible::ToolTip);
    EXPECT_EQ(tip->parent(), Chart());
    EXPECT_EQ(Chart()->child(Chart()->childCount() - 1), tip);
    EXPECT_EQ(Chart()->indexOfChild(tip), Chart()->childCount() - 1);
    EXPECT_TRUE(tip->state().invisible);
    EXPECT_EQ(tip->text(QAccessible::Name), "");

    // coordToPixel gives a fraction, so the pointer lands within half a pixel of x = 2, far nearer
    // to that point than to its neighbours.
    Hover(QPoint(qRound(chart->xAxis->coordToPixel(2)), Middle().y()));
    EXPECT_FALSE(tip->state().invisible);
    EXPECT_EQ(tip->text(QAccessible::Name), "x = 2; A: 2; B: 2");
    // Only the sizes are compared, because an accessible rect is in screen coordinates.
    EXPECT_EQ(tip->rect().size(), chart->Interaction()->Readout()->Box().size());
    Hover(QPoint(qRound(chart->xAxis->coordToPixel(3)), Middle().y()));
    EXPECT_EQ(tip->text(QAccessible::Name), "x = 3; A: 3; B: 3");

    // The leave event is sent by hand, and the readout must then be both invisible and without a
    // name.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(chart, &leave);
    Settle();
    EXPECT_TRUE(tip->state().invisible);
    EXPECT_EQ(tip->text(QAccessible::Name), "");
}

class FormOf : public toolkit::TForm {
public:
    FormOf()
        : TForm(nullptr) {}
};

// In a QWidget's window title "[*]" is the placeholder for the modified mark, so a name taken from
// the displayed title would lose it. The form is never shown, so its role and name must be
// readable without that.
TEST(FormAccess, IsAWindowNamedByItsCaptionAsSet) {
    FormOf form;
    form.SetCaption("Data [*] and 100%");
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(&form);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->role(), QAccessible::Window);
    EXPECT_EQ(access->text(QAccessible::Name), "Data [*] and 100%");
}

} // namespace
