/*
 * Reads and writes LOGIN messages, adding the password key "pw" to the envelope.
 */
#include "vx/net/GLogin.h"

#include "vx/str/xprint.h"

namespace vx::net {

GLogin::GLogin() : GAbstractMessage(QStringLiteral("LOGIN")) { subType = QStringLiteral("login"); }

GLogin::~GLogin() = default;

// The text form leaves pw out, so the password never reaches a log line.
QString GLogin::to_string() const { return str::qprintF("$/$, from:'$', to:'$'", type, subType, from, to); }

GLogin& GLogin::from_json(const QJsonObject& obj) {
    GAbstractMessage::from_json(obj);
    pw = obj.value(QLatin1String("pw")).toString();
    return *this;
}

void GLogin::to_json(QJsonObject& obj) const {
    GAbstractMessage::to_json(obj);
    obj.insert(QLatin1String("pw"), pw);
}

}  // namespace vx::net
