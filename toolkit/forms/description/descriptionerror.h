#pragma once
// A stored form description that cannot be applied.

#include <QString>

#include <stdexcept>

namespace toolkit {

// Thrown when a description is missing, malformed or does not fit the objects it describes.
// The message is "<where>: <reason>", where names the object and the property as the description
// spells them, e.g.
//     Chart1.BackWall.Brush.Style: unknown value "bsClearr"
class DescriptionError : public std::runtime_error {
public:
    DescriptionError(const QString& where, const QString& reason);

    // getters:
    // The object and property path ("Chart1.BackWall.Brush.Style"), or the description's file.
    QString Where() const { return m_where; }
    QString Reason() const { return m_reason; }

private:
    QString m_where;
    QString m_reason;
};

} // namespace toolkit
