// The numbers behind the chart as CSV: one row per sample as the series hold them, each number
// reading back as the very same double.
#include "app/seriescsv.h"
#include "curves/curves.h"
#include "toolkit/chart/plot/tlineseries.h"
#include "toolkit/chart/tchart.h"
#include "toolkit/forms/tapplication.h"
#include "ui/unit1.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using toolkit::Application;
using toolkit::clTeeColor;
using toolkit::TChart;
using toolkit::TLineSeries;

struct Row {
    double x;
    double y;
    double dy;
};

// Empty parts are kept: n separators give n + 1 parts, and "a\n" gives "a" and "". Even an empty
// text gives one part, so the result is never empty.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    // `end` gets its value in the condition before the body uses it; the step then skips the
    // separator.
    for (std::string::size_type end; (end = text.find(separator, start)) != std::string::npos;
         start = end + 1) {
        parts.push_back(text.substr(start, end - start));
    }
    parts.push_back(text.substr(start));
    return parts;
}

// The data rows of a CSV text, after checking its header and line structure.
std::vector<Row> ReadRows(const std::string& csv) {
    std::vector<std::string> lines = Split(csv, '\n');
    EXPECT_EQ(lines.back(), "") << "the last row ends with a line feed";
    // Drops the empty part behind the last line feed, which would otherwise be read as a row
    // without fields.
    lines.pop_back();
    EXPECT_EQ(lines.front(), "x,y,dy");
    std::vector<Row> rows;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto fields = Split(lines[i], ',');
        EXPECT_EQ(fields.size(), 3u) << lines[i];
        // ASSERT_EQ works only in functions that return void, so the count is checked again here
        // to keep the indexing in range.
        if (fields.size() == 3) {
            rows.push_back({std::strtod(fields[0].c_str(), nullptr),
                            std::strtod(fields[1].c_str(), nullptr),
                            std::strtod(fields[2].c_str(), nullptr)});
        }
    }
    return rows;
}

class SeriesCsv : public ::testing::Test {
protected:
    SeriesCsv()
        : chart(std::make_unique<TChart>(nullptr))
        , function(new TLineSeries(chart.get()))
        , derivative(new TLineSeries(chart.get())) {}

    // Both series get the same x, since the writer refuses rows whose x differ. The refusal tests
    // add points to the series directly to break this rule.
    void Add(double x, double y, double dy) {
        function->AddPoint(x, y, {}, clTeeColor);
        derivative->AddPoint(x, dy, {}, clTeeColor);
    }

    std::string Csv() {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        WriteSeriesCsv(*function, *derivative, buffer);
        return buffer.data().toStdString();
    }

    // Declared before the series because members are initialised in this order and both series are
    // built with chart.get().
    std::unique_ptr<TChart> chart;
    TLineSeries* function;
    TLineSeries* derivative;
};

TEST_F(SeriesCsv, EmptySeriesGiveTheHeaderAlone) {
    EXPECT_EQ(Csv(), "x,y,dy\n");
}

// Seventeen significant digits are enough to tell any two doubles apart. Trailing zeros are
// dropped, so -2.0 is written as -2.
TEST_F(SeriesCsv, NumbersHaveSeventeenSignificantDigits) {
    Add(-3.141592653589793, 0.1, -2.0);
    Add(0.0, 1.0 / 3.0, 1e-300);
    // The two ends of the range: the smallest positive double, which prints as 4.94...e-324, and
    // the largest finite magnitude, here negative.
    Add(2.5, 5e-324, -1.7976931348623157e308);
    EXPECT_EQ(Csv(), "x,y,dy\n"
                     "-3.1415926535897931,0.10000000000000001,-2\n"
                     "0,0.33333333333333331,1e-300\n"
                     "2.5,4.9406564584124654e-324,-1.7976931348623157e+308\n");
}

TEST_F(SeriesCsv, EveryValueReadsBackAsTheSameDouble) {
    // Values whose shortest form has fewer digits than 17 and values that need all 17.
    std::vector<Row> expected;
    double x = -1.0;
    for (int i = 0; i < 200; ++i) {
        // The next double above 1 / (i + 3), one step in the last bit, so that a single lost digit
        // can show.
        const double y = std::nextafter(1.0 / (i + 3), 2.0);
        const double dy = -x * 1e-7 / 3.0;
        expected.push_back({x, y, dy});
        Add(x, y, dy);
        // The repeated addition is meant to gather rounding errors, which give x long decimal
        // forms.
        x += 0.01;
    }
    const auto rows = ReadRows(Csv());
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Bits are compared because == would take -0.0 and 0.0 for the same value.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(rows[i].x),
                  std::bit_cast<std::uint64_t>(expected[i].x));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(rows[i].y),
                  std::bit_cast<std::uint64_t>(expected[i].y));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(rows[i].dy),
                  std::bit_cast<std::uint64_t>(expected[i].dy));
    }
}

TEST_F(SeriesCsv, RowsFollowTheSeriesOrderAcrossWriteBlocks) {
    // More rows than one block of writing, added out of order: the store sorts them, equal x in
    // the order they came.
    constexpr int kCount = 10'000;
    for (int i = kCount - 1; i >= 0; --i) {
        // Integer division gives each x twice: 9999 and 9998 both become 4999, with the odd number
        // added first.
        Add(i / 2, i, -i);
    }
    const auto rows = ReadRows(Csv());
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kCount));
    for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(rows[i].x, i / 2) << "row " << i;
        // y is i and dy is -i, so this holds only if both series put points of equal x in the same
        // order.
        ASSERT_EQ(rows[i].y, -rows[i].dy) << "row " << i;
    }
    EXPECT_EQ(rows[0].y, 1) << "of the two points at x = 0, the one added first";
    EXPECT_EQ(rows[1].y, 0);
}

TEST_F(SeriesCsv, SeriesOfDifferentLengthsAreRefused) {
    // Leaves the function with two points and the derivative with one.
    Add(1, 2, 3);
    function->AddPoint(4, 5, {}, clTeeColor);
    EXPECT_THROW(Csv(), std::invalid_argument);
}

TEST_F(SeriesCsv, SeriesWithDifferentAbscissaeAreRefusedNamingTheRow) {
    Add(1, 2, 3);
    function->AddPoint(2, 0, {}, clTeeColor);
    derivative->AddPoint(2.5, 0, {}, clTeeColor);
    try {
        Csv();
        FAIL() << "wrote rows whose x differ";
    } catch (const std::invalid_argument& error) {
        // Rows count from 1 without the header: the matching point is row 1, the pair 2 and 2.5 is
        // row 2.
        EXPECT_EQ(std::string(error.what()),
                  "the function and the derivative differ in x at row 2");
    }
}

TEST_F(SeriesCsv, DeviceThatRefusesTheDataIsReported) {
    Add(1, 2, 3);
    QBuffer closed; // not open: every write fails
    // A runtime_error, the kind that ChartExport::WriteAtomically turns into an error with a path
    // and a reason.
    EXPECT_THROW(WriteSeriesCsv(*function, *derivative, closed), std::runtime_error);
}

// The main form after two presses, as the command line exports it.
TEST(MainFormCsv, TwoPressesGiveEachSampleTwiceWithTheCurvesValues) {
    Application.CreateForm(Form1);
    Form1->Button1->Click();
    Form1->Button1->Click();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteSeriesCsv(*Form1->Series1, *Form1->Series2, buffer);
    // The rows are already in the buffer, so the form goes before the first check; a fatal failure
    // below then cannot leave it behind.
    delete Form1;
    Form1 = nullptr;

    const auto rows = ReadRows(buffer.data().toStdString());
    // Two presses of 629 samples each.
    ASSERT_EQ(rows.size(), 1258u);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(rows.front().x), 0xC00921FB54442D18u) << "-pi";
    // Equal x stand next to each other, so every step takes one pair, a sample from each press.
    // The count is even, so i + 1 stays in range.
    for (std::size_t i = 0; i < rows.size(); i += 2) {
        EXPECT_EQ(rows[i].x, rows[i + 1].x) << "row " << i;
        // x reads back exactly, so calculating the curve from it again must give the same bits.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(rows[i].y),
                  std::bit_cast<std::uint64_t>(Func(rows[i].x)));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(rows[i].dy),
                  std::bit_cast<std::uint64_t>(Deriv(rows[i].x)));
        if (i > 0) {
            // Strictly greater between one pair and the next: no x occurs more than twice.
            EXPECT_LT(rows[i - 1].x, rows[i].x);
        }
    }
    // The last sample may fall short of the end of the range but must not pass it.
    EXPECT_LE(rows.back().x, XMax);
}

} // namespace
