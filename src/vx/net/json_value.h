#pragma once
// Lenient readings of JSON values shared by the play message and its
// payload view, so both accept the same spellings.

#include <QJsonValue>

#include <optional>

namespace vx::net::json {

/// A boolean as it is; a number by its whole-number reading (0 is false);
/// a string "true"/"1" or "false"/"0" after trimming, in any case.
/// Nothing for any other value.
std::optional<bool> to_bool(const QJsonValue& value);

}  // namespace vx::net::json
