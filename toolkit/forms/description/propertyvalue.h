#pragma once
// Stored values to property values: what a description's JSON value means for the type of the
// property it is written to.

#include <QJsonValue>
#include <QMetaProperty>
#include <QString>
#include <QVariant>

namespace toolkit {

// The value to write to `property` for the stored `value`:
//   bool                 true or false
//   int, qint64          a whole number within the type's range
//   uint, quint64        a whole non-negative number within range; a uint (TColor) also takes a
//                        colour name (clRed, clBtnFace) or "$00BBGGRR"
//   double, float        a number
//   QString              a string
//   QStringList          an array of strings
//   Q_ENUM               the name of one of its keys
//   Q_FLAG               an array of key names ([] is the empty set)
// Throws DescriptionError naming `where` and the reason when the value does not fit. Sub-objects
// and handler names are the loader's; they are not converted here.
QVariant StoredValue(const QMetaProperty& property, const QJsonValue& value, const QString& where);

} // namespace toolkit
