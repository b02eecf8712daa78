/*
 * Reads and writes the server's ERROR message: the base class handles the envelope, then "code"
 * and "text" follow in the same object.
 */
#include "vx/net/GErrorMsg.h"

#include "vx/str/xprint.h"

namespace vx::net {

GErrorMsg::GErrorMsg() : GAbstractMessage(QStringLiteral("ERROR")) {}

GErrorMsg::~GErrorMsg() = default;

QString GErrorMsg::to_string() const {
    return str::qprintF("$/$, from:'$', to:'$', code:$, text:'$'", type, subType, from, to, code, text);
}

GErrorMsg& GErrorMsg::from_json(const QJsonObject& obj) {
    GAbstractMessage::from_json(obj);
    // A missing or non-numeric "code" reads as 0, the field's default.
    code = obj.value(QLatin1String("code")).toInt(0);
    text = obj.value(QLatin1String("text")).toString();
    return *this;
}

void GErrorMsg::to_json(QJsonObject& obj) const {
    GAbstractMessage::to_json(obj);
    obj.insert(QLatin1String("code"), code);
    obj.insert(QLatin1String("text"), text);
}

}  // namespace vx::net
