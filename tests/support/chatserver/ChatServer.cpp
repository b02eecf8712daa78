#include "chatserver/ChatServer.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

#include <array>
#include <cstdio>

namespace vx::test {

namespace {

/// "group:name": exactly one ':' between a group and a name, neither empty,
/// and no ',', which separates the names of a member list.
bool is_member_name(const QString& name) {
    const QStringList parts = name.split(QLatin1Char(':'));
    return parts.size() == 2 && !parts[0].isEmpty() && !parts[1].isEmpty() && !name.contains(QLatin1Char(','));
}

QString compact(const QJsonObject& obj) {
    return QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Compact));
}

/// Calls `visit` with each code point of `text` and the units it takes; half
/// a surrogate pair standing alone is a code point of its own.
template <typename Visit>
void for_each_code_point(const QString& text, Visit visit) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            visit(QChar::surrogateToUcs4(unit, text.at(i + 1)), QStringView(text).mid(i, 2));
            ++i;
        } else {
            visit(char32_t(unit.unicode()), QStringView(text).mid(i, 1));
        }
    }
}

/// Line breaks, tabs, bidirectional overrides, zero-width characters and
/// the like, and half a surrogate pair, which is no character at all.
bool is_control_or_format(char32_t codePoint) {
    switch (QChar::category(codePoint)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

bool holds_control_or_format(const QString& name) {
    bool found = false;
    for_each_code_point(name, [&found](char32_t codePoint, QStringView) {
        found = found || is_control_or_format(codePoint);
    });
    return found;
}

QString quoted(const QString& name) { return u'\'' + ChatServer::escaped(name) + u'\''; }

bool is_greeting(const QString& subType) {
    return subType == QLatin1String("welcome") || subType == QLatin1String("join") || subType == QLatin1String("bye");
}

}  // namespace

ChatServer::ChatServer(const QSslCertificate& certificate, const QSslKey& key, QObject* parent)
    : QObject(parent),
      server(new QWebSocketServer(QStringLiteral("kestrun-test-chat"), QWebSocketServer::SecureMode, this)) {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(certificate);
    config.setPrivateKey(key);
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    server->setSslConfiguration(config);
    connect(server, &QWebSocketServer::newConnection, this, &ChatServer::on_new_connection);
    std::array<quint32, 4> words;
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    salt = QByteArray(reinterpret_cast<const char*>(words.data()), sizeof(words));
}

ChatServer::~ChatServer() { close(); }

bool ChatServer::listen(quint16 port) { return server->listen(QHostAddress::LocalHost, port); }

quint16 ChatServer::port() const { return server->serverPort(); }

QUrl ChatServer::url() const {
    return QUrl(QStringLiteral("wss://localhost:%1/ws/chat?sessid=play").arg(port()));
}

void ChatServer::close() {
    server->close();
    const QList<Client> open = clients;
    clients.clear();
    for (const Client& client : open) {
        client.socket->disconnect(this);
        client.socket->abort();
        client.socket->deleteLater();
    }
}

void ChatServer::send_ping() {
    for (const Client& client : std::as_const(clients)) {
        if (!client.member.isEmpty()) {
            send(client.socket, QJsonObject{{"type", "PING"},
                                            {"subType", ""},
                                            {"from", "+"},
                                            {"to", client.member},
                                            {"ident", 0}});
        }
    }
}

void ChatServer::set_outgoing_frame_size(quint64 bytes) {
    outgoingFrameSize = bytes;
    for (const Client& client : std::as_const(clients)) {
        client.socket->setOutgoingFrameSize(bytes);
    }
}

bool ChatServer::send_text(const QString& member, const QString& text) {
    for (const Client& client : std::as_const(clients)) {
        if (client.member == member && !member.isEmpty()) {
            client.socket->sendTextMessage(text);
            return true;
        }
    }
    return false;
}

QStringList ChatServer::members(const QString& group) const {
    QStringList names;
    for (const Client& client : clients) {
        if (!client.member.isEmpty() && client.group == group) {
            names << client.member;
        }
    }
    return names;
}

void ChatServer::on_new_connection() {
    while (QWebSocket* socket = server->nextPendingConnection()) {
        const QUrl request = socket->requestUrl();
        if (request.path() != QLatin1String("/ws/chat") ||
            QUrlQuery(request).queryItemValue(QStringLiteral("sessid")) != QLatin1String("play")) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("unknown path"));
            connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
            continue;
        }
        // Qt closes a socket with 1009 once a message grows past the bound;
        // the frame bound refuses a single large frame by its header, before
        // its payload is read.
        socket->setMaxAllowedIncomingMessageSize(messageMax);
        socket->setMaxAllowedIncomingFrameSize(messageMax);
        socket->setOutgoingFrameSize(outgoingFrameSize);
        clients.append(Client{socket, {}, {}});
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket](const QString& text) { on_text(socket, text); });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] { on_gone(socket); });
    }
}

void ChatServer::on_text(QWebSocket* socket, const QString& text) {
    Client* client = find(socket);
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (client == nullptr || !doc.isObject()) {
        return;
    }
    const QJsonObject obj = doc.object();
    const QString to = obj.value(QLatin1String("to")).toString();
    const bool loggedIn = !client->member.isEmpty();
    if (to == QLatin1String("+")) {
        const bool isLogin = obj.value(QLatin1String("type")).toString() == QLatin1String("LOGIN");
        if (loggedIn || isLogin) {
            record(obj);
        }
        if (isLogin) {
            login(socket, obj);
        }
    } else if ((to == QLatin1String("#") || to == QLatin1String("*")) && loggedIn &&
               !refuse_greeting(*client, obj, to)) {
        relay(*client, obj, to);
    }
}

void ChatServer::record(const QJsonObject& obj) {
    received.append(obj);
    if (received.size() > toServerKept) {
        received.removeFirst();
    }
}

QString ChatServer::login_refusal(const Client& client, const QString& member, const QByteArray& passwordHash) const {
    if (!client.member.isEmpty()) {
        return QStringLiteral("this connection is logged in as %1").arg(quoted(client.member));
    }
    if (!is_member_name(member)) {
        return QStringLiteral("%1 is not group:name").arg(quoted(member));
    }
    if (holds_control_or_format(member)) {
        return QStringLiteral("%1 holds a control or format character").arg(quoted(member));
    }
    // A member is forgotten as soon as its connection ends (Qt reports the
    // end of a close and of an error at once), so a game that reconnects
    // finds its name free.
    for (const Client& other : clients) {
        if (other.member == member) {
            return QStringLiteral("%1 is logged in already").arg(quoted(member));
        }
    }
    const auto owner = owners.constFind(member);
    if (owner != owners.cend() && *owner != passwordHash) {
        return QStringLiteral("%1 belongs to another password").arg(quoted(member));
    }
    return QString();
}

QByteArray ChatServer::password_hash(const QString& member, const QString& password) const {
    // The name goes in too, so that two names with one password differ; a
    // name holds no control character, so the 0 between them is no part of it.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salt);
    hash.addData(member.toUtf8());
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(password.toUtf8());
    return hash.result();
}

void ChatServer::login(QWebSocket* socket, const QJsonObject& obj) {
    const QString member = obj.value(QLatin1String("from")).toString();
    const QByteArray passwordHash = password_hash(member, obj.value(QLatin1String("pw")).toString());
    const QString refusal = login_refusal(*find(socket), member, passwordHash);
    if (!refusal.isEmpty()) {
        note(QStringLiteral("login of %1 refused: %2").arg(quoted(member), refusal));
        send(socket, error(member, loginRefused, QStringLiteral("login refused: ") + refusal));
        return;
    }
    owners.insert(member, passwordHash);
    Client& client = *find(socket);
    client.member = member;
    client.group = member.section(QLatin1Char(':'), 0, 0);
    const QStringList present = members(client.group);
    const QString list = present.join(QLatin1String(", "));
    send(client.socket, chat(QStringLiteral("welcome"), QStringLiteral("+"), member, list));
    for (const Client& other : std::as_const(clients)) {
        if (other.socket != client.socket && !other.member.isEmpty() && other.group == client.group) {
            send(other.socket, chat(QStringLiteral("join"), member, other.member, list));
        }
    }
}

bool ChatServer::refuse_greeting(const Client& sender, const QJsonObject& obj, const QString& to) {
    const QString subType = obj.value(QLatin1String("subType")).toString();
    if (obj.value(QLatin1String("type")).toString() != QLatin1String("CHAT") || !is_greeting(subType)) {
        return false;
    }
    const QString why = QStringLiteral("CHAT '%1' to '%2' not passed on: \"welcome\", \"join\" and \"bye\" are the "
                                       "server's own")
                            .arg(subType, to);
    note(QStringLiteral("%1 from %2").arg(why, quoted(sender.member)));
    send(sender.socket, error(sender.member, greetingRefused, why));
    return true;
}

void ChatServer::relay(const Client& sender, const QJsonObject& obj, const QString& to) {
    QJsonObject vouched = obj;
    vouched.insert(QLatin1String("from"), sender.member);
    const QByteArray text = QJsonDocument(vouched).toJson(QJsonDocument::Compact);
    // Split into frames, a text could break inside a character, which a
    // receiver refuses.
    if (static_cast<quint64>(text.size()) > outgoingFrameSize) {
        note(QStringLiteral("a message of %1 bytes from %2 to '%3' not passed on: it does not fit into one frame of "
                            "%4 bytes")
                 .arg(QString::number(text.size()), quoted(sender.member), to, QString::number(outgoingFrameSize)));
        return;
    }
    const QString message = QString::fromUtf8(text);
    const bool groupOnly = to == QLatin1String("#");
    for (const Client& other : std::as_const(clients)) {
        if (other.socket != sender.socket && !other.member.isEmpty() && (!groupOnly || other.group == sender.group)) {
            other.socket->sendTextMessage(message);
        }
    }
}

void ChatServer::on_gone(QWebSocket* socket) {
    const Client* client = find(socket);
    if (client == nullptr) {
        return;
    }
    const Client gone = *client;
    clients.removeIf([socket](const Client& c) { return c.socket == socket; });
    socket->deleteLater();
    // Qt closes a connection whose message is over the bound with 1009;
    // nothing the server sends by itself comes near a client's bound.
    if (socket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData) {
        const QString who =
            gone.member.isEmpty() ? QStringLiteral("a connection that has not logged in") : quoted(gone.member);
        note(QStringLiteral("%1 disconnected with close code 1009 (too much data): %2")
                 .arg(who, socket->closeReason()));
    }
    if (gone.member.isEmpty()) {
        return;
    }
    const QString list = members(gone.group).join(QLatin1String(", "));
    for (const Client& other : std::as_const(clients)) {
        if (!other.member.isEmpty() && other.group == gone.group) {
            send(other.socket, chat(QStringLiteral("bye"), gone.member, other.member, list));
        }
    }
}

ChatServer::Client* ChatServer::find(QWebSocket* socket) {
    for (Client& client : clients) {
        if (client.socket == socket) {
            return &client;
        }
    }
    return nullptr;
}

QJsonObject ChatServer::chat(const QString& subType, const QString& from, const QString& to,
                             const QString& extraData) {
    return QJsonObject{{"type", "CHAT"}, {"subType", subType}, {"from", from}, {"to", to},
                       {"ident", 0},     {"text", ""},         {"extraData", extraData}};
}

QJsonObject ChatServer::error(const QString& to, int code, const QString& text) {
    return QJsonObject{{"type", "ERROR"}, {"subType", ""}, {"from", "+"}, {"to", to},
                       {"ident", 0},      {"code", code},  {"text", text}};
}

QString ChatServer::escaped(const QString& name) {
    QString shown;
    shown.reserve(name.size());
    for_each_code_point(name, [&shown](char32_t codePoint, QStringView units) {
        if (is_control_or_format(codePoint) || !QChar::isPrint(codePoint)) {
            const QString hex = QString::number(static_cast<uint>(codePoint), 16).toUpper();
            shown += QStringLiteral("\\u{%1}").arg(hex.rightJustified(4, QLatin1Char('0')));
        } else {
            shown += units;
        }
    });
    return shown;
}

void ChatServer::send(QWebSocket* socket, const QJsonObject& obj) { socket->sendTextMessage(compact(obj)); }

void ChatServer::note(const QString& line) {
    lines.append(line);
    std::fprintf(stderr, "chatserver: %s\n", qPrintable(line));
}

}  // namespace vx::test
