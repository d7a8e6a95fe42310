#include "app/seriescsv.h"

#include "toolkit/chart/interaction/chartshortcuts.h"
#include "toolkit/chart/plot/tlineseries.h"
#include "toolkit/chart/tchart.h"

#include <QIODevice>

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Rows are formatted and written in blocks of this many, so memory stays small for any count.
constexpr int kBlock = 4096;
// A row: three numbers of at most 24 characters ("-2.2250738585072014e-308"), two commas, a
// line feed.
constexpr int kMaxRowLength = 3 * 24 + 3;

// Appends `value` as "%.17g" does in the C locale; std::to_chars ignores the locale, which the
// Qt application sets from the environment.
void AppendNumber(std::string& text, double value) {
    char buffer[32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
    text.append(buffer, result.ptr);
}

void Write(QIODevice& out, const std::string& text) {
    if (out.write(text.data(), static_cast<qint64>(text.size())) !=
        static_cast<qint64>(text.size())) {
        throw std::runtime_error(out.errorString().toStdString());
    }
}

} // namespace

void WriteSeriesCsv(const toolkit::TLineSeries& function, const toolkit::TLineSeries& derivative,
                    QIODevice& out) {
    const toolkit::PointStore& values = function.Points();
    const toolkit::PointStore& slopes = derivative.Points();
    if (values.Count() != slopes.Count()) {
        throw std::invalid_argument("the function has " + std::to_string(values.Count()) +
                                    " samples and the derivative " +
                                    std::to_string(slopes.Count()));
    }
    std::string text = "x,y,dy\n";
    std::vector<double> xs(kBlock);
    std::vector<double> dys(kBlock);
    for (int first = 0; first < values.Count(); first += kBlock) {
        const int last = std::min(values.Count(), first + kBlock);
        slopes.ForEach(first, last, [&](int pos, double x, double y, TColor) {
            xs[pos - first] = x;
            dys[pos - first] = y;
        });
        text.reserve(text.size() + static_cast<std::size_t>(last - first) * kMaxRowLength);
        values.ForEach(first, last, [&](int pos, double x, double y, TColor) {
            // The same sampling run gives both series the very same doubles.
            if (x != xs[pos - first]) {
                throw std::invalid_argument("the function and the derivative differ in x at row " +
                                            std::to_string(pos + 1));
            }
            AppendNumber(text, x);
            text += ',';
            AppendNumber(text, y);
            text += ',';
            AppendNumber(text, dys[pos - first]);
            text += '\n';
        });
        Write(out, text);
        text.clear();
    }
    if (!text.empty()) {
        Write(out, text); // the header of an empty table
    }
}

void OfferSeriesCsv(toolkit::TChart& chart, const toolkit::TLineSeries& function,
                    const toolkit::TLineSeries& derivative) {
    chart.Shortcuts()->SetSamplesWriter(
        [&function, &derivative](QIODevice& out) { WriteSeriesCsv(function, derivative, out); });
}
