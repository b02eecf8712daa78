/*
 * Forwards each accepted client through its own upstream socket to the target port. A Connection
 * pairs the two sockets with two Pipes, up (client to upstream) and down (upstream to client).
 * Each pipe reads on readyRead, queues each chunk with a due time of now plus the current delay,
 * and a single-shot precise timer releases due chunks from the front. Every pipe reads the link's
 * stalled and dead flags in release() and schedule(), and resume() and cut() rerun release() on
 * each connection. A connection is removed later, from the event loop, once both sockets are
 * unconnected and nothing is held.
 */
#include "support/DelayLink.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <deque>

namespace vx::test {

/// One direction of a connection: what `from` sent, held until it is due
/// for `to`.
struct DelayLink::Pipe {
    struct Chunk {
        qint64 due;
        QByteArray bytes;
        /// `from` closed after the bytes before this one.
        bool close;
    };

    Pipe(DelayLink& link, QTcpSocket* from, QTcpSocket* to) : link(link), from(from), to(to) {
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [this] { release(); });
    }

    void take(const QByteArray& bytes, bool close) {
        // Released from the front only: a chunk never leaves before those
        // held before it, whatever their delay was.
        held.push_back({link.now() + link.delayMs, bytes, close});
        // Only a chunk arriving in an empty queue starts the timer; otherwise the timer is already
        // set for the front chunk, or stopped by a stall until resume().
        if (held.size() == 1) {
            schedule();
        }
    }

    /// Takes what `from` has read, and its close once it is closed.
    void take_from_socket() {
        // Both readyRead and stateChanged call this, so the guard keeps the close chunk from being
        // queued twice.
        if (closeTaken) {
            return;
        }
        // Read even on a dead link, so the bytes are drained and dropped instead of piling up in
        // the socket.
        const QByteArray bytes = from->readAll();
        if (link.dead) {
            return;
        }
        if (!bytes.isEmpty()) {
            take(bytes, false);
        }
        if (from->state() == QAbstractSocket::UnconnectedState) {
            closeTaken = true;
            take({}, true);
        }
    }

    void release() {
        // A cut drops everything held, now and on every later timeout.
        if (link.dead) {
            held.clear();
            timer.stop();
            return;
        }
        if (link.stalled) {
            return;
        }
        // Example: at delay 100 a chunk read at t=1000 is due at 1100; after set_delay(10), one
        // read at 1050 is due at 1060 but waits behind the front and leaves with it at 1100.
        const qint64 t = link.now();
        while (!held.empty() && held.front().due <= t) {
            const QAbstractSocket::SocketState state = to->state();
            // Returns without rescheduling; the upstream socket's connected signal calls release()
            // again.
            if (state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState) {
                // Released once `to` is connected.
                return;
            }
            // `to` is closed, so whatever is held has nowhere to go; the schedule() below then
            // stops the timer.
            if (state != QAbstractSocket::ConnectedState) {
                held.clear();
                break;
            }
            const Chunk chunk = held.front();
            held.pop_front();
            if (chunk.close) {
                // Writes what is buffered first, then closes.
                to->disconnectFromHost();
            } else {
                to->write(chunk.bytes);
            }
        }
        schedule();
    }

    void schedule() {
        if (held.empty() || link.stalled) {
            timer.stop();
        } else {
            // Clamped at 0 so an overdue front chunk fires at the next turn of the event loop.
            timer.start(static_cast<int>(std::max<qint64>(0, held.front().due - link.now())));
        }
    }

    DelayLink& link;
    QTcpSocket* from;
    QTcpSocket* to;
    std::deque<Chunk> held;
    QTimer timer;
    bool closeTaken = false;
};

struct DelayLink::Connection {
    Connection(DelayLink& link, QTcpSocket* client, QTcpSocket* upstream)
        : client(client), upstream(upstream), up(link, client, upstream), down(link, upstream, client) {}

    ~Connection() {
        for (QTcpSocket* socket : {client, upstream}) {
            // Drops every signal binding first, so abort() cannot call back into pipes or the link
            // while they are being destroyed.
            socket->disconnect();
            socket->abort();
            delete socket;
        }
    }

    bool closed() const {
        return client->state() == QAbstractSocket::UnconnectedState &&
               upstream->state() == QAbstractSocket::UnconnectedState && up.held.empty() && down.held.empty();
    }

    QTcpSocket* client;
    QTcpSocket* upstream;
    Pipe up;
    Pipe down;
    bool forgotten = false;
};

DelayLink::DelayLink(quint16 targetPort, int delayMs)
    : server(new QTcpServer(this)), target(targetPort), delayMs(delayMs) {
    clock.start();
    connect(server, &QTcpServer::newConnection, this, &DelayLink::on_new_connection);
}

DelayLink::~DelayLink() = default;

bool DelayLink::listen() { return server->listen(QHostAddress::LocalHost, 0); }

quint16 DelayLink::port() const { return server->serverPort(); }

void DelayLink::resume() {
    stalled = false;
    for (const auto& c : connections) {
        c->up.release();
        c->down.release();
    }
}

void DelayLink::cut() {
    dead = true;
    for (const auto& c : connections) {
        c->up.release();
        c->down.release();
    }
}

bool DelayLink::idle() const {
    return std::all_of(connections.begin(), connections.end(),
                       [](const auto& c) { return c->up.held.empty() && c->down.held.empty(); });
}

void DelayLink::on_new_connection() {
    while (QTcpSocket* client = server->nextPendingConnection()) {
        auto* upstream = new QTcpSocket;
        Connection* c = connections.emplace_back(std::make_unique<Connection>(*this, client, upstream)).get();
        for (Pipe* pipe : {&c->up, &c->down}) {
            Pipe* towards = pipe == &c->up ? &c->down : &c->up;
            connect(pipe->from, &QTcpSocket::readyRead, this, [pipe] { pipe->take_from_socket(); });
            // Also a connection attempt that fails ends here, where no
            // "disconnected" comes.
            connect(pipe->from, &QTcpSocket::stateChanged, this,
                    [this, c, pipe, towards](QAbstractSocket::SocketState state) {
                        if (state == QAbstractSocket::UnconnectedState) {
                            pipe->take_from_socket();
                            // What was held for the closed side goes nowhere.
                            towards->release();
                            forget_if_closed(c);
                        }
                    });
            // Bound after the pipe's own release() binding, so it sees the queue as release() left
            // it.
            connect(&pipe->timer, &QTimer::timeout, this, [this, c] { forget_if_closed(c); });
        }
        // `up` writes to upstream, so chunks that fell due while it was still connecting go out
        // now.
        connect(upstream, &QTcpSocket::connected, this, [c] { c->up.release(); });
        upstream->connectToHost(QHostAddress::LocalHost, target);
        // Bytes may have come before the signals were bound.
        c->up.take_from_socket();
    }
}

void DelayLink::forget_if_closed(Connection* connection) {
    if (connection->forgotten || !connection->closed()) {
        return;
    }
    // The flag keeps a second call from queuing a second removal.
    connection->forgotten = true;
    // Not from inside the signal of a socket or timer it owns.
    QMetaObject::invokeMethod(
        this,
        [this, connection] {
            // Removing the unique_ptr destroys the Connection, which deletes both sockets.
            connections.remove_if([connection](const auto& c) { return c.get() == connection; });
        },
        Qt::QueuedConnection);
}

}  // namespace vx::test
