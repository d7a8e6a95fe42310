#include "toolkit/chart/render/plainticker.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <utility>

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

// `value` times 10^power, exact where that is a whole multiple of a power of ten: 10^n is exact
// up to n = 22, and so is k / 10^n rounded.
double Shifted(double value, int power) {
    const double unit = std::pow(10.0, std::abs(power));
    return power >= 0 ? value * unit : value / unit;
}

// The roundest number in [low, high] (the multiple of the highest power of ten there, nearest the
// middle), for ticks of one sign with their last digit at the power `lastDigit`, and that power;
// nothing when zero lies among them.
std::optional<std::pair<double, int>> Roundest(double low, double high, int lastDigit) {
    if (!(low > 0 || high < 0)) {
        return std::nullopt;
    }
    constexpr double kSlack = 1e-9; // ticks are multiples of the step give or take a rounding
    for (int power = static_cast<int>(std::floor(std::log10(std::max(-low, high))));
         power >= lastDigit; --power) {
        const double first = std::ceil(Shifted(low, -power) - kSlack);
        const double last = std::floor(Shifted(high, -power) + kSlack);
        if (first <= last) {
            const double middle = std::round(Shifted((low + high) / 2, -power));
            return std::pair{Shifted(std::clamp(middle, first, last), power), power};
        }
    }
    return std::nullopt;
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

QVector<QString> PlainTicker::Labels(const QVector<double>& ticks, double step, Offset* offset) {
    if (offset != nullptr) {
        *offset = Offset{};
    }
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
    const int shortest = std::min(plainLength, Longest(scientific));
    if (plainLength <= kPlainLength) {
        return plain;
    }
    if (shortest > kPlainLength && steps && offset != nullptr && ticks.size() >= 2) {
        if (auto rests = OffsetLabels(ticks, lastDigit, *offset);
            rests && Longest(*rests) < shortest) {
            return *rests;
        }
        *offset = Offset{};
    }
    return plainLength == shortest ? plain : scientific;
}

std::optional<QVector<QString>> PlainTicker::OffsetLabels(const QVector<double>& ticks,
                                                          int lastDigit, Offset& offset) {
    constexpr int kDeepest = -300; // steps of these sizes, and 10^-lastDigit, are doubles
    if (lastDigit < kDeepest) {
        return std::nullopt;
    }
    // Around zero there is nothing to add, but the power of ten may still be left out.
    const auto roundest = Roundest(ticks.front(), ticks.back(), lastDigit);
    const double common = roundest ? roundest->first : 0.0;
    if (roundest) {
        const QString plainCommon = Label(common, std::max(0, -roundest->second));
        const QString shortCommon = ScientificLabel(common, roundest->second);
        offset.added = (common > 0 ? QStringLiteral("+") : QString()) +
                       (shortCommon.size() < plainCommon.size() ? shortCommon : plainCommon);
    }
    // What each tick adds, in whole units of its last digit: the ticks' rounding errors are those
    // of their whole value.
    std::vector<double> units;
    double largest = 0;
    for (const double tick : ticks) {
        units.push_back(std::round(Shifted(tick - common, -lastDigit)));
        largest = std::max(largest, std::abs(units.back()));
    }
    // Written plain, in units of a power of ten where that is long: of the largest's first digit.
    const auto write = [&](int power) {
        QVector<QString> labels;
        for (const double unit : units) {
            labels.append(Label(Shifted(unit, lastDigit - power), std::max(0, power - lastDigit)));
        }
        return labels;
    };
    QVector<QString> labels = write(0);
    if (Longest(labels) > kPlainLength && largest >= 1) {
        offset.power = lastDigit + static_cast<int>(std::floor(std::log10(largest)));
        labels = write(offset.power);
    }
    if (offset.added.isEmpty() && offset.power == 0) {
        return std::nullopt; // the ticks as they are
    }
    return labels;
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
    return Labels(ticks, m_step, &m_offset);
}

} // namespace toolkit
