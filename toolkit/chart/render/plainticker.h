#pragma once
// Axis ticks at readable steps (1, 2, 2.5 or 5 times a power of ten), labelled with no more digits
// than tell neighbouring ticks apart. Labels are plain decimal numbers ("-2.5", "0", "1000"); when
// the plain form would be long (beyond kPlainLength characters) and the compact scientific form
// is shorter, every label of the axis takes that form instead: "2.5e-7", "-1e32", "1.00000001e8",
// with no plus sign and no leading zeros in the exponent. Where both forms are long, the ticks
// share their leading digits, as in a deep zoom: the roundest number among them is written once,
// as the axis' offset ("+1e8", "-0.0015926536"), and each tick shows only what it adds to that,
// plain, and where that is long in units of a power of ten that the offset gives too (as
// matplotlib does): ticks 100000000, 100000001 are "0", "1" and +1e8; ticks -0.0015926536,
// -0.00159265359 are "0", "1" in units of 1e-11, and -0.0015926536. Ticks around zero have
// nothing to add, but may leave out the power of ten alone.

#include <qcustomplot.h>

#include <optional>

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
    // What the labels of an axis leave out: each tick is its label times 10^power, plus `added`.
    struct Offset {
        QString added; // "+1e8", "-0.0015926536"; empty when there is nothing to add
        int power = 0;
    };
    // The labels of `ticks` spaced `step` apart, in the form described above; with `offset`
    // given, it receives what they leave out (nothing without it).
    static QVector<QString> Labels(const QVector<double>& ticks, double step,
                                   Offset* offset = nullptr);

    // getters:
    // What the labels made last leave out.
    const Offset& LabelOffset() const { return m_offset; }

protected:
    // reimplemented virtual methods:
    double getTickStep(const QCPRange& range) override;
    int getSubTickCount(double tickStep) override;
    QVector<QString> createLabelVector(const QVector<double>& ticks, const QLocale& locale,
                                       QChar formatChar, int precision) override;

private:
    // The labels as what `ticks`, with their last digit at the power `lastDigit`, add to the
    // roundest number among them (zero when it lies among them), given in `offset`; nothing where
    // that leaves nothing out.
    static std::optional<QVector<QString>> OffsetLabels(const QVector<double>& ticks, int lastDigit,
                                                        Offset& offset);

    double m_step = 1.0; // the step of the ticks being generated
    Offset m_offset;
};

} // namespace toolkit
