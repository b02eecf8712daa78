/*
 * Reads and writes typed values in a JSON object that the view holds by pointer, so every setter
 * edits the caller's object in place. String getters go through read_string, which logs a missing,
 * mistyped or empty value. Number getters check the value with is_number and fall back to the
 * caller's default. Vectors and orientations are stored as text and parsed back. When a target was
 * given, the destructor copies the finished object into it, so edits count as committed only once
 * the view ends.
 */
#include "vx/net/PlayMessage.h"

#include "vx/log/pp.h"
#include "vx/math/vec_text.h"
#include "vx/net/GAbstractMessage.h"
#include "vx/net/json_dump.h"
#include "vx/net/json_value.h"
#include "vx/qt/guitools/ShownLine.h"
#include "vx/str/xprint.h"

#include <cmath>
#include <limits>

namespace vx::net {

namespace {

// The string getters report an empty string like a missing one: every key
// read as text must carry one.
QString read_string(const QJsonObject& obj, const QString& key, const char* operation) {
    // An empty key is logged and gives empty text without any lookup.
    if (key.isEmpty()) {
        vx::pp_error("PlayMessage::$('') ???", operation);
        return {};
    }
    // toString() gives empty text for a missing key and for a non-string value as well, so
    // missing, mistyped and empty values all reach the same log line.
    const QString text = obj.value(key).toString();
    if (text.isEmpty()) {
        vx::pp_error("PlayMessage::$('$') , no value", operation, key);
    }
    return text;
}

/// Whether the value is a number; logs the missing or mistyped key when not.
bool is_number(const QJsonValue& value, const QString& key, const char* operation) {
    // A JSON number is always a double to Qt, so isDouble() is the only number test; a numeric
    // string such as "3" fails it.
    if (!value.isDouble()) {
        vx::pp_error("PlayMessage::$, '$' missing or invalid", operation, key);
        return false;
    }
    return true;
}

}  // namespace

// Only pointers are kept, so nothing is copied and both the object and the target must outlive the
// view.
PlayMessage::PlayMessage(QJsonObject& obj, QJsonValue* target) : obj(&obj), target(target) {}

// The whole object replaces the target at once; because copying is deleted, this happens once per
// view.
PlayMessage::~PlayMessage() {
    if (target != nullptr) {
        *target = *obj;
    }
}

void PlayMessage::set_cmd(const QString& cmd) { obj->insert(QLatin1String("cmd"), cmd); }

// A missing or non-string "cmd" never matches, not even an empty `cmd`.
bool PlayMessage::is_cmd(const QString& cmd) const {
    const QJsonValue value = obj->value(QLatin1String("cmd"));
    return value.isString() && value.toString() == cmd;
}

bool PlayMessage::is_cmd_start() const { return is_cmd(QStringLiteral("start")); }
bool PlayMessage::is_cmd_stop() const { return is_cmd(QStringLiteral("stop")); }
bool PlayMessage::is_cmd_setPos() const { return is_cmd(QStringLiteral("setPos")); }
bool PlayMessage::is_cmd_key_pressed() const { return is_cmd(QStringLiteral("keyPressed")); }
bool PlayMessage::is_cmd_orient() const { return is_cmd(QStringLiteral("orientation")); }
bool PlayMessage::is_cmd_out_of_field() const { return is_cmd(QStringLiteral("out_of_field")); }
bool PlayMessage::is_cmd_travel() const { return is_cmd(QStringLiteral("travel")); }
bool PlayMessage::is_cmd_setBall() const { return is_cmd(QStringLiteral("setBall")); }

void PlayMessage::set_string(const QString& key, const QString& value) { obj->insert(key, value); }

QString PlayMessage::get_string(const QString& key) const { return read_string(*obj, key, "get_string"); }

// The contains() check spares a missing key the error log, but a present empty value still logs
// inside get_string and then matches an empty `value`.
bool PlayMessage::is_string(const QString& key, const QString& value) const {
    return obj->contains(key) && get_string(key) == value;
}

void PlayMessage::set_std_string(const QString& key, const std::string& value) {
    obj->insert(key, QString::fromStdString(value));
}

std::string PlayMessage::get_std_string(const QString& key) const {
    return read_string(*obj, key, "get_std_string").toStdString();
}

// Reads the value directly instead of through read_string, so nothing is logged; a non-string
// value reads as empty and matches an empty `value`.
bool PlayMessage::is_std_string(const QString& key, const std::string& value) const {
    return obj->contains(key) && obj->value(key).toString() == QString::fromStdString(value);
}

void PlayMessage::set_name(const QString& name) { set_string(QStringLiteral("name"), name); }
QString PlayMessage::get_name() const { return get_string(QStringLiteral("name")); }
bool PlayMessage::is_name(const QString& name) const { return is_string(QStringLiteral("name"), name); }

void PlayMessage::set_int(const QString& key, int value) { obj->insert(key, value); }
// JSON numbers are doubles, so the float is widened before it is stored.
void PlayMessage::set_float(const QString& key, float value) { obj->insert(key, static_cast<double>(value)); }
void PlayMessage::set_double(const QString& key, double value) { obj->insert(key, value); }
void PlayMessage::set_bool(const QString& key, bool value) { obj->insert(key, value); }

int PlayMessage::get_int(const QString& key, int def) const {
    const QJsonValue value = obj->value(key);
    // Example: get_int("n", 7) gives 7 with a log line when "n" is missing or a string, but 0
    // without a log line when "n" holds 2.5.
    return is_number(value, key, "get_int") ? value.toInt(0) : def;
}

float PlayMessage::get_float(const QString& key, float def) const {
    const QJsonValue value = obj->value(key);
    return is_number(value, key, "get_float") ? static_cast<float>(value.toDouble()) : def;
}

double PlayMessage::get_double(const QString& key, double def) const {
    const QJsonValue value = obj->value(key);
    return is_number(value, key, "get_double") ? value.toDouble() : def;
}

bool PlayMessage::get_bool(const QString& key, bool def) const {
    // Accepts the same spellings as json::to_bool; anything else is logged and gives `def`.
    if (const std::optional<bool> value = json::to_bool(obj->value(key))) {
        return *value;
    }
    vx::pp_error("PlayMessage::get_bool, '$' missing or invalid", key);
    return def;
}

bool PlayMessage::has(const QString& key) const { return obj->contains(key); }

// Unlike get_int, nothing is logged and there is no default, so callers can tell "absent" from
// "zero".
std::optional<int> PlayMessage::get_count(const QString& key) const {
    const QJsonValue value = obj->value(key);
    if (!value.isDouble()) {
        return std::nullopt;
    }
    // NaN fails both comparisons.
    const double number = value.toDouble();
    // Examples: 3.0 gives 3; 2.5 fails the floor test; -1 fails the lower bound; 3e9 fails the
    // upper bound, which as a double is exactly INT_MAX.
    if (!(number >= 0.0 && number <= std::numeric_limits<int>::max()) || number != std::floor(number)) {
        return std::nullopt;
    }
    return static_cast<int>(number);
}

void PlayMessage::set_vector2(const QString& key, const glm::vec2& v) {
    // Stored as text; get_vector2 reads it back through get_std_string, so a missing key is logged
    // before from_string gets empty text.
    obj->insert(key, QString::fromStdString(vx::math::to_string(v)));
}

glm::vec2 PlayMessage::get_vector2(const QString& key, const glm::vec2& def) const {
    return vx::math::from_string(get_std_string(key), def);
}

void PlayMessage::set_orient(vx::math::ORIENT2D::Type orient) {
    obj->insert(QLatin1String("orient"), QString::fromStdString(vx::math::ORIENT2D::to_string(orient)));
}

vx::math::ORIENT2D::Type PlayMessage::get_orient() const {
    // Only a side's short name parses: any other text of a peer reaches the
    // parser's error line cut on one line.
    return vx::math::ORIENT2D::from_string(
        vx::qt::shown_line(get_string(QStringLiteral("orient")), json::dumpShownMax).toStdString());
}

void PlayMessage::set_key_sequence(const QKeySequence& keys, bool pressed) {
    // Only the pressed form matches is_cmd_key_pressed.
    set_cmd(pressed ? QStringLiteral("keyPressed") : QStringLiteral("keyReleased"));
    obj->insert(QLatin1String("keySequence"), keys.toString(QKeySequence::NativeText));
}

QKeySequence PlayMessage::get_key_sequence() const {
    return QKeySequence::fromString(get_string(QStringLiteral("keySequence")), QKeySequence::PortableText);
}

// Unlike show(), the values are not cut to one line, and the text is built whatever the log level.
QString PlayMessage::as_string() const {
    QStringList parts;
    for (auto it = obj->begin(); it != obj->end(); ++it) {
        parts << str::qprintF("'$'='$'", it.key(), GAbstractMessage::value_to_string(it.value(), true));
    }
    return parts.join(QLatin1String(", "));
}

void PlayMessage::show(unsigned int indent) const {
    // Checked first, so nothing is walked or formatted when debug lines are dropped.
    if (!vx::log::should_log(vx::log::LEVEL_DEBUG)) {
        return;
    }
    vx::pp(indent, "PlayMessage, keys:$", obj->size());
    for (auto it = obj->begin(); it != obj->end(); ++it) {
        // The key and the value are each cut to one line, so a peer's long or multi-line text
        // costs one bounded log line.
        vx::pp(indent + 4, "'$'='$'", vx::qt::shown_line(it.key(), json::dumpShownMax),
               vx::qt::shown_line(GAbstractMessage::value_to_string(it.value(), true), json::dumpShownMax));
    }
}

}  // namespace vx::net
