/*
 * Turns a JSON value into a boolean if it has a spelling the shared readers accept.
 */
#include "vx/net/json_value.h"

#include <QString>

namespace vx::net::json {

std::optional<bool> to_bool(const QJsonValue& value) {
    if (value.isBool()) {
        return value.toBool();
    }
    if (value.isDouble()) {
        // toInt(0) gives 0 for a non-whole number, so 2 reads true but 0.5 reads false.
        return value.toInt(0) != 0;
    }
    if (value.isString()) {
        // Example: " TRUE " becomes "true"; "yes" falls through to nothing.
        const QString text = value.toString().trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("1")) {
            return true;
        }
        if (text == QLatin1String("false") || text == QLatin1String("0")) {
            return false;
        }
    }
    return std::nullopt;
}

}  // namespace vx::net::json
