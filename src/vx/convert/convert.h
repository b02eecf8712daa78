#pragma once
// Conversions between standard strings, Qt texts, geometry values and variants.

#include <QString>
#include <QVariant>

#include <string>

namespace vx::convert {

QString to_string(const std::string& utf8);
std::string to_std_string(const QString& text);
std::string to_string_basic_info(const QVariant& value);

}  // namespace vx::convert
