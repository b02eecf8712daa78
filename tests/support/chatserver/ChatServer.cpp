#include "chatserver/ChatServer.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QJsonDocument>
#include <QMetaObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <array>
#include <cstdio>

namespace vx::test {

using member_name::quoted;
namespace name_rule = vx::net::name_rule;

namespace {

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
    // ICU loads its data at first use: here, so that the first login does
    // not wait for it.
    const QString sample = QStringLiteral("kestrun:server");
    name_rule::refusal(sample);
    name_rule::skeletons(sample);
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
    for (Client& client : clients) {
        if (!client.member.isEmpty()) {
            send(client,
                 QJsonObject{{"type", "PING"}, {"subType", ""}, {"from", "+"}, {"to", client.member}, {"ident", 0}});
        }
    }
}

void ChatServer::set_outgoing_frame_size(quint64 bytes) {
    outgoingFrameSize = bytes;
    for (const Client& client : std::as_const(clients)) {
        client.socket->setOutgoingFrameSize(bytes);
    }
}

void ChatServer::set_limits(const Limits& bounds) {
    limits = bounds;
    bindings.set_bounds({bounds.bindingsMax, bounds.newNamesPerAddressMax, bindings.get_bounds().keptMs});
}

bool ChatServer::send_text(const QString& member, const QString& text) {
    for (Client& client : clients) {
        if (client.member == member && !member.isEmpty()) {
            deliver(client, text, text.toUtf8().size());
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
        const bool known = request.path() == QLatin1String("/ws/chat") &&
                           QUrlQuery(request).queryItemValue(QStringLiteral("sessid")) == QLatin1String("play");
        const bool room = waiting_count() < limits.waitingMax;
        if (!known || !room) {
            if (!room) {
                note(QStringLiteral("a new connection closed at once: %1 connections have not logged in")
                         .arg(limits.waitingMax));
            }
            connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
            socket->close(
                QWebSocketProtocol::CloseCodePolicyViolated,
                known ? QStringLiteral("too many connections without a login") : QStringLiteral("unknown path"));
            continue;
        }
        // Qt closes a socket with 1009 once a message grows past the bound;
        // the frame bound refuses a single large frame by its header, before
        // its payload is read.
        socket->setMaxAllowedIncomingMessageSize(messageMax);
        socket->setMaxAllowedIncomingFrameSize(messageMax);
        socket->setOutgoingFrameSize(outgoingFrameSize);
        // A pass of the event loop takes at most one large message from one
        // connection, so a flood is passed on a message at a time, and the
        // receivers' sockets write out what they were handed in between: a
        // backlog that grows is one that is not read.
        socket->setReadBufferSize(readChunk);
        clients.append(Client{socket, {}, {}, {}, 0, false});
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket](const QString& text) { on_text(socket, text); });
        connect(socket, &QWebSocket::bytesWritten, this, [this, socket](qint64 bytes) { on_written(socket, bytes); });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] { on_gone(socket); });
        QTimer::singleShot(limits.loginTimeoutMs, this, [this, socket = QPointer<QWebSocket>(socket)] {
            if (socket) {
                on_login_timeout(socket);
            }
        });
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

void ChatServer::on_written(QWebSocket* socket, qint64 bytes) {
    if (Client* client = find(socket)) {
        client->backlog = std::max<qint64>(0, client->backlog - bytes);
    }
}

void ChatServer::on_login_timeout(QWebSocket* socket) {
    const Client* client = find(socket);
    if (client == nullptr || !client->member.isEmpty()) {
        return;
    }
    note(QStringLiteral("a connection closed: no login within %1 ms").arg(limits.loginTimeoutMs));
    // Ends the connection at once (the goodbye is small): Qt reports its end,
    // and the server forgets it, before this returns.
    socket->close(QWebSocketProtocol::CloseCodePolicyViolated,
                  QStringLiteral("no login within %1 ms").arg(limits.loginTimeoutMs));
}

void ChatServer::record(const QJsonObject& obj) {
    received.append(obj);
    if (received.size() > toServerKept) {
        received.removeFirst();
    }
}

QString ChatServer::login_refusal(const Client& client, Login& login) const {
    if (!client.member.isEmpty()) {
        return QStringLiteral("this connection is logged in as %1").arg(quoted(client.member));
    }
    const QString unfit = name_rule::refusal(login.member);
    if (!unfit.isEmpty()) {
        return quoted(login.member) + u' ' + unfit;
    }
    login.skeletons = name_rule::skeletons(login.member);
    // A member is forgotten as soon as its connection ends (Qt reports the
    // end of a close and of an error at once), so a game that reconnects
    // finds its name free.
    for (const Client& other : clients) {
        if (!other.member.isEmpty() && name_rule::look_alike(other.skeletons, login.skeletons)) {
            return other.member == login.member ? QStringLiteral("%1 is logged in already").arg(quoted(login.member))
                                                : QStringLiteral("%1 looks like %2, who is logged in")
                                                      .arg(quoted(login.member), quoted(other.member));
        }
    }
    if (const NameBindings::Binding* bound = bindings.find(login.skeletons)) {
        if (bound->name != login.member) {
            return QStringLiteral("%1 looks like %2, which belongs to a password")
                .arg(quoted(login.member), quoted(bound->name));
        }
        if (bound->passwordHash != login.passwordHash) {
            return QStringLiteral("%1 belongs to another password").arg(quoted(login.member));
        }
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
    Login attempt;
    attempt.member = obj.value(QLatin1String("from")).toString();
    attempt.passwordHash = password_hash(attempt.member, obj.value(QLatin1String("pw")).toString());
    Client& client = *find(socket);
    QString refusal = login_refusal(client, attempt);
    const QString group = attempt.member.section(QLatin1Char(':'), 0, 0);
    QJsonObject welcome;
    if (refusal.isEmpty()) {
        const QStringList present = members(group);
        const QString list = (QStringList(present) << attempt.member).join(QLatin1String(", "));
        welcome = chat(QStringLiteral("welcome"), QStringLiteral("+"), attempt.member, list);
        // The joins differ from one another only in "to": the one to the
        // longest name is the largest.
        const auto widest = std::max_element(present.cbegin(), present.cend(), [](const QString& a, const QString& b) {
            return a.toUtf8().size() < b.toUtf8().size();
        });
        const auto fits = [this](const QJsonObject& obj) {
            return static_cast<quint64>(compact(obj).size()) <= outgoingFrameSize;
        };
        if (!fits(welcome) ||
            (widest != present.cend() && !fits(chat(QStringLiteral("join"), attempt.member, *widest, list)))) {
            refusal = QStringLiteral("the members of %1 would not fit into one frame of %2 bytes")
                          .arg(quoted(group), QString::number(outgoingFrameSize));
        }
    }
    if (refusal.isEmpty()) {
        refusal = bind(attempt, client.socket->peerAddress().toString());
    }
    if (!refusal.isEmpty()) {
        note(QStringLiteral("login of %1 refused: %2").arg(quoted(attempt.member), refusal));
        // Addressed to the name as it came, unless it is far too long to be one.
        send(client, error(member_name::cut(attempt.member, member_name::quotedMax), loginRefused,
                           QStringLiteral("login refused: ") + refusal));
        return;
    }
    client.member = attempt.member;
    client.group = group;
    client.skeletons = attempt.skeletons;
    send(client, welcome);
    const QString list = welcome.value(QLatin1String("extraData")).toString();
    for (Client& other : clients) {
        if (other.socket != socket && !other.member.isEmpty() && other.group == group) {
            send(other, chat(QStringLiteral("join"), attempt.member, other.member, list));
        }
    }
}

bool ChatServer::refuse_greeting(Client& sender, const QJsonObject& obj, const QString& to) {
    const QString subType = obj.value(QLatin1String("subType")).toString();
    if (obj.value(QLatin1String("type")).toString() != QLatin1String("CHAT") || !is_greeting(subType)) {
        return false;
    }
    const QString why = QStringLiteral("CHAT '%1' to '%2' not passed on: \"welcome\", \"join\" and \"bye\" are the "
                                       "server's own")
                            .arg(subType, to);
    note(QStringLiteral("%1 from %2").arg(why, quoted(sender.member)));
    send(sender, error(sender.member, greetingRefused, why));
    return true;
}

void ChatServer::relay(const Client& sender, const QJsonObject& obj, const QString& to) {
    QJsonObject vouched = obj;
    vouched.insert(QLatin1String("from"), sender.member);
    const QByteArray text = compact(vouched);
    // Split into frames, a text could break inside a character, which a
    // receiver refuses.
    if (static_cast<quint64>(text.size()) > outgoingFrameSize) {
        note(QStringLiteral("a message of %1 bytes from %2 to '%3' not passed on: it does not fit into one frame of "
                            "%4 bytes")
                 .arg(QString::number(text.size()), quoted(sender.member), to, QString::number(outgoingFrameSize)));
        return;
    }
    // One text for every receiver, however many.
    const QString message = QString::fromUtf8(text);
    const QWebSocket* from = sender.socket;
    const QString group = sender.group;
    const bool groupOnly = to == QLatin1String("#");
    for (Client& other : clients) {
        if (other.socket != from && !other.member.isEmpty() && (!groupOnly || other.group == group)) {
            deliver(other, message, text.size());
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
    bindings.use(gone.member);
    const QString list = members(gone.group).join(QLatin1String(", "));
    for (Client& other : clients) {
        if (!other.member.isEmpty() && other.group == gone.group) {
            send(other, chat(QStringLiteral("bye"), gone.member, other.member, list));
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

int ChatServer::waiting_count() const {
    return static_cast<int>(
        std::count_if(clients.cbegin(), clients.cend(), [](const Client& client) { return client.member.isEmpty(); }));
}

QString ChatServer::bind(const Login& login, const QString& address) {
    if (bindings.find(login.skeletons) != nullptr) {
        bindings.use(login.member);
        return QString();
    }
    QSet<QString> connected;
    for (const Client& client : std::as_const(clients)) {
        if (!client.member.isEmpty()) {
            connected.insert(client.member);
        }
    }
    switch (bindings.bind({login.skeletons, login.member, login.passwordHash}, address, connected)) {
    case NameBindings::Refusal::addressBusy:
        return QStringLiteral("%1 new names came from this address within a day, the most the server takes from "
                              "one; log in under one of them")
            .arg(bindings.get_bounds().newPerAddressMax);
    case NameBindings::Refusal::full:
        return QStringLiteral("the server binds no more names: each of its %1 names is logged in or was used "
                              "within a day, and a name stays its owner's for a day")
            .arg(bindings.size());
    case NameBindings::Refusal::none:
        break;
    }
    return QString();
}

QByteArray ChatServer::compact(const QJsonObject& obj) { return QJsonDocument(obj).toJson(QJsonDocument::Compact); }

QJsonObject ChatServer::chat(const QString& subType, const QString& from, const QString& to,
                             const QString& extraData) {
    return QJsonObject{{"type", "CHAT"}, {"subType", subType}, {"from", from}, {"to", to},
                       {"ident", 0},     {"text", ""},         {"extraData", extraData}};
}

QJsonObject ChatServer::error(const QString& to, int code, const QString& text) {
    return QJsonObject{{"type", "ERROR"}, {"subType", ""}, {"from", "+"}, {"to", to},
                       {"ident", 0},      {"code", code},  {"text", text}};
}

void ChatServer::send(Client& receiver, const QJsonObject& obj) {
    const QByteArray text = compact(obj);
    if (static_cast<quint64>(text.size()) > outgoingFrameSize) {
        const QString type = obj.value(QLatin1String("type")).toString();
        const QString subType = obj.value(QLatin1String("subType")).toString();
        note(QStringLiteral("%1 of %2 bytes to %3 not sent: it does not fit into one frame of %4 bytes")
                 .arg(subType.isEmpty() ? type : QStringLiteral("%1 '%2'").arg(type, subType),
                      QString::number(text.size()), quoted(obj.value(QLatin1String("to")).toString()),
                      QString::number(outgoingFrameSize)));
        return;
    }
    deliver(receiver, QString::fromUtf8(text), text.size());
}

void ChatServer::deliver(Client& receiver, const QString& message, qint64 bytes) {
    if (receiver.dropped) {
        return;
    }
    receiver.socket->sendTextMessage(message);
    receiver.backlog += bytes;
    if (receiver.backlog <= limits.backlogMax) {
        return;
    }
    receiver.dropped = true;
    const QString who =
        receiver.member.isEmpty() ? QStringLiteral("a connection that has not logged in") : quoted(receiver.member);
    note(QStringLiteral("%1 dropped: %2 bytes wait to be sent to it, more than %3")
             .arg(who, QString::number(receiver.backlog), QString::number(limits.backlogMax)));
    // Not now: Qt reports the end of an abort at once, and the server, as it
    // forgets the member, would change the list it may be walking.
    QMetaObject::invokeMethod(
        this,
        [socket = QPointer<QWebSocket>(receiver.socket)] {
            if (socket) {
                socket->abort();
            }
        },
        Qt::QueuedConnection);
}

void ChatServer::note(const QString& line) {
    const QString kept = member_name::cut(line, logLineMax);
    lines.append(kept);
    if (lines.size() > logKept) {
        lines.removeFirst();
    }
    std::fprintf(stderr, "chatserver: %s\n", qPrintable(kept));
}

}  // namespace vx::test
