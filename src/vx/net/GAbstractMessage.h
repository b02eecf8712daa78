#pragma once
// The envelope every message to and from the chat-and-play server carries,
// and the decoding of a received JSON object into its message class.
//
// Envelope keys: "type", "subType", "from", "to" (strings) and "ident"
// (a signed 32-bit number). Addresses: "+" the server, "#" the sender's
// group, "*" everyone, "group:name" a user.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <memory>

namespace vx::net {

class GWebSocket;

class GAbstractMessage {
public:
    QString type;
    QString subType;
    QString from;
    QString to;
    qint32 ident = 0;

    virtual ~GAbstractMessage();

    /// One line for the log.
    virtual QString to_string() const;
    /// Reads the envelope; missing or mistyped keys read as empty / 0.
    virtual GAbstractMessage& from_json(const QJsonObject& obj);
    /// Writes the envelope into `obj`, replacing keys of the same name.
    virtual void to_json(QJsonObject& obj) const;

    /// The message class that "type" names, filled from `obj`; null when
    /// "type" names none (the caller reports that).
    static std::unique_ptr<GAbstractMessage> create_from_json(const QJsonObject& obj);

    /// Sends the message as one compact JSON text frame; refuses with an
    /// error line on a socket that is not valid.
    void send(GWebSocket& webSock) const;

    bool is_GPing() const;
    bool is_GBrelk() const;
    bool is_GPlay() const;
    bool is_GMessage() const;
    bool is_GAdmin() const;
    bool is_type(const QString& name) const;
    /// False for the keep-alive pair PING and BRELK, which would flood the log.
    bool is_show_msg() const;
    bool is_bye() const;
    /// Addressed to everyone ("*") or to the sender's group ("#").
    bool is_kind_of_broadcast() const;

    static QString obj_to_string(const QJsonObject& obj, bool compact);
    /// Text of a JSON value: strings without quotes, numbers with six
    /// significant digits, null and undefined empty, arrays always compact.
    static QString value_to_string(const QJsonValue& value, bool compact);
    /// Logs the compact text of `obj` at debug level, cut on one line to
    /// `json::dumpShownMax`.
    static void show_obj(const QJsonObject& obj);

protected:
    explicit GAbstractMessage(QString messageType);
    GAbstractMessage(const GAbstractMessage&) = default;
    GAbstractMessage(GAbstractMessage&&) = default;
    GAbstractMessage& operator=(const GAbstractMessage&) = default;
    GAbstractMessage& operator=(GAbstractMessage&&) = default;
};

}  // namespace vx::net
