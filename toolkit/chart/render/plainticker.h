#pragma once
// Axis ticks at readable steps (1, 2, 2.5 or 5 times a power of ten), labelled with no more digits
// than tell neighbouring ticks apart. Labels are plain decimal numbers ("-2.5", "0", "1000"); when
// the plain form would be long (beyond kPlainLength characters) and the compact scientific form
// is shorter, every label of the axis takes that form instead: "2.5e-7", "-1e32", "1.00000001e8",
// with no plus sign and no leading zeros in the exponent.

#include <qcustomplot.h>

namespace toolkit {

class PlainTicker : public QCPAxisTicker {
public:
    PlainTicker();

    // Plain labels up to this many characters are never replaced by scientific ones.
    static constexpr int kPlainLength = 8;

    // The number of decimals that multiples of `step` need to be written exactly (up to 15).
    static int DecimalsFor(double step);
    // `value` written with at most `decimals` decimals, trailing zeros dropped, never "-0".
    static QString Label(double value, int decimals);
    // `value` in compact scientific form with its last digit at the power of ten `lastDigit`
    // (trailing zeros dropped): ScientificLabel(2.5e-7, -8) is "2.5e-7". Zero is "0".
    static QString ScientificLabel(double value, int lastDigit);
    // The labels of `ticks` spaced `step` apart, in the form described above.
    static QVector<QString> Labels(const QVector<double>& ticks, double step);

protected:
    // reimplemented virtual methods:
    double getTickStep(const QCPRange& range) override;
    int getSubTickCount(double tickStep) override;
    QVector<QString> createLabelVector(const QVector<double>& ticks, const QLocale& locale,
                                       QChar formatChar, int precision) override;

private:
    double m_step = 1.0; // the step of the ticks being generated
};

} // namespace toolkit
