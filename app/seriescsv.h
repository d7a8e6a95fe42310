#pragma once
// The numbers behind the chart as comma-separated values: a header row "x,y,dy", then one row
// per sample with its abscissa, the function's value and the derivative's, as the two series
// hold them (in ascending x; after N presses each abscissa N times). Each number has 17
// significant digits, "%.17g" in the C locale, so that it reads back as the same double.

class QIODevice;

namespace toolkit {
class TChart;
class TLineSeries;
} // namespace toolkit

// Writes the rows of `function` and `derivative`, which must hold the same abscissae in the
// same order (else std::invalid_argument, naming the first row that differs). Throws
// std::runtime_error when the device refuses the data.
void WriteSeriesCsv(const toolkit::TLineSeries& function, const toolkit::TLineSeries& derivative,
                    QIODevice& out);

// Gives `chart`'s Export samples command this CSV of `function` and `derivative`: the same file
// as `--export NAME.csv` writes. The series must outlive the chart's use of them.
void OfferSeriesCsv(toolkit::TChart& chart, const toolkit::TLineSeries& function,
                    const toolkit::TLineSeries& derivative);
