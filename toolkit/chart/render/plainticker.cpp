#include "toolkit/chart/render/plainticker.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace toolkit {
namespace {

// The power of ten of the last digit that multiples of `step` need: -1 for 0.5, -2 for 0.25, 3 for
// 5000. Steps are a readable mantissa times a power of ten, so a few digits settle it.
int LastDigitOf(double step) {
    constexpr int kMaxDigits = 15;
    int power = static_cast<int>(std::floor(std::log10(step)));
    double mantissa = step / std::pow(10.0, power);
    for (int digits = 0; digits < kMaxDigits; ++digits) {
        if (std::abs(mantissa - std::round(mantissa)) <= 1e-9 * mantissa) {
            return power;
        }
        mantissa *= 10;
        --power;
    }
    return power;
}

int Longest(const QVector<QString>& labels) {
    int longest = 0;
    for (const QString& label : labels) {
        longest = std::max(longest, static_cast<int>(label.size()));
    }
    return longest;
}

} // namespace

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

QString PlainTicker::ScientificLabel(double value, int lastDigit) {
    if (value == 0) {
        return QStringLiteral("0");
    }
    const int exponent = static_cast<int>(std::floor(std::log10(std::abs(value))));
    const int decimals = std::clamp(exponent - lastDigit, 0, 16);
    // 'e' rounds and renormalises the mantissa ("9.99" to 1 decimal is "1.0e+01").
    const QString text = QString::number(value, 'e', decimals);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    QString mantissa = text.left(e);
    if (mantissa.contains(QLatin1Char('.'))) {
        while (mantissa.endsWith(QLatin1Char('0'))) {
            mantissa.chop(1);
        }
        if (mantissa.endsWith(QLatin1Char('.'))) {
            mantissa.chop(1);
        }
    }
    const int power = text.mid(e + 1).toInt();
    return mantissa + QLatin1Char('e') + QString::number(power);
}

QVector<QString> PlainTicker::Labels(const QVector<double>& ticks, double step) {
    QVector<QString> plain;
    QVector<QString> scientific;
    plain.reserve(ticks.size());
    scientific.reserve(ticks.size());
    const bool steps = step > 0 && std::isfinite(step);
    const int lastDigit = steps ? LastDigitOf(step) : 0;
    // Plain decimals as far as the step's last digit; beyond what 'f' can write exactly the plain
    // form is not considered.
    constexpr int kMaxDecimals = 20;
    const int decimals = std::max(0, -lastDigit);
    for (const double tick : ticks) {
        // A tick that should be 0 can come out a rounding error away from it.
        const double value = steps && std::abs(tick) < step * 1e-9 ? 0.0 : tick;
        plain.append(Label(value, std::min(decimals, kMaxDecimals)));
        scientific.append(ScientificLabel(value, lastDigit));
    }
    const int plainLength = decimals > kMaxDecimals ? INT_MAX : Longest(plain);
    if (plainLength <= kPlainLength || plainLength <= Longest(scientific)) {
        return plain;
    }
    return scientific;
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
    return Labels(ticks, m_step);
}

} // namespace toolkit
