#pragma once
// Debug dumps of JSON documents to the log, nested levels indented by 4.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace vx::net::json {

/// A dump line shows at most this many characters of a key or a value, on
/// one line: a received document costs the log no more per line than that.
inline constexpr int dumpShownMax = 1000;

/// The object's JSON text in the given format.
QString to_json_string(const QJsonObject& obj, QJsonDocument::JsonFormat format);

void dump_document(unsigned int indent, const QJsonDocument& doc);
void dump_object(unsigned int indent, const QJsonObject& obj);
void dump_array(unsigned int indent, const QJsonArray& array);
void dump_value(unsigned int indent, const QJsonValue& value);

}  // namespace vx::net::json
