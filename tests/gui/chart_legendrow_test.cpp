// The legend's rows measure themselves once per text, font, icon and margins: after any change
// their size is what a stock row measures afresh.
#include "support/chartpanel.h"
#include "support/named.h"
#include "toolkit/chart/render/legendbox.h"
#include "toolkit/chart/tchart.h"
#include "toolkit/chart/tlineseries.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>

namespace {

using testing_named::PrintTo;

using toolkit::LegendRow;
using toolkit::TChart;
using toolkit::TLineSeries;

// Checks that a legend row's size stays right when something it is measured from changes. Each
// case draws the chart, compares the row of series1 with a newly built stock item, applies one
// change, draws again and repeats the comparison. The first drawing and measure come before the
// change, so a size kept from then would show up as a mismatch.
struct RowCase {
    const char* name;
    std::function<void(TChart&, TLineSeries&)> change;
};

class LegendRows : public testing_fixtures::ChartPanel,
                   public ::testing::WithParamInterface<RowCase> {
protected:
    // The row of series1 and what a stock row of the same series in the same legend measures.
    std::pair<QSize, QSize> Measures() const {
        auto* row = dynamic_cast<LegendRow*>(chart->legend->itemWithPlottable(series1));
        EXPECT_NE(row, nullptr);
        if (row == nullptr) {
            // The pair holds two equal invalid sizes, so the callers' equality checks would pass;
            // the failure recorded above is what fails the test.
            return {};
        }
        // A local item that is never added to the legend's layout, yet reads icon size and padding
        // from the legend as its parent.
        QCPPlottableLegendItem stock(chart->legend, series1);
        stock.setFont(row->font());
        stock.setMargins(row->margins());
        const QCPLayoutElement& reference = stock; // where the size hint is public
        return {row->minimumOuterSizeHint(), reference.minimumOuterSizeHint()};
    }
};

TEST_P(LegendRows, MeasureAsAStockRowAfterEachChange) {
    series1->SetTitle(QStringLiteral("y=e^sin(2x)"));
    Render();
    const auto [before, stockBefore] = Measures();
    // Stops here on a mismatch, since a comparison after the change would then prove nothing about
    // the change.
    ASSERT_EQ(before, stockBefore);
    GetParam().change(*chart, *series1);
    Render();
    const auto [after, stockAfter] = Measures();
    EXPECT_EQ(after, stockAfter);
    // Without this, a change that had no effect would pass, both sizes simply staying as they
    // were.
    EXPECT_NE(after, before) << "the change did not change the measure: a vacuous case";
}

INSTANTIATE_TEST_SUITE_P(Changes, LegendRows,
                         ::testing::Values(RowCase{"longer_title",
                                                   [](TChart&, TLineSeries& s) {
                                                       s.SetTitle(QStringLiteral(
                                                           "y=2*cos(2x)*exp(sin(2x)"));
                                                   }},
                                           RowCase{"larger_font",
                                                   [](TChart& c, TLineSeries&) {
                                                       c.Legend()->Font()->SetSize(14);
                                                   }},
                                           RowCase{"wider_icon",
                                                   [](TChart& c, TLineSeries&) {
                                                       // Icon, padding and text widths add up, while the
                                                       // height takes the taller of icon and text.
                                                       c.legend->setIconSize(40, 10);
                                                   }},
                                           RowCase{"wider_padding",
                                                   [](TChart& c, TLineSeries&) {
                                                       c.legend->setIconTextPadding(20);
                                                   }}),
                         testing_named::CaseName());

} // namespace
