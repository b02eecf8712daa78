// The slow link itself, between a plain TCP client and an echo server: it
// holds bytes the set time each way, keeps their order, and passes a close
// on after the bytes before it.

#include "support/DelayLink.h"
#include "support/test_env.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using vx::test::DelayLink;
using vx::test::wait_until;

namespace {

/// Sends back whatever reaches it, and notes what reached it and a close.
struct EchoServer {
    EchoServer() {
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                sockets.append(socket);
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] {
                    const QByteArray bytes = socket->readAll();
                    got += bytes;
                    socket->write(bytes);
                });
                QObject::connect(socket, &QTcpSocket::disconnected, [this] { ++closed; });
            }
        });
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    }

    QList<QPointer<QTcpSocket>> sockets;
    QByteArray got;
    int closed = 0;
    /// Last, so that its sockets go before what their handlers fill.
    QTcpServer server;
};

/// A client connected to the echo server through a link.
struct Client {
    // The link forwards to the echo server's port and must be listening before the socket connects
    // to `link.port()`. Members are destroyed in reverse order, so the socket goes first, then the
    // link, and `received` outlives the handler that fills it.
    Client(const EchoServer& echo, int delayMs) : link(echo.server.serverPort(), delayMs) {
        EXPECT_TRUE(link.listen());
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, link.port());
    }

    bool connected(const EchoServer& echo) const {
        // Both ends must be up. The server only gains a socket once the link has opened its own
        // onward connection, so this shows the whole path is connected.
        return wait_until([&] { return socket.state() == QAbstractSocket::ConnectedState && !echo.sockets.isEmpty(); });
    }

    QByteArray received;
    DelayLink link;
    QTcpSocket socket;
};

}  // namespace

TEST(DelayLink, BytesComeBackAfterTwoDelaysInTheOrderTheyWereSent) {
    // Delay 0 checks that the link adds no latency of its own. For 150 and 400 it checks the hold
    // time is kept.
    for (const int delay : {0, 150, 400}) {
        SCOPED_TRACE(delay);
        EchoServer echo;
        Client client(echo, delay);
        ASSERT_TRUE(client.connected(echo));
        QByteArray sent;
        QElapsedTimer clock;
        clock.start();
        // Chunks written over some time, so that the link holds many at once.
        for (int i = 0; i < 50; ++i) {
            const QByteArray chunk = QByteArray::number(i) + ",";
            sent += chunk;
            client.socket.write(chunk);
            vx::test::settle(2);
        }
        // The clock starts before the first write, so `first` covers both legs of the trip for the
        // earliest chunk.
        ASSERT_TRUE(wait_until([&] { return !client.received.isEmpty(); }));
        const qint64 first = clock.elapsed();
        ASSERT_TRUE(wait_until([&] { return client.received.size() == sent.size(); }));
        EXPECT_EQ(client.received, sent);
        // The first byte crosses the link twice, out and back, so it cannot return before two
        // delays. For delay 150 that is at least 300 ms and, with the 250 ms slack, under 550 ms.
        EXPECT_GE(first, 2 * delay);
        EXPECT_LT(first, 2 * delay + 250);
        // Once every byte has come back, nothing may still be held in either direction.
        EXPECT_TRUE(client.link.idle());
    }
}

TEST(DelayLink, AShorterDelayLetsNoByteOvertakeThoseHeld) {
    EchoServer echo;
    Client client(echo, 300);
    ASSERT_TRUE(client.connected(echo));
    client.socket.write("first,");
    // Waiting until the link is busy ensures "first," is already held before the delay drops to 0.
    // "second" must then queue behind it rather than pass it.
    ASSERT_TRUE(wait_until([&] { return !client.link.idle(); }));
    client.link.set_delay(0);
    client.socket.write("second");
    // 12 is the six bytes of "first," plus the six of "second", each echoed once.
    ASSERT_TRUE(wait_until([&] { return client.received.size() == 12; }));
    EXPECT_EQ(client.received, "first,second");
}

TEST(DelayLink, AStallHoldsBothWaysUntilItEndsThenPassesEverythingInOrder) {
    EchoServer echo;
    Client client(echo, 50);
    ASSERT_TRUE(client.connected(echo));
    client.socket.write("before,");
    // "before," has already crossed the outbound leg, so only its echo is still inside the link
    // when the stall begins.
    ASSERT_TRUE(wait_until([&] { return echo.got == "before,"; }));
    // The echo of "before," is on its way back when the link freezes.
    client.link.stall();
    QByteArray sent = "before,";
    for (int i = 0; i < 20; ++i) {
        const QByteArray chunk = QByteArray::number(i) + ",";
        sent += chunk;
        client.socket.write(chunk);
        vx::test::settle(10);
    }
    vx::test::settle(200);
    // While stalled, nothing moves in either direction. The server still has only "before,", and
    // even the echo that was already on its way back has not reached the client.
    EXPECT_EQ(echo.got, "before,");
    EXPECT_TRUE(client.received.isEmpty());
    EXPECT_FALSE(client.link.idle());
    client.link.resume();
    // After resume, the held echo and all twenty chunks must arrive in the order they were
    // written.
    ASSERT_TRUE(wait_until([&] { return client.received.size() == sent.size(); }));
    EXPECT_EQ(echo.got, sent);
    EXPECT_EQ(client.received, sent);
    EXPECT_TRUE(wait_until([&] { return client.link.idle(); }));
}

TEST(DelayLink, ACloseOfEitherSideFollowsTheBytesBeforeItAfterTheDelay) {
    constexpr int delay = 300;
    {
        SCOPED_TRACE("the client closes");
        EchoServer echo;
        Client client(echo, delay);
        ASSERT_TRUE(client.connected(echo));
        QElapsedTimer clock;
        clock.start();
        client.socket.write("last words");
        // The close follows the data at once. The server must see "last words" before the
        // disconnect, and not before the delay has passed.
        client.socket.disconnectFromHost();
        ASSERT_TRUE(wait_until([&] { return echo.closed == 1; }));
        EXPECT_GE(clock.elapsed(), delay);
        EXPECT_EQ(echo.got, "last words");
        EXPECT_TRUE(wait_until([&] { return client.link.connection_count() == 0; }));
    }
    {
        SCOPED_TRACE("the server closes");
        EchoServer echo;
        Client client(echo, delay);
        ASSERT_TRUE(client.connected(echo));
        client.socket.write("ping");
        ASSERT_TRUE(wait_until([&] { return echo.got == "ping"; }));
        // The echo is written; the server closes at once behind it.
        QElapsedTimer clock;
        clock.start();
        // The server's only socket is the link's onward connection, so this close has to travel
        // back through the link.
        echo.sockets.front()->disconnectFromHost();
        ASSERT_TRUE(wait_until([&] { return client.socket.state() == QAbstractSocket::UnconnectedState; }));
        EXPECT_GE(clock.elapsed(), delay);
        EXPECT_EQ(client.received, "ping");
        EXPECT_TRUE(wait_until([&] { return client.link.connection_count() == 0; }));
    }
}

TEST(DelayLink, AClientOfATargetThatRefusesIsClosed) {
    quint16 unused = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        // Once `probe` is destroyed at the end of the block, nothing listens on this port, so the
        // link's onward connection to it gets refused.
        unused = probe.serverPort();
    }
    DelayLink nowhere(unused, 100);
    ASSERT_TRUE(nowhere.listen());
    QTcpSocket lost;
    lost.connectToHost(QHostAddress::LocalHost, nowhere.port());
    // The client connects to the link itself, which accepts it even though the target refuses. The
    // write gives the link something to hold before it closes the client and drops the connection.
    ASSERT_TRUE(wait_until([&] { return lost.state() == QAbstractSocket::ConnectedState; }));
    lost.write("anyone?");
    EXPECT_TRUE(wait_until([&] { return lost.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(wait_until([&] { return nowhere.connection_count() == 0; }));
}
