#pragma once
// The TLS socket under one of the test chat server's WebSockets. Qt's
// WebSocket answers a ping by writing a pong to this socket itself, and
// tells nobody of the ping: a pong written here is the only sign that one
// came, so this socket follows the frames written to it and tells of each
// pong.

#include <QByteArray>
#include <QSslSocket>

namespace vx::test {

class ServerSocket final : public QSslSocket {
    Q_OBJECT

public:
    using QSslSocket::QSslSocket;

signals:
    /// A pong of `payloadBytes` was written: emitted from within the write,
    /// while Qt's WebSocket works on the ping, so a receiver must not close
    /// or abort the socket there.
    void pongWritten(qint64 payloadBytes);

protected:
    qint64 writeData(const char* data, qint64 len) override;

private:
    /// Follows what was written: the upgrade's answer up to its empty line,
    /// then frame headers and the payloads after them (the server's frames
    /// are unmasked, but a mask is skipped too).
    void follow(const char* data, qint64 len);

    enum class Stage { upgradeAnswer, header, payload };
    Stage stage = Stage::upgradeAnswer;
    /// How much of "\r\n\r\n" the upgrade's answer ended with so far.
    int blankLineMatched = 0;
    QByteArray header;
    quint64 payloadLeft = 0;
};

}  // namespace vx::test
