#include "chatserver/ChatServer.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QSslConfiguration>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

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
    QJsonObject obj = doc.object();
    const QString to = obj.value(QLatin1String("to")).toString();
    if (to == QLatin1String("+")) {
        received.append(obj);
        if (obj.value(QLatin1String("type")).toString() == QLatin1String("LOGIN")) {
            login(socket, obj.value(QLatin1String("from")).toString());
        }
    } else if ((to == QLatin1String("#") || to == QLatin1String("*")) && !client->member.isEmpty()) {
        obj.insert(QLatin1String("from"), client->member);
        relay(*client, compact(obj), to == QLatin1String("#"));
    }
}

QString ChatServer::login_refusal(const Client& client, const QString& member) const {
    if (!client.member.isEmpty()) {
        return QStringLiteral("this connection is logged in as '%1'").arg(client.member);
    }
    if (!is_member_name(member)) {
        return QStringLiteral("'%1' is not group:name").arg(member);
    }
    // A member is forgotten as soon as its connection ends (Qt reports the
    // end of a close and of an error at once), so a game that reconnects
    // finds its name free.
    for (const Client& other : clients) {
        if (other.member == member) {
            return QStringLiteral("'%1' is logged in already").arg(member);
        }
    }
    return QString();
}

void ChatServer::login(QWebSocket* socket, const QString& member) {
    const QString refusal = login_refusal(*find(socket), member);
    if (!refusal.isEmpty()) {
        note(QStringLiteral("login of '%1' refused: %2").arg(member, refusal));
        send(socket, QJsonObject{{"type", "ERROR"},
                                 {"subType", ""},
                                 {"from", "+"},
                                 {"to", member},
                                 {"ident", 0},
                                 {"code", loginRefused},
                                 {"text", QStringLiteral("login refused: ") + refusal}});
        return;
    }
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

void ChatServer::relay(const Client& sender, const QString& text, bool groupOnly) {
    for (const Client& other : std::as_const(clients)) {
        if (other.socket != sender.socket && !other.member.isEmpty() && (!groupOnly || other.group == sender.group)) {
            other.socket->sendTextMessage(text);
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
        const QString who = gone.member.isEmpty() ? QStringLiteral("a connection that has not logged in")
                                                  : QStringLiteral("'%1'").arg(gone.member);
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

void ChatServer::send(QWebSocket* socket, const QJsonObject& obj) { socket->sendTextMessage(compact(obj)); }

void ChatServer::note(const QString& line) {
    lines.append(line);
    std::fprintf(stderr, "chatserver: %s\n", qPrintable(line));
}

}  // namespace vx::test
