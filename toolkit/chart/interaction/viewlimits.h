#pragma once
// How far a chart's view may be zoomed in and out. Every change of the view that the user makes
// (the wheel, a zoom rectangle, a pan, and any other way of zooming) goes through Fit(), so the
// limits are the same for all of them:
//
// - no narrower than kFinest of the magnitude of the range's centre, and never narrower than
//   kFinestAbsolute: far enough in for ticks a billionth of their value apart, while a double
//   still resolves each pixel of the range millions of times over;
// - no wider than kWidest times the data's range, and within the data's range widened that
//   many times about its centre (so a pan cannot carry the view off to where labels would need
//   more digits than a double holds).
//
// A view that is already narrower or wider than a limit (the data's own range can be) is not made
// to jump: the limit then is that view.

#include <qcustomplot.h>

namespace toolkit {

class ViewLimits {
public:
    static constexpr double kFinest = 1e-9;
    static constexpr double kFinestAbsolute = 1e-12;
    static constexpr double kWidest = 1e6;

    // The narrowest range allowed about `centre`.
    static double Narrowest(double centre);
    // The widest view of data spanning `data`.
    static QCPRange Outermost(const QCPRange& data);
    // `wanted` brought within the limits for data spanning `data`, the view being `current`.
    // Where the width has to change, the value `fixed` keeps its place in the range (the point
    // under the pointer, the centre of a rectangle); then the range is moved inside Outermost().
    static QCPRange Fit(const QCPRange& wanted, const QCPRange& current, const QCPRange& data,
                        double fixed);
};

} // namespace toolkit
