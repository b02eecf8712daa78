/*
 * Writes debug dumps of JSON trees as log lines. dump_object and dump_array each walk one level: a
 * scalar shares its line with its key or index, and a nested value gets its own line and recurses
 * through dump_value at 4 more columns of indent. Keys, strings and scalar texts are cut with
 * shown() to dumpShownMax. The object and array walks return at once unless debug logging is on.
 */
#include "vx/net/json_dump.h"

#include "vx/log/pp.h"
#include "vx/qt/guitools/ShownLine.h"

#include <QVariant>

namespace vx::net::json {

namespace {

QString shown(const QString& text) { return vx::qt::shown_line(text, dumpShownMax); }

bool is_nested(const QJsonValue& value) { return value.isObject() || value.isArray(); }

// Debug dumps: nothing is walked or formatted for a level that drops them.
bool dumps_written() { return vx::log::should_log(vx::log::LEVEL_DEBUG); }

// Scalars go through QVariant's text, so a boolean reads as true/false and a number reads as its
// digits, without the quotes that dump_value adds to strings.
QString scalar_text(const QJsonValue& value) { return shown(value.toVariant().toString()); }

}  // namespace

QString to_json_string(const QJsonObject& obj, QJsonDocument::JsonFormat format) {
    return QString::fromUtf8(QJsonDocument(obj).toJson(format));
}

void dump_document(unsigned int indent, const QJsonDocument& doc) {
    // The label lines here are written through pp whatever the level; only the walks below check
    // dumps_written().
    if (doc.isEmpty()) {
        vx::pp(indent, "<empty json document>");
    } else if (doc.isObject()) {
        vx::pp(indent, "object:");
        dump_object(indent + 4, doc.object());
    } else if (doc.isArray()) {
        vx::pp(indent, "array:");
        dump_array(indent + 4, doc.array());
    } else {
        vx::pp_error(indent, "<invalid json document>");
    }
}

void dump_object(unsigned int indent, const QJsonObject& obj) {
    if (!dumps_written()) {
        return;
    }
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const QJsonValue value = it.value();
        // Example: {"a":{"b":1}} at indent 0 gives "a:" at 0 and "b: 1" at 4.
        if (is_nested(value)) {
            vx::pp(indent, "$:", shown(it.key()));
            dump_value(indent + 4, value);
        } else {
            vx::pp(indent, "$: $", shown(it.key()), scalar_text(value));
        }
    }
}

void dump_array(unsigned int indent, const QJsonArray& array) {
    if (!dumps_written()) {
        return;
    }
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue value = array.at(i);
        if (is_nested(value)) {
            vx::pp(indent, "[$]:", i);
            dump_value(indent + 4, value);
        } else {
            vx::pp(indent, "[$]: $", i, scalar_text(value));
        }
    }
}

// Keeps the caller's indent: the walk that calls it has already added 4 for the nested level.
void dump_value(unsigned int indent, const QJsonValue& value) {
    switch (value.type()) {
        case QJsonValue::Undefined:
            vx::pp(indent, "<undefined>");
            return;
        case QJsonValue::Null:
            vx::pp(indent, "null");
            return;
        case QJsonValue::Bool:
            vx::pp(indent, value.toBool() ? "true" : "false");
            return;
        case QJsonValue::Double:
            vx::pp(indent, "$", value.toDouble());
            return;
        case QJsonValue::String:
            vx::pp(indent, "\"$\"", shown(value.toString()));
            return;
        case QJsonValue::Array:
            dump_array(indent, value.toArray());
            return;
        case QJsonValue::Object:
            dump_object(indent, value.toObject());
            return;
    }
    // Reached only for a type value outside the cases above.
    vx::pp(indent, "<unknown>");
}

}  // namespace vx::net::json
