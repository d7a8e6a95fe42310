#include "toolkit/chart/render/plainticker.h"

#include <cmath>

namespace toolkit {

PlainTicker::PlainTicker() {
    setTickStepStrategy(tssReadability);
}

int PlainTicker::DecimalsFor(double step) {
    constexpr int kMaxDecimals = 15;
    if (!(step > 0) || !std::isfinite(step)) {
        return 0;
    }
    double scaled = step;
    for (int decimals = 0; decimals < kMaxDecimals; ++decimals) {
        if (std::abs(scaled - std::round(scaled)) <= 1e-9 * scaled) {
            return decimals;
        }
        scaled *= 10;
    }
    return kMaxDecimals;
}

QString PlainTicker::Label(double value, int decimals) {
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) {
            text.chop(1);
        }
        if (text.endsWith(QLatin1Char('.'))) {
            text.chop(1);
        }
    }
    if (text == QLatin1String("-0")) {
        text = QStringLiteral("0");
    }
    return text;
}

double PlainTicker::getTickStep(const QCPRange& range) {
    m_step = QCPAxisTicker::getTickStep(range);
    return m_step;
}

int PlainTicker::getSubTickCount(double /*tickStep*/) {
    // Three minor ticks between two labelled ones.
    return 3;
}

QVector<QString> PlainTicker::createLabelVector(const QVector<double>& ticks,
                                                const QLocale& /*locale*/, QChar /*formatChar*/,
                                                int /*precision*/) {
    const int decimals = DecimalsFor(m_step);
    QVector<QString> labels;
    labels.reserve(ticks.size());
    for (const double tick : ticks) {
        // A tick that should be 0 can come out a rounding error away from it.
        const bool zero = std::abs(tick) < m_step * 1e-9;
        labels.append(Label(zero ? 0.0 : tick, decimals));
    }
    return labels;
}

} // namespace toolkit
