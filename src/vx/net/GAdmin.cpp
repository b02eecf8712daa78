/*
 * Reads and writes the server's ADMIN message as JSON on top of the shared envelope, and renders
 * it as one text line or as a debug dump. from_json and to_json call the base class first, so the
 * envelope keys and "cmd" and "payload" share one object. show goes through to_json, so the dump
 * lists the same keys to_json writes.
 */
#include "vx/net/GAdmin.h"

#include "vx/log/pp.h"
#include "vx/net/json_dump.h"
#include "vx/qt/guitools/ShownLine.h"
#include "vx/str/xprint.h"

namespace vx::net {

GAdmin::GAdmin() : GAbstractMessage(QStringLiteral("ADMIN")) {}

GAdmin::~GAdmin() = default;

QString GAdmin::to_string() const {
    const QString payloadText = value_to_string(payload, true);
    // Without a subtype the line starts "ADMIN," rather than an empty "ADMIN/,".
    if (!subType.isEmpty()) {
        return str::qprintF("ADMIN/$, from:'$', to:'$', cmd:'$', payload:'$'", subType, from, to, cmd, payloadText);
    }
    return str::qprintF("ADMIN, from:'$', to:'$', cmd:'$', payload:'$'", from, to, cmd, payloadText);
}

GAdmin& GAdmin::from_json(const QJsonObject& obj) {
    GAbstractMessage::from_json(obj);
    cmd = obj.value(QLatin1String("cmd")).toString();
    payload = obj.value(QLatin1String("payload"));
    return *this;
}

void GAdmin::to_json(QJsonObject& obj) const {
    GAbstractMessage::to_json(obj);
    obj.insert(QLatin1String("cmd"), cmd);
    obj.insert(QLatin1String("payload"), payload);
}

void GAdmin::show(unsigned int indent) const {
    // Checked first so that no JSON is built or formatted when debug lines would be dropped.
    if (!vx::log::should_log(vx::log::LEVEL_DEBUG)) {
        return;
    }
    QJsonObject obj;
    to_json(obj);
    const QStringList lines = json::to_json_string(obj, QJsonDocument::Indented).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        vx::pp(indent, "$", vx::qt::shown_line(line, json::dumpShownMax));
    }
}

}  // namespace vx::net
