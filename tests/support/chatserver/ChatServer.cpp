#include "chatserver/ChatServer.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QMetaObject>
#include <QPointer>
#include <QScopedValueRollback>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <functional>
#include <utility>

#include <unistd.h>

namespace vx::test {

using member_name::quoted;
namespace name_rule = vx::net::name_rule;

namespace {

/// The most bytes a connection may have read ahead during its TLS handshake
/// and WebSocket upgrade: a request line and its headers.
constexpr qint64 openingReadMax = 64 * 1024;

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
      watchTimer(new QTimer(this)),
      tls(QSslConfiguration::defaultConfiguration()),
      core(Limits{}.core()),
      admission(Limits{}.admission()),
      rate(Limits{}.rate()),
      budget(Limits{}.budget()),
      serverLog(Limits{}.logLinesPerSecond) {
    tls.setLocalCertificate(certificate);
    tls.setPrivateKey(key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    // Qt asks the system for a queue of 50 connections not yet accepted;
    // past it, the system drops what comes in, and a burst of connections
    // from one client would delay another's by a second or more.
    listener->setListenBacklogSize(1024);
    upgrader->setHandshakeTimeout(admission.get_bounds().handshakeTimeoutMs);
    connect(upgrader, &QWebSocketServer::newConnection, this, &ChatServer::on_new_connection);
    watchTimer->setSingleShot(true);
    connect(watchTimer, &QTimer::timeout, this, &ChatServer::on_watch_due);
    clock.start();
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
    watchTimer->stop();
    const QHash<ConnectionId, Opening> unfinished = openings;
    openings.clear();
    for (auto it = unfinished.cbegin(); it != unfinished.cend(); ++it) {
        admission.leave(it.key());
        if (it->socket) {
            it->socket->disconnect(this);
            it->socket->abort();
        }
    }
    const std::map<ConnectionId, Client> open = std::move(clients);
    clients.clear();
    for (const auto& [id, client] : open) {
        admission.leave(id);
        budget.forget(id);
        // Nobody is left to hear of it.
        core.leave(id, clock.elapsed());
        if (client.socket == nullptr) {
            continue;
        }
        client.socket->disconnect(this);
        client.socket->abort();
        client.socket->deleteLater();
    }
}

void ChatServer::send_ping() { apply(core.ping_all()); }

void ChatServer::set_outgoing_frame_size(quint64 bytes) {
    core.set_frame_size(bytes);
    for (const auto& [id, client] : clients) {
        if (client.socket != nullptr) {
            client.socket->setOutgoingFrameSize(bytes);
        }
    }
}

void ChatServer::set_limits(const Limits& bounds) {
    admission.set_bounds(bounds.admission());
    core.set_bounds(bounds.core());
    rate = bounds.rate();
    budget.set_bounds(bounds.budget());
    serverLog.set_lines_per_second(bounds.logLinesPerSecond);
    upgrader->setHandshakeTimeout(bounds.handshakeTimeoutMs);
    arm_watch();
}

bool ChatServer::send_text(const QString& member, const QString& text) {
    const std::optional<ConnectionId> found = core.find(member);
    Client* client = found ? find(*found) : nullptr;
    if (client == nullptr) {
        return false;
    }
    deliver(*client, text);
    return true;
}

void ChatServer::on_accepted(qintptr descriptor) {
    auto* socket = new ServerSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(static_cast<int>(descriptor));
        delete socket;
        return;
    }
    const QHostAddress address = socket->peerAddress();
    const ConnectionId id = nextId++;
    const Admission::Verdict verdict = admission.admit(id, address, clock.elapsed());
    if (!verdict.admitted) {
        if (verdict.tellCrowded) {
            note(QStringLiteral("connections from %1 closed at once: %2 of its connections have not logged in")
                     .arg(address.toString(), QString::number(admission.get_bounds().waitingPerAddressMax)));
        }
        socket->abort();
        delete socket;
        return;
    }
    close_displaced(verdict);
    openings.insert(id, Opening{socket, address});
    const auto end = [this, id, socket] {
        if (openings.remove(id) > 0) {
            admission.leave(id);
        }
        socket->deleteLater();
    };
    // A handshake that fails ends the connection; so does the peer.
    connect(socket, &QAbstractSocket::disconnected, this, end);
    connect(socket, &QAbstractSocket::errorOccurred, this, [socket, end] {
        socket->abort();
        end();
    });
    connect(socket, &QSslSocket::encrypted, this, [this, id, socket] { on_encrypted(id, socket); });
    QTimer::singleShot(admission.get_bounds().handshakeTimeoutMs, this, [this, id] { on_opening_timeout(id); });
    socket->setReadBufferSize(openingReadMax);
    socket->setSslConfiguration(tls);
    socket->startServerEncryption();
}

void ChatServer::close_displaced(const Admission::Verdict& verdict) {
    if (!verdict.displaced) {
        return;
    }
    if (verdict.tellFull) {
        note(QStringLiteral("%1 connections have not logged in: the oldest of the address that holds the most "
                            "closes for each new one, now of %2")
                 .arg(QString::number(admission.get_bounds().waitingMax), verdict.displacedAddress.toString()));
    }
    const ConnectionId id = *verdict.displaced;
    if (Client* client = find(id)) {
        drop(*client, QString());
        return;
    }
    const QPointer<QSslSocket> socket = openings.take(id).socket;
    if (socket) {
        socket->abort();
    }
}

void ChatServer::on_encrypted(ConnectionId id, QSslSocket* socket) {
    // The upgrade server owns it from here, and deletes it when it ends
    // before its upgrade; the opening is forgotten then.
    socket->disconnect(this);
    connect(socket, &QObject::destroyed, this, [this, id] {
        if (openings.remove(id) > 0) {
            admission.leave(id);
        }
    });
    upgrader->handleConnection(socket);
}

void ChatServer::on_opening_timeout(ConnectionId id) {
    const auto it = openings.constFind(id);
    if (it == openings.cend() || it->socket.isNull()) {
        return;
    }
    note(QStringLiteral("a connection from %1 dropped: no TLS handshake and WebSocket upgrade within %2 ms")
             .arg(it->address.toString(), QString::number(admission.get_bounds().handshakeTimeoutMs)));
    const QPointer<QSslSocket> socket = it->socket;
    openings.erase(it);
    admission.leave(id);
    socket->abort();
}

void ChatServer::on_new_connection() {
    while (QWebSocket* socket = upgrader->nextPendingConnection()) {
        // Its opening, found by the peer's address and port.
        auto it = std::find_if(openings.begin(), openings.end(), [socket](const Opening& o) {
            return o.socket && o.socket->peerPort() == socket->peerPort() &&
                   o.socket->peerAddress() == socket->peerAddress();
        });
        ConnectionId id = 0;
        QPointer<ServerSocket> transport;
        QHostAddress address;
        if (it != openings.end()) {
            id = it.key();
            transport = qobject_cast<ServerSocket*>(it->socket.data());
            address = it->address;
            openings.erase(it);
        } else {
            id = nextId++;
            address = socket->peerAddress();
            admission.wait(id, address, clock.elapsed());
        }
        const QUrl request = socket->requestUrl();
        if (request.path() != QLatin1String("/ws/chat") ||
            QUrlQuery(request).queryItemValue(QStringLiteral("sessid")) != QLatin1String("play")) {
            admission.leave(id);
            connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("unknown path"));
            continue;
        }
        // Qt closes a socket with 1009 once a message grows past the bound;
        // the frame bound refuses a single large frame by its header, before
        // its payload is read.
        socket->setMaxAllowedIncomingMessageSize(messageMax);
        socket->setMaxAllowedIncomingFrameSize(messageMax);
        socket->setOutgoingFrameSize(core.frame_size());
        // A pass of the event loop takes at most one large message from one
        // connection, so a flood is passed on a message at a time, and the
        // receivers' sockets write out what they were handed in between: a
        // backlog that grows is one that is not read.
        socket->setReadBufferSize(readChunk);
        clients.emplace(id, Client{id, socket, transport, address, Allowance(rate, clock.elapsed())});
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, id](const QString& text) { on_text(id, text); });
        connect(socket, &QWebSocket::textFrameReceived, this,
                [this, id](const QString& frame, bool isLast) { on_frame(id, frame.size(), isLast); });
        connect(socket, &QWebSocket::binaryFrameReceived, this,
                [this, id](const QByteArray& frame, bool isLast) { on_frame(id, frame.size(), isLast); });
        connect(socket, &QWebSocket::pong, this, [this, id] { heard(id); });
        // Later: a connection is dropped while the list of them is walked.
        connect(
            socket, &QWebSocket::disconnected, this,
            [this, id, socket = QPointer<QWebSocket>(socket)] {
                if (socket) {
                    on_gone(id);
                }
            },
            Qt::QueuedConnection);
        if (transport) {
            connect(transport, &QIODevice::readyRead, this, [this, id] { on_read(id); });
            // What waits goes down once TLS records go on to the system;
            // plain bytes that become records only move between the two
            // buffers counted.
            connect(transport, &QSslSocket::encryptedBytesWritten, this, [this, id] {
                if (Client* client = find(id)) {
                    recount(*client);
                }
            });
            connect(transport, &ServerSocket::pongWritten, this,
                    [this, id](qint64 payloadBytes) { on_pong(id, payloadBytes); });
        }
        QTimer::singleShot(admission.get_bounds().loginTimeoutMs, this, [this, id] { on_login_timeout(id); });
    }
}

void ChatServer::on_text(ConnectionId id, const QString& text) {
    Client* client = find(id);
    if (client == nullptr || client->dropped) {
        return;
    }
    const QScopedValueRollback<QWebSocket*> handling(handled, client->socket);
    const QByteArray utf8 = text.toUtf8();
    const QJsonDocument doc = QJsonDocument::fromJson(utf8);
    const QJsonObject obj = doc.object();
    const QString to = obj.value(QLatin1String("to")).toString();
    if (!within_rate(*client, utf8.size(), core.receiver_count(id, to), Sent::message) || !doc.isObject()) {
        return;
    }
    const bool toServer = to == QLatin1String("+");
    const bool isLogin = toServer && obj.value(QLatin1String("type")).toString() == QLatin1String("LOGIN");
    if (toServer && (isLogin || core.is_member(id))) {
        record(obj, utf8.size());
    }
    apply(core.on_frame(id, client->address, obj, clock.elapsed()));
    if (isLogin) {
        arm_watch();
    }
}

bool ChatServer::within_rate(Client& client, qint64 bytes, int receivers, Sent sent) {
    const Allowance::Verdict verdict = client.allowance.spend(rate, bytes, receivers, clock.elapsed());
    if (verdict.passed) {
        return true;
    }
    const bool pings = sent == Sent::ping;
    if (verdict.firstOverRate) {
        note((pings ? QStringLiteral("pings from %1 over its rate: more than %2 messages or %3 bytes a second to "
                                     "hand on, a pong counted as one")
                    : QStringLiteral("messages from %1 dropped: more than %2 messages or %3 bytes a second to hand on"))
                 .arg(who(client), QString::number(rate.messagesPerSecond), QString::number(rate.bytesPerSecond)));
    }
    if (verdict.close) {
        note(QStringLiteral("%1 closed: %2 %3 over its rate before its allowance filled up again")
                 .arg(who(client), QString::number(rate.overRateMax),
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

void ChatServer::on_read(ConnectionId id) {
    Client* client = find(id);
    if (client == nullptr || client->dropped) {
        return;
    }
    const QScopedValueRollback<QWebSocket*> handling(handled, client->socket);
    heard(id);
    recount(*client);
    make_room(0);
}

void ChatServer::on_frame(ConnectionId id, qint64 units, bool isLast) {
    Client* client = find(id);
    if (client == nullptr || client->dropped) {
        return;
    }
    heard(id);
    budget.count_frame(id, units, isLast);
    recount(*client);
    if (!budget.fits(0, held_besides())) {
        check_later(id);
    }
}

void ChatServer::on_pong(ConnectionId id, qint64 payloadBytes) {
    Client* client = find(id);
    if (client == nullptr || client->dropped) {
        return;
    }
    // A ping came. The pong is written already; a flood of pings over the
    // rate is closed like any other.
    heard(id);
    within_rate(*client, payloadBytes, 1, Sent::ping);
    recount(*client);
    if (budget.backlogged(id) || !budget.fits(0, held_besides())) {
        check_later(id);
    }
}

void ChatServer::check_later(ConnectionId id) {
    Client* client = find(id);
    if (client == nullptr || client->checkPending) {
        return;
    }
    client->checkPending = true;
    QMetaObject::invokeMethod(
        this,
        [this, id] {
            Client* checked = find(id);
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
    if (client.transport) {
        budget.count_socket(client.id, client.transport->bytesToWrite() + client.transport->encryptedBytesToWrite(),
                            client.transport->bytesAvailable(), client.transport->encryptedBytesAvailable());
    } else {
        budget.count_socket(client.id, client.socket->bytesToWrite(), 0, 0);
    }
}

void ChatServer::on_login_timeout(ConnectionId id) {
    Client* client = find(id);
    if (client == nullptr || client->dropped || core.is_member(id)) {
        return;
    }
    const int timeoutMs = admission.get_bounds().loginTimeoutMs;
    note(QStringLiteral("%1 closed: no login within %2 ms").arg(who(*client), QString::number(timeoutMs)));
    client->socket->close(QWebSocketProtocol::CloseCodePolicyViolated,
                          QStringLiteral("no login within %1 ms").arg(timeoutMs));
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

void ChatServer::heard(ConnectionId id) { apply(core.heard(id, clock.elapsed())); }

void ChatServer::on_watch_due() {
    apply(core.due(clock.elapsed()));
    arm_watch();
}

void ChatServer::arm_watch() {
    const std::optional<qint64> next = core.next_due();
    if (!next) {
        watchTimer->stop();
        return;
    }
    watchTimer->start(static_cast<int>(std::clamp<qint64>(*next - clock.elapsed(), 0, 24LL * 60 * 60 * 1000)));
}

void ChatServer::apply(const ServerCore::Acts& acts) {
    for (const ServerCore::Act& act : acts.acts) {
        Client* client = find(act.id);
        switch (act.kind) {
        case ServerCore::Act::Kind::send:
            if (client != nullptr) {
                deliver(*client, act.text);
            }
            break;
        case ServerCore::Act::Kind::ping:
            if (client != nullptr && !client->dropped) {
                client->socket->ping();
            }
            break;
        case ServerCore::Act::Kind::drop:
            note(act.text, Line::always);
            if (client != nullptr && !client->dropped) {
                drop(*client, QString());
            }
            break;
        case ServerCore::Act::Kind::line:
            note(act.text);
            break;
        case ServerCore::Act::Kind::joined:
            admission.leave(act.id);
            break;
        }
    }
    if (acts.relay) {
        relay(*acts.relay);
    }
}

void ChatServer::relay(const ServerCore::Relay& relay) {
    if (!make_room(relay.bytes * relay.receivers.size())) {
        note(QStringLiteral("a message of %1 bytes from %2 to '%3' not passed on: the server would hold more than "
                            "%4 bytes")
                 .arg(QString::number(relay.bytes), quoted(relay.from), relay.to,
                      QString::number(budget.get_bounds().memoryBudget)));
        return;
    }
    // A receiver dropped on the way, or to make room, receives nothing.
    for (const ConnectionId id : relay.receivers) {
        if (Client* receiver = find(id)) {
            deliver(*receiver, relay.text);
        }
    }
}

void ChatServer::on_gone(ConnectionId id) {
    const auto found = clients.find(id);
    if (found == clients.end()) {
        return;
    }
    QWebSocket* socket = found->second.socket;
    // Qt closes a connection whose message is over the bound with 1009, and
    // so may the peer, with a reason of its choice.
    const QString name = who(found->second);
    budget.forget(id);
    admission.leave(id);
    clients.erase(found);
    socket->deleteLater();
    if (socket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData) {
        note(QStringLiteral("%1 disconnected with close code 1009 (too much data): %2")
                 .arg(name, quoted(socket->closeReason())));
    }
    say_bye(id);
}

void ChatServer::forget_deleted() {
    forgetPending = false;
    QList<ConnectionId> gone;
    for (auto it = clients.begin(); it != clients.end();) {
        if (it->second.socket == nullptr) {
            gone.append(it->first);
            it = clients.erase(it);
        } else {
            ++it;
        }
    }
    for (const ConnectionId id : std::as_const(gone)) {
        say_bye(id);
    }
}

void ChatServer::say_bye(ConnectionId id) {
    apply(core.leave(id, clock.elapsed()));
    // A claim on its name is granted now, or one of its own waits no more.
    arm_watch();
}

ChatServer::Client* ChatServer::find(ConnectionId id) {
    const auto found = clients.find(id);
    return found == clients.end() ? nullptr : &found->second;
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
    if (!budget.backlogged(client.id)) {
        return false;
    }
    drop(client, QStringLiteral("%1 bytes wait to be sent to it, more than %2")
                     .arg(QString::number(budget.queued(client.id)),
                          QString::number(budget.get_bounds().backlogMax)));
    return true;
}

bool ChatServer::make_room(qint64 more) {
    if (budget.fits(more, held_besides())) {
        return true;
    }
    // Within one pass of the event loop, a member that reads may have been
    // handed as much as one that does not; so each is written to first, as
    // far as the system takes it now, and what a reader was handed is gone
    // from its socket.
    for (auto& [id, client] : clients) {
        if (!client.dropped && budget.queued(id) > 0 && client.transport) {
            client.transport->flush();
            recount(client);
        }
    }
    if (!budget.could_fit(more, held_besides())) {
        return false;
    }
    while (!budget.fits(more, held_besides())) {
        const std::optional<ConnectionId> most = budget.most();
        Client* client = most ? find(*most) : nullptr;
        if (client == nullptr) {
            return false;
        }
        drop(*client, QStringLiteral("the server holds %1 bytes for it, the most of all connections, and would hold "
                                     "more than %2 bytes")
                          .arg(QString::number(budget.holds(*most)),
                               QString::number(budget.get_bounds().memoryBudget)));
    }
    return true;
}

void ChatServer::drop(Client& client, const QString& why) {
    if (!why.isEmpty()) {
        note(QStringLiteral("%1 dropped: %2").arg(who(client), why));
    }
    client.dropped = true;
    budget.forget(client.id);
    admission.leave(client.id);
    core.set_leaving(client.id);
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

QString ChatServer::who(const Client& client) const {
    return core.is_member(client.id)
               ? quoted(core.name_of(client.id))
               : QStringLiteral("a connection from %1 that has not logged in").arg(client.address.toString());
}

void ChatServer::note(const QString& line, Line kind) {
    if (kind == Line::always) {
        serverLog.always(line);
        return;
    }
    const qint64 flushInMs = serverLog.note(line, clock.elapsed());
    if (flushInMs >= 0) {
        QTimer::singleShot(flushInMs, this, [this] { serverLog.flush(); });
    }
}

}  // namespace vx::test
