/*
 * Builds and reads PLAY messages. Each command setter starts from an empty object and writes it
 * through a PlayMessage view that holds the payload's address. The add-on setters set_match,
 * set_opens and set_paddle copy the current object payload, add keys and store it back, so they
 * only have effect after a command setter has run. The payload_as_* readers interpret the whole
 * payload and fall back to a default or an empty vector when its JSON type does not fit.
 */
#include "vx/net/GPlay.h"

#include "vx/log/pp.h"
#include "vx/net/PlayMessage.h"
#include "vx/net/json_value.h"
#include "vx/qt/event/Event.h"
#include "vx/str/xprint.h"

#include <QJsonArray>

namespace vx::net {

namespace {

/// Each element of an array payload converted in order; none for any other payload.
template <typename T, typename Convert>
std::vector<T> array_elements(const QJsonValue& payload, Convert convert) {
    // toArray yields an empty array for any non-array value, so such a payload gives an empty
    // vector.
    const QJsonArray array = payload.toArray();
    std::vector<T> values;
    values.reserve(static_cast<size_t>(array.size()));
    for (const QJsonValue& element : array) {
        values.push_back(convert(element));
    }
    return values;
}

}  // namespace

GPlay::GPlay() : GAbstractMessage(QStringLiteral("PLAY")) {}

GPlay::~GPlay() = default;

// Only the addresses and game are set; the type comes from the constructor and payload stays a
// null JSON value until a setter runs.
GPlay GPlay::from_args(const QString& from, const QString& to, const QString& game) {
    GPlay play;
    play.from = from;
    play.to = to;
    play.game = game;
    return play;
}

QString GPlay::to_string() const {
    const QString payloadText = value_to_string(payload, true);
    // Without a subtype the line starts "PLAY," rather than an empty "PLAY/,".
    if (!subType.isEmpty()) {
        return str::qprintF("PLAY/$, from:'$', to:'$', game:'$', payload:'$'", subType, from, to, game, payloadText);
    }
    return str::qprintF("PLAY, from:'$', to:'$', game:'$', payload:'$'", from, to, game, payloadText);
}

GPlay& GPlay::from_json(const QJsonObject& obj) {
    GAbstractMessage::from_json(obj);
    game = obj.value(QLatin1String("game")).toString();
    payload = obj.value(QLatin1String("payload"));
    return *this;
}

void GPlay::to_json(QJsonObject& obj) const {
    GAbstractMessage::to_json(obj);
    obj.insert(QLatin1String("game"), game);
    obj.insert(QLatin1String("payload"), payload);
}

// Every setter builds a fresh object and lets the view commit it to the
// payload when the view ends, so no key of an earlier command survives.

void GPlay::set_key_event(const QKeyEvent* ev) {
    // A null event is logged and leaves payload untouched, so the previous command remains.
    if (ev == nullptr) {
        vx::pp_error("GPlay::set_key_event, ev == nullptr");
        return;
    }
    QJsonObject obj;
    PlayMessage view(obj, &payload);
    view.set_key_sequence(vx::qt::event::key::to_key_sequence(ev), ev->type() == QEvent::KeyPress);
}

void GPlay::set_orient(vx::math::ORIENT2D::Type orient, bool isSwitch) {
    QJsonObject obj;
    PlayMessage view(obj, &payload);
    view.set_cmd(QStringLiteral("orientation"));
    view.set_orient(orient);
    // The "switch" key is written only when true, so a plain orientation carries no such key.
    if (isSwitch) {
        view.set_bool(QStringLiteral("switch"), true);
    }
}

void GPlay::set_start(vx::math::ORIENT2D::Type orient, quint64 msTravel, std::optional<int> servesSeen) {
    QJsonObject obj;
    PlayMessage view(obj, &payload);
    view.set_cmd(QStringLiteral("start"));
    view.set_orient(orient);
    // msTravel is sent as a 32-bit int, so it must stay below 2147483648 ms to arrive unchanged.
    view.set_int(QStringLiteral("msTravel"), static_cast<qint32>(msTravel));
    // A servesSeen of 0 is still written; only an empty optional leaves the key out.
    if (servesSeen) {
        view.set_int(QStringLiteral("servesSeen"), *servesSeen);
    }
}

void GPlay::set_travel(quint64 msTravel) {
    QJsonObject obj;
    PlayMessage view(obj, &payload);
    view.set_cmd(QStringLiteral("travel"));
    view.set_int(QStringLiteral("msTravel"), static_cast<qint32>(msTravel));
}

void GPlay::set_points(qint32 countPointsMe, qint32 countPointsOpponent) {
    QJsonObject obj;
    PlayMessage view(obj, &payload);
    view.set_cmd(QStringLiteral("points"));
    view.set_int(QStringLiteral("countPointsMe"), countPointsMe);
    view.set_int(QStringLiteral("countPointsOpponent"), countPointsOpponent);
}

void GPlay::set_stop(std::optional<int> servesSeen) {
    QJsonObject obj;
    PlayMessage view(obj, &payload);
    view.set_cmd(QStringLiteral("stop"));
    if (servesSeen) {
        view.set_int(QStringLiteral("servesSeen"), *servesSeen);
    }
}

void GPlay::set_ball_out_of_field(vx::math::ORIENT2D::Type orient, std::optional<int> serve) {
    QJsonObject obj;
    PlayMessage view(obj, &payload);
    view.set_cmd(QStringLiteral("out_of_field"));
    view.set_orient(orient);
    // As with servesSeen, serve 0 is written; only an empty optional omits it.
    if (serve) {
        view.set_int(QStringLiteral("serve"), *serve);
    }
}

void GPlay::set_ball(const glm::vec2& pos, const glm::vec2& dir, float velocity) {
    QJsonObject obj;
    PlayMessage view(obj, &payload);
    view.set_cmd(QStringLiteral("setBall"));
    view.set_vector2(QStringLiteral("pos"), pos);
    view.set_vector2(QStringLiteral("dir"), dir);
    view.set_float(QStringLiteral("velocity"), velocity);
}

void GPlay::set_string(const QString& key, const QString& value) {
    QJsonObject obj;
    PlayMessage view(obj, &payload);
    view.set_cmd(QStringLiteral("string"));
    view.set_string(key, value);
}

namespace {

/// Adds one key to an object payload, keeping its command.
void add_to_payload(QJsonValue& payload, const QString& key, const QJsonValue& value) {
    // toObject yields an empty object when payload is not an object, so on a null payload the
    // result holds only the added key, with no command.
    QJsonObject obj = payload.toObject();
    obj.insert(key, value);
    payload = obj;
}

}  // namespace

// Must come after the command setter, since any command setter rebuilds the payload and would drop
// "match".
void GPlay::set_match(const QString& token) { add_to_payload(payload, QStringLiteral("match"), token); }

void GPlay::set_opens(const QString& member) { add_to_payload(payload, QStringLiteral("opens"), member); }

void GPlay::set_paddle(vx::math::ORIENT2D::Type side, const glm::vec2& pos) {
    // The inner braces end the view before the copy is stored back, so what is stored includes
    // everything the view wrote; the existing "cmd" stays.
    QJsonObject obj = payload.toObject();
    {
        PlayMessage view(obj);
        view.set_vector2(QStringLiteral("pos"), pos);
        view.set_string(QStringLiteral("side"), QString::fromStdString(vx::math::ORIENT2D::to_string(side)));
    }
    payload = obj;
}

bool GPlay::is_subtype_LIST_USER() const { return subType == QLatin1String("LIST_USER"); }

QString GPlay::payload_as_string() const { return payload.isString() ? payload.toString() : QString(); }

int GPlay::payload_as_int(int def) const {
    // A JSON number goes through toInt, which returns def for one that is not whole, such as 2.5;
    // a string such as "42" is parsed in base 10.
    if (payload.isDouble()) {
        return payload.toInt(def);
    }
    if (payload.isString()) {
        bool ok = false;
        const int value = payload.toString().toInt(&ok, 10);
        return ok ? value : def;
    }
    return def;
}

double GPlay::payload_as_double(double def) const {
    if (payload.isDouble()) {
        // Unlike payload_as_int, any number is returned as is; def only covers strings that fail
        // to parse and other JSON types.
        return payload.toDouble();
    }
    if (payload.isString()) {
        bool ok = false;
        const double value = payload.toString().toDouble(&ok);
        return ok ? value : def;
    }
    return def;
}

// def applies whenever json::to_bool gives no value for the payload.
bool GPlay::payload_as_bool(bool def) const { return json::to_bool(payload).value_or(def); }

std::vector<QString> GPlay::payload_as_array_string() const {
    return array_elements<QString>(payload, [](const QJsonValue& element) { return element.toString(); });
}

std::vector<int> GPlay::payload_as_array_int() const {
    // An element that is not a whole number reads as 0 rather than being skipped, so the vector
    // keeps the array's length and positions.
    return array_elements<int>(payload, [](const QJsonValue& element) { return element.toInt(0); });
}

std::vector<float> GPlay::payload_as_array_float() const {
    // A non-numeric element becomes 0.0f, keeping its position; numbers are narrowed from double
    // to float.
    return array_elements<float>(payload,
                                 [](const QJsonValue& element) { return static_cast<float>(element.toDouble(0.0)); });
}

std::vector<double> GPlay::payload_as_array_double() const {
    return array_elements<double>(payload, [](const QJsonValue& element) { return element.toDouble(0.0); });
}

}  // namespace vx::net
