#pragma once
// A listener on a loopback address that takes connections and then fails a
// client the way a hung or wrong server does: it answers nothing at all (a
// stopped process, a middlebox), finishes the TLS handshake and never
// answers the WebSocket upgrade, or finishes it and closes the connection
// once the upgrade's request comes.

#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

namespace vx::test {

class SilentListener {
public:
    enum class Stage { Tcp, Tls, TlsThenClose };

    /// `certificate` and `key` serve the TLS stages; the Tcp stage ignores them.
    SilentListener(Stage stage, const QSslCertificate& certificate, const QSslKey& key,
                   const QHostAddress& address = QHostAddress(QHostAddress::LocalHost)) {
        if (stage == Stage::Tcp) {
            QObject::connect(&tcp, &QTcpServer::newConnection, &tcp, [this] {
                while (QTcpSocket* socket = tcp.nextPendingConnection()) {
                    held << socket;
                }
            });
            tcp.listen(address, 0);
            return;
        }
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(certificate);
        config.setPrivateKey(key);
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        tls.setSslConfiguration(config);
        // Handed on once its handshake is done.
        QObject::connect(&tls, &QSslServer::pendingConnectionAvailable, &tls, [this, stage] {
            while (QTcpSocket* socket = tls.nextPendingConnection()) {
                held << socket;
                if (stage == Stage::TlsThenClose) {
                    QObject::connect(socket, &QIODevice::readyRead, socket, [socket] { socket->close(); });
                    // The request may have come with the handshake's end.
                    if (socket->bytesAvailable() > 0) {
                        socket->close();
                    }
                }
            }
        });
        tls.listen(address, 0);
    }

    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    quint16 port() const { return tcp.isListening() ? tcp.serverPort() : tls.serverPort(); }

    /// The connections it took (for the TLS stages: whose handshake is done).
    int taken() const { return static_cast<int>(held.size()); }

private:
    QTcpServer tcp;
    QSslServer tls;
    QList<QPointer<QTcpSocket>> held;
};

}  // namespace vx::test
