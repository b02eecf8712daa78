#pragma once
// A slow link for network tests: a TCP proxy on 127.0.0.1 that forwards
// every connection to a port on 127.0.0.1 and holds each chunk it reads for
// a fixed time in either direction before it passes it on, in the order it
// came. It knows nothing of what it carries, so TLS passes through as it is
// and a client keeps the server's host name in its URL.
//
// A side that closes closes the other side once the bytes read before the
// close have been passed on, one delay later like the bytes themselves. A
// stall holds everything in both directions, as a link that froze does, and
// passes it all on in order when it ends. A link cut is a link that died
// without a close, as when a laptop sleeps or a router forgets the
// connection: nothing passes either way any more, neither bytes nor a
// close, and both sides stay open.
// Everything runs on the thread of the event loop the test drives.

#include <QElapsedTimer>
#include <QObject>
#include <QtGlobal>

#include <list>
#include <memory>

class QTcpServer;

namespace vx::test {

class DelayLink : public QObject {
public:
    /// Forwards to `targetPort` on 127.0.0.1, holding bytes `delayMs` one way.
    DelayLink(quint16 targetPort, int delayMs);
    ~DelayLink() override;

    /// Listens on 127.0.0.1 on a port the system chooses.
    bool listen();
    quint16 port() const;

    /// The one-way delay of bytes read from now on. A shorter delay does not
    /// let new bytes overtake those held already.
    void set_delay(int ms) { delayMs = ms; }
    int delay() const { return delayMs; }

    /// Nothing passes either way from now on, and whatever is read is held.
    void stall() { stalled = true; }
    /// Ends a stall: what was held and is due passes on at once, in order.
    void resume();
    /// Half-open from now on, for good: what is held and whatever is read
    /// later is lost, no close passes, and no side is closed.
    void cut();

    /// No byte and no close is held in either direction of any connection.
    bool idle() const;
    /// Connections with a side still open or bytes still held.
    int connection_count() const { return static_cast<int>(connections.size()); }

private:
    struct Pipe;
    struct Connection;

    void on_new_connection();
    qint64 now() const { return clock.elapsed(); }
    /// Drops a connection once both of its sides are closed.
    void forget_if_closed(Connection* connection);

    QTcpServer* server;
    quint16 target;
    int delayMs;
    bool stalled = false;
    bool dead = false;
    QElapsedTimer clock;
    std::list<std::unique_ptr<Connection>> connections;
};

}  // namespace vx::test
