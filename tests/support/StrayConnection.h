#pragma once
// A connection to the test chat server from a loopback address of the
// test's choice (127.0.0.2 is loopback on Linux too; Qt's WebSocket cannot
// choose its address) that goes only as far as asked and then waits:
// connected over TCP, through the TLS handshake, or through the WebSocket
// upgrade. What a port scanner, a broken client or a hostile one leaves
// open on the server; upgraded, it may also log in by hand.

#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslSocket>

namespace vx::test {

class StrayConnection {
public:
    enum class Stage { Tcp, Tls, Upgrade };

    StrayConnection(quint16 port, const QHostAddress& from, Stage stage) {
        QObject::connect(&socket, &QAbstractSocket::connected, &socket, [this, stage] {
            if (stage == Stage::Tcp) {
                reached = true;
            }
        });
        QObject::connect(&socket, &QSslSocket::encrypted, &socket, [this, stage] {
            if (stage == Stage::Tls) {
                reached = true;
                return;
            }
            socket.write("GET /ws/chat?sessid=play HTTP/1.1\r\nHost: localhost\r\nUpgrade: websocket\r\n"
                         "Connection: Upgrade\r\nSec-WebSocket-Key: a2VzdHJ1bi1zdHJheS0xMg==\r\n"
                         "Sec-WebSocket-Version: 13\r\n\r\n");
        });
        QObject::connect(&socket, &QIODevice::readyRead, &socket, [this] {
            received += socket.readAll();
            if (received.startsWith("HTTP/1.1 101") && received.contains("\r\n\r\n")) {
                reached = true;
            }
        });
        QObject::connect(&socket, &QAbstractSocket::disconnected, &socket, [this] { ended = true; });
        QObject::connect(&socket, &QAbstractSocket::errorOccurred, &socket, [this] { ended = true; });
        // A stray client checks nothing.
        QSslConfiguration config = socket.sslConfiguration();
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        socket.setSslConfiguration(config);
        socket.bind(from);
        if (stage == Stage::Tcp) {
            socket.connectToHost(QHostAddress::LocalHost, port);
        } else {
            socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
        }
    }

    StrayConnection(const StrayConnection&) = delete;
    StrayConnection& operator=(const StrayConnection&) = delete;

    /// Sends `text`, of less than 64 KiB, in one text frame, masked as a
    /// client's must be (with the key 0, which leaves it as it is).
    void send_text(const QByteArray& text) {
        QByteArray frame(1, '\x81');
        if (text.size() < 126) {
            frame += static_cast<char>(0x80 | text.size());
        } else {
            frame += static_cast<char>(0x80 | 126);
            frame += static_cast<char>((text.size() >> 8) & 0xFF);
            frame += static_cast<char>(text.size() & 0xFF);
        }
        frame += QByteArray(4, '\0');
        socket.write(frame + text);
    }

    /// Sends a LOGIN as `name`.
    void log_in(const QString& name) {
        send_text(QStringLiteral(R"({"type":"LOGIN","subType":"login","from":"%1","to":"+","ident":0,"pw":"stray"})")
                      .arg(name)
                      .toUtf8());
    }

    /// The server's welcome came: its frames are not masked, so their text
    /// shows in what was received.
    bool welcomed() const { return received.contains(R"("subType":"welcome")"); }

    /// It went as far as asked.
    bool reached = false;
    /// The server (or the network) ended it.
    bool ended = false;
    /// All it received, the upgrade's answer first.
    QByteArray received;
    QSslSocket socket;
};

}  // namespace vx::test
