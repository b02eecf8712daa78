#pragma once
// Error report ("ERROR") from the server: a code and a text.

#include "vx/net/GAbstractMessage.h"

namespace vx::net {

class GErrorMsg : public GAbstractMessage {
public:
    qint32 code = 0;
    QString text;

    GErrorMsg();
    ~GErrorMsg() override;

    QString to_string() const override;
    GErrorMsg& from_json(const QJsonObject& obj) override;
    void to_json(QJsonObject& obj) const override;
};

}  // namespace vx::net
