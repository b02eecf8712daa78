#pragma once
// Administrative message ("ADMIN") from the server: a command and any payload.

#include "vx/net/GAbstractMessage.h"

namespace vx::net {

class GAdmin : public GAbstractMessage {
public:
    QString cmd;
    QJsonValue payload;

    GAdmin();
    ~GAdmin() override;

    QString to_string() const override;
    GAdmin& from_json(const QJsonObject& obj) override;
    void to_json(QJsonObject& obj) const override;

    /// Logs the indented JSON of the message, one debug line per text line,
    /// each cut to `json::dumpShownMax`.
    void show(unsigned int indent) const;
};

}  // namespace vx::net
