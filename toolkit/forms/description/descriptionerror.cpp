/*
 * Joins place and reason into the what() text, keeping both for separate reading.
 */
#include "toolkit/forms/description/descriptionerror.h"

namespace toolkit {

DescriptionError::DescriptionError(const QString& where, const QString& reason)
    : std::runtime_error((where + QStringLiteral(": ") + reason).toStdString())
    , m_where(where)
    , m_reason(reason) {}

} // namespace toolkit
