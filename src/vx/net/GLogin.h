#pragma once
// Login ("LOGIN", subtype "login") of a user "group:name" to the server "+".

#include "vx/net/GAbstractMessage.h"

namespace vx::net {

class GLogin : public GAbstractMessage {
public:
    /// Travels to the server only; never part of a text or log line.
    QString pw;

    GLogin();
    ~GLogin() override;

    QString to_string() const override;
    GLogin& from_json(const QJsonObject& obj) override;
    void to_json(QJsonObject& obj) const override;
};

}  // namespace vx::net
