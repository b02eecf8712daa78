#pragma once
// A connection to the test chat server from a loopback address of the
// test's choice (127.0.0.2 is loopback on Linux too; Qt's WebSocket cannot
// choose its address) that goes only as far as asked and then waits:
// connected over TCP, through the TLS handshake, or through the WebSocket
// upgrade. What a port scanner, a broken client or a hostile one leaves
// open on the server; upgraded, it may also log in by hand, send frames of
// its own making (pings, the pieces of a message it never finishes), and stop
// reading, or read only as much as it chooses.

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
            if (!reading) {
                return;
            }
            const QByteArray data = socket.readAll();
            if (keeping) {
                received += data;
            }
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

    /// Sends `text` in one text frame.
    void send_text(const QByteArray& text) { socket.write(frame(opText, text)); }

    /// The opcodes of a frame.
    static constexpr quint8 opContinuation = 0x0;
    static constexpr quint8 opText = 0x1;
    static constexpr quint8 opPing = 0x9;

    /// A frame of `opcode` carrying `payload`, the message's last unless
    /// `final` is false, masked as a client's must be (with the key 0, which
    /// leaves it as it is).
    static QByteArray frame(quint8 opcode, const QByteArray& payload, bool final = true) {
        QByteArray bytes(1, static_cast<char>((final ? 0x80 : 0) | opcode));
        const qint64 size = payload.size();
        if (size < 126) {
            bytes += static_cast<char>(0x80 | size);
        } else if (size < 0x10000) {
            bytes += static_cast<char>(0x80 | 126);
            for (int shift = 8; shift >= 0; shift -= 8) {
                bytes += static_cast<char>((size >> shift) & 0xFF);
            }
        } else {
            bytes += static_cast<char>(0x80 | 127);
            for (int shift = 56; shift >= 0; shift -= 8) {
                bytes += static_cast<char>((size >> shift) & 0xFF);
            }
        }
        return bytes + QByteArray(4, '\0') + payload;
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

    /// The server refused its login.
    bool refused() const { return received.contains(R"("type":"ERROR")"); }

    /// From now on what comes is read but not kept in `received`.
    void forget_received() { keeping = false; }

    /// From now on it reads nothing but what take() asks for: its socket
    /// holds at most `bufferBytes`, the rest waits in the system's buffers
    /// and then in the server.
    void stop_reading(qint64 bufferBytes) {
        reading = false;
        socket.setReadBufferSize(bufferBytes);
    }

    /// Bytes it was given to send that have not gone on to the system yet.
    qint64 unsent() const { return socket.bytesToWrite() + socket.encryptedBytesToWrite(); }

    /// Reads up to `bytes` of what came, and forgets them; how many it read.
    qint64 take(qint64 bytes) { return socket.read(bytes).size(); }

    /// It went as far as asked.
    bool reached = false;
    /// The server (or the network) ended it.
    bool ended = false;
    /// All it received, the upgrade's answer first.
    QByteArray received;
    QSslSocket socket;

private:
    bool reading = true;
    bool keeping = true;
};

}  // namespace vx::test
