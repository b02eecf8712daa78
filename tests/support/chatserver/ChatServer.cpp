#include "chatserver/ChatServer.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QSslConfiguration>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

namespace vx::test {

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
    if (to == QLatin1String("+")) {
        received.append(obj);
        if (obj.value(QLatin1String("type")).toString() == QLatin1String("LOGIN") && client->member.isEmpty()) {
            login(*client, obj.value(QLatin1String("from")).toString());
        }
    } else if (to == QLatin1String("#") || to == QLatin1String("*")) {
        relay(*client, text, to == QLatin1String("#"));
    }
}

void ChatServer::login(Client& client, const QString& member) {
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
    if (sender.member.isEmpty()) {
        return;
    }
    for (const Client& other : std::as_const(clients)) {
        if (other.socket != sender.socket && !other.member.isEmpty() && (!groupOnly || other.group == sender.group)) {
            other.socket->sendTextMessage(text);
        }
    }
}

void ChatServer::on_gone(QWebSocket* socket) {
    Client* client = find(socket);
    if (client == nullptr) {
        return;
    }
    const Client gone = *client;
    clients.removeIf([socket](const Client& c) { return c.socket == socket; });
    socket->deleteLater();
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

void ChatServer::send(QWebSocket* socket, const QJsonObject& obj) {
    socket->sendTextMessage(QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Compact)));
}

}  // namespace vx::test
