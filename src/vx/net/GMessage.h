#pragma once
// Chat message ("CHAT"): a typed line ("text") or the server's member news
// ("welcome", "join", "bye") with the member list in "extraData".

#include "vx/bits/GBits.h"
#include "vx/net/GAbstractMessage.h"

#include <vector>

namespace vx::net {

class GMessage : public GAbstractMessage {
public:
    QString text;
    QString extraData;

    GMessage();
    ~GMessage() override;

    QString to_string() const override;
    GMessage& from_json(const QJsonObject& obj) override;
    void to_json(QJsonObject& obj) const override;

    /// The names listed in extraData, split at commas and blanks.
    std::vector<QString> get_user_from_extra_data() const;
    std::vector<QString> get_user_from_extra_data_except(const QString& me) const;
    /// The one member besides `me`; empty when there is none or several.
    QString get_the_user(const QString& me) const;

    /// A flag word kept as decimal text in extraData.
    void set_flags(quint32 flags);
    /// 0 when extraData is not a decimal 32-bit number.
    quint32 get_flags() const;
    void set_bit_flags(const vx::GBits<unsigned int>& bits);
    vx::GBits<unsigned int> get_bit_flags() const;
};

}  // namespace vx::net
