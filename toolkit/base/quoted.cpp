#include "toolkit/base/quoted.h"

namespace toolkit {

QString Quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace toolkit
