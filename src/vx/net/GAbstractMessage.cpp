/*
 * Implements the message envelope: reading and writing its five keys as JSON, choosing the
 * concrete message class from the type key, and sending over a GWebSocket. A received object goes
 * through create_from_json, which builds the class and calls its virtual from_json. send calls the
 * virtual to_json, so an override can add keys beside the envelope. The static helpers turn JSON
 * into log text.
 */
#include "vx/net/GAbstractMessage.h"

#include "vx/log/pp.h"
#include "vx/net/GAdmin.h"
#include "vx/net/GErrorMsg.h"
#include "vx/net/GKeepAlive.h"
#include "vx/net/GLogin.h"
#include "vx/net/GMessage.h"
#include "vx/net/GPlay.h"
#include "vx/net/GWebSocket.h"
#include "vx/net/json_dump.h"
#include "vx/qt/guitools/ShownLine.h"
#include "vx/str/xprint.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <utility>

namespace vx::net {

// Only the type is set here; the address fields stay empty and ident stays 0 until filled.
GAbstractMessage::GAbstractMessage(QString messageType) : type(std::move(messageType)) {}

GAbstractMessage::~GAbstractMessage() = default;

QString GAbstractMessage::to_string() const {
    // An ident of 0 or below counts as unset and is left out of the line.
    if (ident > 0) {
        return str::qprintF("$/$, from:'$', to:'$', ident:$", type, subType, from, to, ident);
    }
    return str::qprintF("$/$, from:'$', to:'$'", type, subType, from, to);
}

GAbstractMessage& GAbstractMessage::from_json(const QJsonObject& obj) {
    type = obj.value(QLatin1String("type")).toString();
    subType = obj.value(QLatin1String("subType")).toString();
    from = obj.value(QLatin1String("from")).toString();
    to = obj.value(QLatin1String("to")).toString();
    // A missing or non-numeric value reads as 0.
    ident = obj.value(QLatin1String("ident")).toInt(0);
    return *this;
}

void GAbstractMessage::to_json(QJsonObject& obj) const {
    obj.insert(QLatin1String("type"), type);
    obj.insert(QLatin1String("subType"), subType);
    obj.insert(QLatin1String("from"), from);
    obj.insert(QLatin1String("to"), to);
    obj.insert(QLatin1String("ident"), ident);
}

std::unique_ptr<GAbstractMessage> GAbstractMessage::create_from_json(const QJsonObject& obj) {
    // The type is read here to choose the class, and read again by from_json.
    const QString kind = obj.value(QLatin1String("type")).toString();
    std::unique_ptr<GAbstractMessage> message;
    if (kind == QLatin1String("ERROR")) {
        message = std::make_unique<GErrorMsg>();
    } else if (kind == QLatin1String("CHAT")) {
        message = std::make_unique<GMessage>();
    } else if (kind == QLatin1String("PING")) {
        message = std::make_unique<GPing>();
    } else if (kind == QLatin1String("BRELK")) {
        message = std::make_unique<GBrelk>();
    } else if (kind == QLatin1String("PLAY")) {
        message = std::make_unique<GPlay>();
    } else if (kind == QLatin1String("ADMIN")) {
        message = std::make_unique<GAdmin>();
    } else if (kind == QLatin1String("LOGIN")) {
        message = std::make_unique<GLogin>();
    } else {
        // An unknown or missing type builds nothing, and the object is not read.
        return nullptr;
    }
    // This is a virtual call, so the chosen class reads its own keys from the same object.
    message->from_json(obj);
    return message;
}

void GAbstractMessage::send(GWebSocket& webSock) const {
    if (!webSock.isValid()) {
        vx::pp_error("GAbstractMessage::send, !webSock.isValid()");
        return;
    }
    QJsonObject obj;
    to_json(obj);
    if (obj.isEmpty()) {
        vx::pp_error("GAbstractMessage::send, obj is EMTPY");
        return;
    }
    // The trace text serialises the object a second time: only for a line that is written.
    if (is_show_msg() && vx::log::should_log(vx::log::LEVEL_TRACE)) {
        // The password goes to the server only, never into the log.
        QJsonObject shown = obj;
        // Removing the key from a copy keeps the password in obj, which is the object that gets
        // sent.
        shown.remove(QLatin1String("pw"));
        vx::pp_trace("GAbstractMessage::send, obj: '$'", obj_to_string(shown, true));
    }
    webSock.send_object(obj);
}

bool GAbstractMessage::is_GPing() const { return is_type(QStringLiteral("PING")); }
bool GAbstractMessage::is_GBrelk() const { return is_type(QStringLiteral("BRELK")); }
bool GAbstractMessage::is_GPlay() const { return is_type(QStringLiteral("PLAY")); }
bool GAbstractMessage::is_GMessage() const { return is_type(QStringLiteral("CHAT")); }
bool GAbstractMessage::is_GAdmin() const { return is_type(QStringLiteral("ADMIN")); }
bool GAbstractMessage::is_type(const QString& name) const { return type == name; }
bool GAbstractMessage::is_show_msg() const { return !is_GPing() && !is_GBrelk(); }
bool GAbstractMessage::is_bye() const { return subType == QLatin1String("bye"); }

bool GAbstractMessage::is_kind_of_broadcast() const {
    // The match is exact, so "+" and "group:name" addresses are not broadcasts.
    return to == QLatin1String("*") || to == QLatin1String("#");
}

QString GAbstractMessage::obj_to_string(const QJsonObject& obj, bool compact) {
    return json::to_json_string(obj, compact ? QJsonDocument::Compact : QJsonDocument::Indented);
}

QString GAbstractMessage::value_to_string(const QJsonValue& value, bool compact) {
    switch (value.type()) {
        case QJsonValue::Object:
            return obj_to_string(value.toObject(), compact);
        case QJsonValue::Array:
            return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
        case QJsonValue::String:
            return value.toString();
        case QJsonValue::Double:
            // Example: 3.14159265 gives "3.14159", and 1234567 gives "1.23457e+06".
            return QString::number(value.toDouble(), 'g', 6);
        case QJsonValue::Bool:
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case QJsonValue::Null:
        case QJsonValue::Undefined:
            break;
    }
    // Null and Undefined end here and give an empty text.
    return {};
}

void GAbstractMessage::show_obj(const QJsonObject& obj) {
    // Testing the level first avoids serialising the object when debug lines are not written.
    if (vx::log::should_log(vx::log::LEVEL_DEBUG)) {
        vx::pp(vx::qt::shown_line(obj_to_string(obj, true), json::dumpShownMax));
    }
}

}  // namespace vx::net
