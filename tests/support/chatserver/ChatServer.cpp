#include "chatserver/ChatServer.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QJsonDocument>
#include <QMetaObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QScopedValueRollback>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <utility>

#include <unistd.h>

namespace vx::test {

using member_name::quoted;
namespace name_rule = vx::net::name_rule;

namespace {

bool is_greeting(const QString& subType) {
    return subType == QLatin1String("welcome") || subType == QLatin1String("join") || subType == QLatin1String("bye");
}

/// The most bytes a connection may have read ahead during its TLS handshake
/// and WebSocket upgrade: a request line and its headers.
constexpr qint64 openingReadMax = 64 * 1024;
/// What the memory budget counts for a name binding: its skeleton and name
/// (at most a few hundred UTF-16 units each), the hash and the table's share.
constexpr qint64 bindingBytes = 2048;

/// Hands each accepted descriptor on at once. QTcpServer stops accepting
/// while maxPendingConnections() wait in its queue, and so does Qt 6.4's
/// secure WebSocket server, which counts connections in their TLS handshake
/// as waiting and does not uncount one that ends there; with this queue
/// always empty, accepting never stops.
class DescriptorListener final : public QTcpServer {
public:
    DescriptorListener(std::function<void(qintptr)> take, QObject* parent)
        : QTcpServer(parent), take(std::move(take)) {}

protected:
    void incomingConnection(qintptr descriptor) override { take(descriptor); }

private:
    std::function<void(qintptr)> take;
};

}  // namespace

ChatServer::ChatServer(const QSslCertificate& certificate, const QSslKey& key, QObject* parent)
    : QObject(parent),
      listener(new DescriptorListener([this](qintptr descriptor) { on_accepted(descriptor); }, this)),
      upgrader(new QWebSocketServer(QStringLiteral("kestrun-test-chat"), QWebSocketServer::NonSecureMode, this)),
      tls(QSslConfiguration::defaultConfiguration()) {
    tls.setLocalCertificate(certificate);
    tls.setPrivateKey(key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    // Qt asks the system for a queue of 50 connections not yet accepted;
    // past it, the system drops what comes in, and a burst of connections
    // from one client would delay another's by a second or more.
    listener->setListenBacklogSize(1024);
    upgrader->setHandshakeTimeout(limits.handshakeTimeoutMs);
    connect(upgrader, &QWebSocketServer::newConnection, this, &ChatServer::on_new_connection);
    clock.start();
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

bool ChatServer::listen(quint16 port, const QHostAddress& address) { return listener->listen(address, port); }

quint16 ChatServer::port() const { return listener->serverPort(); }

QUrl ChatServer::url() const {
    return QUrl(QStringLiteral("wss://localhost:%1/ws/chat?sessid=play").arg(port()));
}

void ChatServer::close() {
    listener->close();
    const QList<Opening> unfinished = openings;
    openings.clear();
    for (const Opening& opening : unfinished) {
        if (opening.socket) {
            opening.socket->disconnect(this);
            opening.socket->abort();
        }
    }
    const QList<Client> open = clients;
    clients.clear();
    queuedBytes = 0;
    for (const Client& client : open) {
        if (client.socket == nullptr) {
            continue;
        }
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
        if (client.socket != nullptr) {
            client.socket->setOutgoingFrameSize(bytes);
        }
    }
}

void ChatServer::set_limits(const Limits& bounds) {
    limits = bounds;
    bindings.set_bounds({bounds.bindingsMax, bounds.newNamesPerAddressMax, bindings.get_bounds().keptMs});
    upgrader->setHandshakeTimeout(bounds.handshakeTimeoutMs);
}

qint64 ChatServer::held() const { return queuedBytes + receivedBytes + lineBytes + bindings.size() * bindingBytes; }

bool ChatServer::send_text(const QString& member, const QString& text) {
    for (Client& client : clients) {
        if (client.member == member && !member.isEmpty()) {
            deliver(client, text);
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

void ChatServer::on_accepted(qintptr descriptor) {
    auto* socket = new ServerSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(static_cast<int>(descriptor));
        delete socket;
        return;
    }
    const QHostAddress address = socket->peerAddress();
    if (waiting_count(address) >= limits.waitingPerAddressMax) {
        // One line for a run of them: a client that opens connections in a
        // loop would fill the log.
        if (!crowded.contains(address)) {
            crowded.removeIf([this](const QHostAddress& other) {
                return waiting_count(other) < limits.waitingPerAddressMax;
            });
            crowded.insert(address);
            note(QStringLiteral("connections from %1 closed at once: %2 of its connections have not logged in")
                     .arg(address.toString(), QString::number(limits.waitingPerAddressMax)));
        }
        socket->abort();
        delete socket;
        return;
    }
    crowded.remove(address);
    if (waiting_count() >= limits.waitingMax) {
        close_oldest_waiting();
    } else {
        full = false;
    }
    openings.append(Opening{socket, address, clock.elapsed()});
    const auto end = [this, socket] {
        openings.removeIf([socket](const Opening& o) { return o.socket.isNull() || o.socket == socket; });
        socket->deleteLater();
    };
    // A handshake that fails ends the connection; so does the peer.
    connect(socket, &QAbstractSocket::disconnected, this, end);
    connect(socket, &QAbstractSocket::errorOccurred, this, [socket, end] {
        socket->abort();
        end();
    });
    connect(socket, &QSslSocket::encrypted, this, [this, socket] { on_encrypted(socket); });
    QTimer::singleShot(limits.handshakeTimeoutMs, this, [this, socket = QPointer<QSslSocket>(socket)] {
        if (socket) {
            on_opening_timeout(socket);
        }
    });
    socket->setReadBufferSize(openingReadMax);
    socket->setSslConfiguration(tls);
    socket->startServerEncryption();
}

void ChatServer::on_encrypted(QSslSocket* socket) {
    // The upgrade server owns it from here, and deletes it when it ends
    // before its upgrade; the opening is forgotten then.
    socket->disconnect(this);
    connect(socket, &QObject::destroyed, this, [this] {
        openings.removeIf([](const Opening& o) { return o.socket.isNull(); });
    });
    upgrader->handleConnection(socket);
}

void ChatServer::on_opening_timeout(QSslSocket* socket) {
    const auto it = std::find_if(openings.cbegin(), openings.cend(),
                                 [socket](const Opening& o) { return o.socket == socket; });
    if (it == openings.cend()) {
        return;
    }
    note(QStringLiteral("a connection from %1 dropped: no TLS handshake and WebSocket upgrade within %2 ms")
             .arg(it->address.toString(), QString::number(limits.handshakeTimeoutMs)));
    openings.erase(it);
    socket->abort();
}

void ChatServer::close_oldest_waiting() {
    QHash<QHostAddress, int> waiting;
    for (const Opening& opening : std::as_const(openings)) {
        if (opening.socket) {
            ++waiting[opening.address];
        }
    }
    for (const Client& client : std::as_const(clients)) {
        if (client.member.isEmpty() && !client.dropped) {
            ++waiting[client.address];
        }
    }
    const auto most = std::max_element(waiting.cbegin(), waiting.cend());
    if (most == waiting.cend()) {
        return;
    }
    const QHostAddress address = most.key();
    if (!full) {
        full = true;
        note(QStringLiteral("%1 connections have not logged in: the oldest of the address that holds the most "
                            "closes for each new one, now of %2")
                 .arg(QString::number(limits.waitingMax), address.toString()));
    }
    // The oldest of that address, in its handshake or waiting for its login.
    const Opening* opening = nullptr;
    for (const Opening& o : std::as_const(openings)) {
        if (o.socket && o.address == address && (opening == nullptr || o.acceptedMs < opening->acceptedMs)) {
            opening = &o;
        }
    }
    Client* client = nullptr;
    for (Client& c : clients) {
        if (c.member.isEmpty() && !c.dropped && c.address == address &&
            (client == nullptr || c.acceptedMs < client->acceptedMs)) {
            client = &c;
        }
    }
    if (client != nullptr && (opening == nullptr || client->acceptedMs < opening->acceptedMs)) {
        drop(*client, QString());
        return;
    }
    const QPointer<QSslSocket> socket = opening->socket;
    openings.removeIf([&socket](const Opening& o) { return o.socket == socket; });
    socket->abort();
}

void ChatServer::on_new_connection() {
    while (QWebSocket* socket = upgrader->nextPendingConnection()) {
        // Its opening, found by the peer's address and port.
        const auto it = std::find_if(openings.cbegin(), openings.cend(), [socket](const Opening& o) {
            return o.socket && o.socket->peerPort() == socket->peerPort() &&
                   o.socket->peerAddress() == socket->peerAddress();
        });
        Client client;
        client.socket = socket;
        if (it != openings.cend()) {
            client.transport = qobject_cast<ServerSocket*>(it->socket.data());
            client.address = it->address;
            client.acceptedMs = it->acceptedMs;
            openings.erase(it);
        } else {
            client.address = socket->peerAddress();
            client.acceptedMs = clock.elapsed();
        }
        const QUrl request = socket->requestUrl();
        if (request.path() != QLatin1String("/ws/chat") ||
            QUrlQuery(request).queryItemValue(QStringLiteral("sessid")) != QLatin1String("play")) {
            connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("unknown path"));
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
        client.allowance = Allowance{2.0 * limits.messagesPerSecond, 2.0 * limits.bytesPerSecond, clock.elapsed(), 0};
        clients.append(client);
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket](const QString& text) { on_text(socket, text); });
        connect(socket, &QWebSocket::textFrameReceived, this,
                [this, socket](const QString& frame, bool isLast) { on_frame(socket, frame.size(), isLast); });
        connect(socket, &QWebSocket::binaryFrameReceived, this,
                [this, socket](const QByteArray& frame, bool isLast) { on_frame(socket, frame.size(), isLast); });
        // Later: a connection is dropped while the list of them is walked.
        connect(
            socket, &QWebSocket::disconnected, this,
            [this, socket = QPointer<QWebSocket>(socket)] {
                if (socket) {
                    on_gone(socket);
                }
            },
            Qt::QueuedConnection);
        if (client.transport) {
            ServerSocket* transport = client.transport;
            connect(transport, &QIODevice::readyRead, this, [this, socket] { on_read(socket); });
            // What waits goes down once TLS records go on to the system;
            // plain bytes that become records only move between the two
            // buffers counted.
            connect(transport, &QSslSocket::encryptedBytesWritten, this, [this, socket] {
                if (Client* client = find(socket)) {
                    recount(*client);
                }
            });
            connect(transport, &ServerSocket::pongWritten, this,
                    [this, socket](qint64 payloadBytes) { on_pong(socket, payloadBytes); });
        }
        QTimer::singleShot(limits.loginTimeoutMs, this, [this, socket = QPointer<QWebSocket>(socket)] {
            if (socket) {
                on_login_timeout(socket);
            }
        });
    }
}

void ChatServer::on_text(QWebSocket* socket, const QString& text) {
    const QScopedValueRollback<QWebSocket*> handling(handled, socket);
    Client* client = find(socket);
    if (client == nullptr || client->dropped) {
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    const QJsonDocument doc = QJsonDocument::fromJson(utf8);
    const QJsonObject obj = doc.object();
    const QString to = obj.value(QLatin1String("to")).toString();
    const bool loggedIn = !client->member.isEmpty();
    const bool relayed = loggedIn && (to == QLatin1String("#") || to == QLatin1String("*"));
    if (!within_rate(*client, utf8.size(), relayed ? receiver_count(*client, to) : 1, Sent::message) ||
        !doc.isObject()) {
        return;
    }
    if (to == QLatin1String("+")) {
        const bool isLogin = obj.value(QLatin1String("type")).toString() == QLatin1String("LOGIN");
        if (loggedIn || isLogin) {
            record(obj, utf8.size());
        }
        if (isLogin) {
            login(socket, obj);
        }
    } else if (relayed && !refuse_greeting(*client, obj, to)) {
        relay(*client, obj, to);
    }
}

bool ChatServer::within_rate(Client& client, qint64 bytes, int receivers, Sent sent) {
    Allowance& allowance = client.allowance;
    const double messagesSaved = 2.0 * limits.messagesPerSecond;
    const double bytesSaved = 2.0 * static_cast<double>(limits.bytesPerSecond);
    const qint64 now = clock.elapsed();
    const double seconds = static_cast<double>(now - allowance.refilledMs) / 1000.0;
    allowance.refilledMs = now;
    allowance.messages = std::min(allowance.messages + seconds * limits.messagesPerSecond, messagesSaved);
    allowance.bytes = std::min(allowance.bytes + seconds * static_cast<double>(limits.bytesPerSecond), bytesSaved);
    // A run over the rate ends once the allowance has filled up again: one
    // that is spent as soon as it refills is one run, however long.
    if (allowance.messages >= messagesSaved && allowance.bytes >= bytesSaved) {
        allowance.overRate = 0;
    }
    if (allowance.messages > 0 && allowance.bytes > 0) {
        // A message costs the server its bytes for each receiver, but it is
        // one message: the members who joined a group do not spend what
        // the players in it may send.
        allowance.messages -= 1;
        allowance.bytes -= static_cast<double>(bytes) * std::max(1, receivers);
        return true;
    }
    const bool pings = sent == Sent::ping;
    if (allowance.overRate++ == 0) {
        note((pings ? QStringLiteral("pings from %1 over its rate: more than %2 messages or %3 bytes a second to "
                                     "hand on, a pong counted as one")
                    : QStringLiteral("messages from %1 dropped: more than %2 messages or %3 bytes a second to hand on"))
                 .arg(who(client), QString::number(limits.messagesPerSecond),
                      QString::number(limits.bytesPerSecond)));
    }
    if (allowance.overRate == limits.overRateMax) {
        note(QStringLiteral("%1 closed: %2 %3 over its rate before its allowance filled up again")
                 .arg(who(client), QString::number(limits.overRateMax),
                      pings ? QStringLiteral("pings") : QStringLiteral("messages")));
        const QPointer<QWebSocket> socket = client.socket;
        const auto close = [socket] {
            if (socket) {
                socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("too many messages"));
            }
        };
        // Qt writes the pong while it works on the ping: the socket must not
        // close under it.
        if (pings) {
            QMetaObject::invokeMethod(this, close, Qt::QueuedConnection);
        } else {
            close();
        }
    }
    return false;
}

int ChatServer::receiver_count(const Client& sender, const QString& to) const {
    const bool groupOnly = to == QLatin1String("#");
    return static_cast<int>(std::count_if(clients.cbegin(), clients.cend(), [&](const Client& other) {
        return other.socket != sender.socket && !other.member.isEmpty() && !other.dropped &&
               (!groupOnly || other.group == sender.group);
    }));
}

void ChatServer::on_read(QWebSocket* socket) {
    const QScopedValueRollback<QWebSocket*> handling(handled, socket);
    Client* client = find(socket);
    if (client == nullptr || client->dropped) {
        return;
    }
    recount(*client);
    make_room(0);
}

void ChatServer::on_frame(QWebSocket* socket, qint64 units, bool isLast) {
    Client* client = find(socket);
    if (client == nullptr || client->dropped) {
        return;
    }
    // The message's last frame hands it on whole, and Qt forgets it.
    const qint64 unfinished = isLast ? 0 : client->unfinished + units * unfinishedCost;
    queuedBytes += unfinished - client->unfinished;
    client->unfinished = unfinished;
    recount(*client);
    if (held() > limits.memoryBudget) {
        check_later(socket);
    }
}

void ChatServer::on_pong(QWebSocket* socket, qint64 payloadBytes) {
    Client* client = find(socket);
    if (client == nullptr || client->dropped) {
        return;
    }
    // The pong is written already; a flood of pings over the rate is
    // closed like any other.
    within_rate(*client, payloadBytes, 1, Sent::ping);
    recount(*client);
    if (client->queued > limits.backlogMax || held() > limits.memoryBudget) {
        check_later(socket);
    }
}

void ChatServer::check_later(QWebSocket* socket) {
    Client* client = find(socket);
    if (client == nullptr || client->checkPending) {
        return;
    }
    client->checkPending = true;
    QMetaObject::invokeMethod(
        this,
        [this, socket = QPointer<QWebSocket>(socket)] {
            Client* checked = socket ? find(socket) : nullptr;
            if (checked == nullptr) {
                return;
            }
            checked->checkPending = false;
            if (!checked->dropped) {
                recount(*checked);
                if (!drop_if_backlogged(*checked)) {
                    make_room(0);
                }
            }
        },
        Qt::QueuedConnection);
}

void ChatServer::recount(Client& client) {
    if (client.dropped) {
        return;
    }
    qint64 queued = 0;
    qint64 unread = 0;
    if (client.transport) {
        queued = client.transport->bytesToWrite() + client.transport->encryptedBytesToWrite();
        unread = client.transport->bytesAvailable() * unreadCost + client.transport->encryptedBytesAvailable();
    } else {
        queued = client.socket->bytesToWrite();
    }
    queuedBytes += queued - client.queued + unread - client.unread;
    client.queued = queued;
    client.unread = unread;
}

void ChatServer::on_login_timeout(QWebSocket* socket) {
    const Client* client = find(socket);
    if (client == nullptr || !client->member.isEmpty() || client->dropped) {
        return;
    }
    note(QStringLiteral("%1 closed: no login within %2 ms").arg(who(*client), QString::number(limits.loginTimeoutMs)));
    socket->close(QWebSocketProtocol::CloseCodePolicyViolated,
                  QStringLiteral("no login within %1 ms").arg(limits.loginTimeoutMs));
}

void ChatServer::record(const QJsonObject& obj, qint64 bytes) {
    received.append(obj);
    receivedSizes.append(bytes);
    receivedBytes += bytes;
    if (received.size() > toServerKept) {
        received.removeFirst();
        receivedBytes -= receivedSizes.takeFirst();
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
    const QString group = login.member.section(QLatin1Char(':'), 0, 0);
    const auto count = [this](const std::function<bool(const Client&)>& counted) {
        return std::count_if(clients.cbegin(), clients.cend(), [&counted](const Client& other) {
            return !other.member.isEmpty() && !other.dropped && counted(other);
        });
    };
    if (count([&client](const Client& other) { return other.address == client.address; }) >=
        limits.membersPerAddressMax) {
        return QStringLiteral("%1 members are logged in from this address, the most the server takes from one")
            .arg(limits.membersPerAddressMax);
    }
    if (count([&group](const Client& other) { return other.group == group; }) >= limits.membersPerGroupMax) {
        return QStringLiteral("the group %1 has %2 members, the most the server takes in one")
            .arg(quoted(group), QString::number(limits.membersPerGroupMax));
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
        refusal = bind(attempt, client.address.toString());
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
    if (!make_room(text.size() * receiver_count(sender, to))) {
        note(QStringLiteral("a message of %1 bytes from %2 to '%3' not passed on: the server would hold more than "
                            "%4 bytes")
                 .arg(QString::number(text.size()), quoted(sender.member), to,
                      QString::number(limits.memoryBudget)));
        return;
    }
    // One text for every receiver, however many.
    const QString message = QString::fromUtf8(text);
    const QWebSocket* from = sender.socket;
    const QString group = sender.group;
    const bool groupOnly = to == QLatin1String("#");
    for (Client& other : clients) {
        if (other.socket != from && !other.member.isEmpty() && (!groupOnly || other.group == group)) {
            deliver(other, message);
        }
    }
}

void ChatServer::on_gone(QWebSocket* socket) {
    const Client* client = find(socket);
    if (client == nullptr) {
        return;
    }
    const Client gone = *client;
    queuedBytes -= gone.holds();
    clients.removeIf([socket](const Client& c) { return c.socket == socket; });
    socket->deleteLater();
    // Qt closes a connection whose message is over the bound with 1009, and
    // so may the peer, with a reason of its choice.
    if (socket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData) {
        note(QStringLiteral("%1 disconnected with close code 1009 (too much data): %2")
                 .arg(who(gone), quoted(socket->closeReason())));
    }
    say_bye(gone);
}

void ChatServer::forget_deleted() {
    forgetPending = false;
    QList<Client> gone;
    clients.removeIf([&gone](const Client& c) {
        if (c.socket == nullptr) {
            gone.append(c);
            return true;
        }
        return false;
    });
    for (const Client& client : std::as_const(gone)) {
        say_bye(client);
    }
}

void ChatServer::say_bye(const Client& gone) {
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

int ChatServer::waiting_count(const QHostAddress& address) const {
    const bool any = address.isNull();
    const auto opening = [&](const Opening& o) { return !o.socket.isNull() && (any || o.address == address); };
    const auto waiting = [&](const Client& c) {
        return c.member.isEmpty() && !c.dropped && (any || c.address == address);
    };
    return static_cast<int>(std::count_if(openings.cbegin(), openings.cend(), opening) +
                            std::count_if(clients.cbegin(), clients.cend(), waiting));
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
    deliver(receiver, QString::fromUtf8(text));
}

void ChatServer::deliver(Client& receiver, const QString& message) {
    if (receiver.dropped) {
        return;
    }
    receiver.socket->sendTextMessage(message);
    recount(receiver);
    drop_if_backlogged(receiver);
}

bool ChatServer::drop_if_backlogged(Client& client) {
    if (client.queued <= limits.backlogMax) {
        return false;
    }
    drop(client, QStringLiteral("%1 bytes wait to be sent to it, more than %2")
                     .arg(QString::number(client.queued), QString::number(limits.backlogMax)));
    return true;
}

bool ChatServer::make_room(qint64 more) {
    if (held() + more <= limits.memoryBudget) {
        return true;
    }
    // Within one pass of the event loop, a member that reads may have been
    // handed as much as one that does not; so each is written to first, as
    // far as the system takes it now, and what a reader was handed is gone
    // from its socket.
    for (Client& client : clients) {
        if (!client.dropped && client.queued > 0 && client.transport) {
            client.transport->flush();
            recount(client);
        }
    }
    // What no drop frees: a message that would not fit even with every
    // connection dropped goes nowhere, and costs nobody their connection.
    qint64 freeable = 0;
    for (const Client& client : clients) {
        if (!client.dropped) {
            freeable += client.holds();
        }
    }
    if (held() - freeable + more > limits.memoryBudget) {
        return false;
    }
    while (held() + more > limits.memoryBudget) {
        // The one that holds the most gives way, however it reads: one that
        // reads slowly holds as much as one that does not read.
        Client* most = nullptr;
        for (Client& client : clients) {
            if (!client.dropped && client.holds() > 0 && (most == nullptr || client.holds() > most->holds())) {
                most = &client;
            }
        }
        if (most == nullptr) {
            return false;
        }
        drop(*most, QStringLiteral("the server holds %1 bytes for it, the most of all connections, and would hold "
                                   "more than %2 bytes")
                        .arg(QString::number(most->holds()), QString::number(limits.memoryBudget)));
    }
    return true;
}

void ChatServer::drop(Client& client, const QString& why) {
    client.dropped = true;
    queuedBytes -= client.holds();
    client.queued = 0;
    client.unread = 0;
    client.unfinished = 0;
    if (!why.isEmpty()) {
        note(QStringLiteral("%1 dropped: %2").arg(who(client), why));
    }
    QWebSocket* socket = client.socket;
    if (socket == handled) {
        // Its own signal is being handled: aborted, it frees what waits in
        // its buffers now; Qt's report of the end comes later, and the
        // server forgets the connection then.
        socket->abort();
        return;
    }
    // Deleted at once, with what Qt keeps for it (a message it assembles):
    // in one pass of the event loop many may be dropped, and each would
    // hold its share until the pass is over.
    socket->disconnect(this);
    if (client.transport) {
        client.transport->disconnect(this);
    }
    socket->abort();
    delete socket;
    // Qt's WebSocket leaves its TLS socket to a later pass too.
    delete client.transport.data();
    client.socket = nullptr;
    if (!forgetPending) {
        forgetPending = true;
        QMetaObject::invokeMethod(this, &ChatServer::forget_deleted, Qt::QueuedConnection);
    }
}

QString ChatServer::who(const Client& client) {
    return client.member.isEmpty()
               ? QStringLiteral("a connection from %1 that has not logged in").arg(client.address.toString())
               : quoted(client.member);
}

void ChatServer::note(const QString& line) {
    const qint64 now = clock.elapsed();
    if (now - logSecondStartMs >= 1000) {
        note_unwritten();
        logSecondStartMs = now;
        logSecondLines = 0;
    }
    if (logSecondLines < limits.logLinesPerSecond) {
        ++logSecondLines;
        write_line(line);
        return;
    }
    // A flood of refusals would flood the log: the rest of the second is
    // counted, and told of when it ends.
    if (unwrittenLines++ == 0) {
        QTimer::singleShot(logSecondStartMs + 1000 - now, this, &ChatServer::note_unwritten);
    }
}

void ChatServer::note_unwritten() {
    if (unwrittenLines == 0) {
        return;
    }
    write_line(QStringLiteral("%1 more lines in the last second not written: at most %2 are written a second")
                   .arg(QString::number(unwrittenLines), QString::number(limits.logLinesPerSecond)));
    unwrittenLines = 0;
}

void ChatServer::write_line(const QString& line) {
    const QString kept = member_name::cut(line, logLineMax);
    lines.append(kept);
    lineBytes += kept.size() * 2;
    if (lines.size() > logKept) {
        lineBytes -= lines.takeFirst().size() * 2;
    }
    std::fprintf(stderr, "chatserver: %s\n", qPrintable(kept));
}

}  // namespace vx::test
