/*
 * Converts one JSON value into a QVariant that fits a given property, or throws DescriptionError
 * with the caller's `where`. StoredValue() chooses the conversion by the property's meta-type, and
 * the helpers check the JSON kind first, since QJsonValue's own conversions would turn a wrong
 * kind into a default value. Nothing is written to an object here; the caller does that with the
 * result.
 */
#include "toolkit/forms/description/propertyvalue.h"

#include "toolkit/base/qtcolour.h"
#include "toolkit/base/quoted.h"
#include "toolkit/forms/description/descriptionerror.h"

#include <QJsonArray>
#include <QMetaEnum>
#include <QStringList>

#include <cmath>
#include <limits>
#include <optional>

namespace toolkit {
namespace {

// A whole number within [low, high]; JSON numbers are doubles, exact up to 2^53.
double WholeNumber(const QJsonValue& value, double low, double high, const QString& where) {
    // JSON does not separate integers from fractions, so 3.0 passes as 3 while 3.5 is refused.
    if (!value.isDouble() || std::trunc(value.toDouble()) != value.toDouble()) {
        throw DescriptionError(where, QStringLiteral("expected a whole number"));
    }
    const double number = value.toDouble();
    if (number < low || number > high) {
        // Seventeen digits show a refused 2147483648 in full, not rounded to 2.14748e+09.
        throw DescriptionError(where, QStringLiteral("%1 is out of range").arg(number, 0, 'g', 17));
    }
    return number;
}

template <typename T> QVariant Whole(const QJsonValue& value, const QString& where) {
    // Every whole number below 2^digits fits in T, but max() as a double may round up to that
    // bound (2^63 for qint64), which does not: the highest accepted is the double just below it.
    const double above = std::ldexp(1.0, std::numeric_limits<T>::digits);
    // For int, digits is 31 and the bound 2^31, so 2147483647 passes and 2147483648 is refused.
    // For unsigned types lowest() is 0, which refuses negative numbers. The range check must
    // precede the cast, which is undefined for a double outside T.
    const double number = WholeNumber(value, static_cast<double>(std::numeric_limits<T>::lowest()),
                                      std::nextafter(above, 0.0), where);
    return QVariant::fromValue(static_cast<T>(number));
}

// "$00BBGGRR": a colour value written as a "$" and up to eight hexadecimal digits.
std::optional<TColor> HexColour(const QString& text) {
    // Eight digits at most keep the value within 32 bits; a lone "$" has no digits and is refused.
    if (!text.startsWith(QLatin1Char('$')) || text.size() < 2 || text.size() > 9) {
        return std::nullopt;
    }
    bool ok = false;
    const uint colour = text.mid(1).toUInt(&ok, 16);
    return ok ? std::optional<TColor>(colour) : std::nullopt;
}

// Names are tried before the "$" form, and a JSON number is taken as the raw colour value.
QVariant Colour(const QJsonValue& value, const QString& where) {
    if (!value.isString()) {
        return Whole<uint>(value, where);
    }
    const QString name = value.toString();
    if (const auto colour = ColourFromName(name)) {
        return QVariant::fromValue(*colour);
    }
    if (const auto colour = HexColour(name)) {
        return QVariant::fromValue(*colour);
    }
    throw DescriptionError(where, QStringLiteral("unknown colour ") + Quoted(name));
}

QVariant Text(const QJsonValue& value, const QString& where) {
    if (!value.isString()) {
        throw DescriptionError(where, QStringLiteral("expected a string"));
    }
    return value.toString();
}

QVariant TextList(const QJsonValue& value, const QString& where) {
    // Builds the error without throwing it, so both checks share one message and the throw stays
    // visible where it happens.
    const auto refuse = [&where] {
        return DescriptionError(where, QStringLiteral("expected a list of strings"));
    };
    if (!value.isArray()) {
        throw refuse();
    }
    QStringList lines;
    for (const QJsonValue line : value.toArray()) {
        if (!line.isString()) {
            throw refuse();
        }
        lines.append(line.toString());
    }
    return lines;
}

int EnumKey(const QMetaEnum& enumerator, const QJsonValue& key, const QString& where) {
    bool ok = false;
    const int number = enumerator.keyToValue(key.toString().toUtf8().constData(), &ok);
    // The flag decides, not the number, since -1 may be a real value as well as the failure
    // result. keyToValue() also accepts a key qualified by its scope; the colon test refuses that,
    // leaving one spelling for each value.
    if (!ok || key.toString().contains(QLatin1Char(':'))) {
        throw DescriptionError(where, QStringLiteral("unknown value ") + Quoted(key.toString()));
    }
    return number;
}

// An enumeration's value as a variant of the property's own type, so that the write needs no
// conversion. Enumerations and flag sets are stored as integers of their underlying size.
QVariant EnumValue(const QMetaProperty& property, qint64 number) {
    QVariant result(property.metaType());
    void* data = result.data();
    // The width written must match the type exactly: a wider write would run past the variant's
    // storage, a narrower one would leave part of the value unset.
    switch (property.metaType().sizeOf()) {
    case 1:
        *static_cast<qint8*>(data) = static_cast<qint8>(number);
        break;
    case 2:
        *static_cast<qint16*>(data) = static_cast<qint16>(number);
        break;
    case 8:
        *static_cast<qint64*>(data) = number;
        break;
    default:
        Q_ASSERT(property.metaType().sizeOf() == 4);
        *static_cast<qint32*>(data) = static_cast<qint32>(number);
        break;
    }
    return result;
}

QVariant Enumeration(const QMetaProperty& property, const QJsonValue& value, const QString& where) {
    const QMetaEnum enumerator = property.enumerator();
    if (!enumerator.isFlag()) {
        if (!value.isString()) {
            throw DescriptionError(where, QStringLiteral("expected the name of a value"));
        }
        return EnumValue(property, EnumKey(enumerator, value, where));
    }
    if (!value.isArray()) {
        throw DescriptionError(where, QStringLiteral("expected a list of names"));
    }
    // An empty list gives 0 and so clears the set; a repeated name changes nothing, as its bits
    // are already there.
    int flags = 0;
    for (const QJsonValue key : value.toArray()) {
        if (!key.isString()) {
            throw DescriptionError(where, QStringLiteral("expected a list of names"));
        }
        flags |= EnumKey(enumerator, key, where);
    }
    return EnumValue(property, flags);
}

} // namespace

QVariant StoredValue(const QMetaProperty& property, const QJsonValue& value, const QString& where) {
    // This must come before the switch: enumerations and flag sets have type ids of their own and
    // would end in the default branch.
    if (property.isEnumType()) {
        return Enumeration(property, value, where);
    }
    switch (property.metaType().id()) {
    case QMetaType::Bool:
        if (!value.isBool()) {
            throw DescriptionError(where, QStringLiteral("expected true or false"));
        }
        return value.toBool();
    case QMetaType::Int:
        return Whole<int>(value, where);
    case QMetaType::LongLong:
        return Whole<qlonglong>(value, where);
    // Every unsigned int property is read as a colour, so names and "$" values are accepted for it
    // besides numbers.
    case QMetaType::UInt:
        return Colour(value, where);
    case QMetaType::ULongLong:
        return Whole<qulonglong>(value, where);
    case QMetaType::Double:
    // A float property also gets a double, which the property write converts.
    case QMetaType::Float:
        if (!value.isDouble()) {
            throw DescriptionError(where, QStringLiteral("expected a number"));
        }
        return value.toDouble();
    case QMetaType::QString:
        return Text(value, where);
    case QMetaType::QStringList:
        return TextList(value, where);
    default:
        throw DescriptionError(where, QStringLiteral("a property of type %1 cannot be stored")
                                          .arg(QLatin1String(property.metaType().name())));
    }
}

} // namespace toolkit
