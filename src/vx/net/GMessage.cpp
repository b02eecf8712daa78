/*
 * Reads and writes CHAT messages and reads their extraData in two ways: as a list of member names,
 * or as a flag word written in decimal. The member helpers build on one another: get_the_user
 * filters get_user_from_extra_data_except, which filters get_user_from_extra_data. The bit-flag
 * helpers route through set_flags and get_flags, so GBits values and plain words share one text
 * form.
 */
#include "vx/net/GMessage.h"

#include "vx/str/xprint.h"
#include "vx/tokenizer/GTokenizer.h"

#include <algorithm>

namespace vx::net {

GMessage::GMessage() : GAbstractMessage(QStringLiteral("CHAT")) {}

GMessage::~GMessage() = default;

QString GMessage::to_string() const {
    // Four formats: ident appears only when positive, extradata only when non-empty.
    if (extraData.isEmpty()) {
        if (ident > 0) {
            return str::qprintF("$/$, from:'$', to:'$', ident:$, text:'$'", type, subType, from, to, ident, text);
        }
        return str::qprintF("$/$, from:'$', to:'$', text:'$'", type, subType, from, to, text);
    }
    if (ident > 0) {
        return str::qprintF("$/$, from:'$', to:'$', ident:$, text:'$', extradata:'$'", type, subType, from, to, ident,
                            text, extraData);
    }
    return str::qprintF("$/$, from:'$', to:'$', text:'$', extradata:'$'", type, subType, from, to, text, extraData);
}

GMessage& GMessage::from_json(const QJsonObject& obj) {
    GAbstractMessage::from_json(obj);
    text = obj.value(QLatin1String("text")).toString();
    extraData = obj.value(QLatin1String("extraData")).toString();
    return *this;
}

void GMessage::to_json(QJsonObject& obj) const {
    GAbstractMessage::to_json(obj);
    obj.insert(QLatin1String("text"), text);
    obj.insert(QLatin1String("extraData"), extraData);
}

std::vector<QString> GMessage::get_user_from_extra_data() const {
    const GTokenizer tokens(extraData, QStringLiteral(", "), false, false);
    std::vector<QString> users;
    users.reserve(tokens.size());
    for (unsigned int i = 0; i < tokens.size(); ++i) {
        users.push_back(tokens.tokenAt(i).toString());
    }
    return users;
}

std::vector<QString> GMessage::get_user_from_extra_data_except(const QString& me) const {
    std::vector<QString> users = get_user_from_extra_data();
    // Erase-remove drops every entry equal to me, duplicates included; e.g. [a:x, b:y, a:x] with
    // me "a:x" leaves [b:y].
    users.erase(std::remove(users.begin(), users.end(), me), users.end());
    return users;
}

QString GMessage::get_the_user(const QString& me) const {
    const std::vector<QString> others = get_user_from_extra_data_except(me);
    // An empty QString means no single partner: either no other name or two or more.
    return others.size() == 1 ? others.front() : QString();
}

void GMessage::set_flags(quint32 flags) { extraData = QString::number(flags); }

quint32 GMessage::get_flags() const {
    bool ok = false;
    // toUInt fails on empty text, non-digits, a sign such as "-1" and values above 4294967295, and
    // each failure becomes 0.
    const quint32 flags = extraData.toUInt(&ok, 10);
    return ok ? flags : 0;
}

void GMessage::set_bit_flags(const vx::GBits<unsigned int>& bits) { set_flags(bits.get()); }

vx::GBits<unsigned int> GMessage::get_bit_flags() const { return vx::GBits<unsigned int>(get_flags()); }

}  // namespace vx::net
