#pragma once
// Axis ticks at readable steps (1, 2, 2.5 or 5 times a power of ten), labelled as plain decimal
// numbers with no more digits than the step needs: "-2.5", "0", "1000", never "1e+03".

#include <qcustomplot.h>

namespace toolkit {

class PlainTicker : public QCPAxisTicker {
public:
    PlainTicker();

    // The number of decimals that multiples of `step` need to be written exactly (up to 15).
    static int DecimalsFor(double step);
    // `value` written with at most `decimals` decimals, trailing zeros dropped, never "-0".
    static QString Label(double value, int decimals);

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
