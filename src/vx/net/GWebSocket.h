#pragma once
// The client socket to the chat-and-play server. Qt's signals reach the
// owner through listener lists; every text frame is also parsed as JSON.
// No reconnect, timer or keep-alive of its own: the owner opens, closes and
// pings.

#include "vx/listener/Listener.h"
#include "vx/net/IConnectionState.h"

#include <QAbstractSocket>
#include <QJsonObject>
#include <QList>
#include <QSslError>
#include <QString>
#include <QWebSocket>
#include <QWebSocketProtocol>

#include <functional>

namespace vx::net {

class GWebSocket : public QWebSocket, public IConnectionState {
    Q_OBJECT

public:
    vx::Listener<vx::NO_PAYLOAD> listener_connected;
    /// Once per connection.
    vx::Listener<vx::NO_PAYLOAD> listener_disconnected;
    /// Every text frame, before listener_json sees it.
    vx::Listener<QString> listener_text;
    /// Every text frame as an object; an empty object when it is none.
    vx::Listener<QJsonObject> listener_json;
    vx::Listener<QAbstractSocket::SocketError> listener_socket_error;
    /// Never fired: state changes are not reported.
    vx::Listener<QAbstractSocket::SocketState> listener_socket_state;
    /// TLS errors are delivered, never ignored: the handshake is abandoned.
    vx::Listener<QList<QSslError>> listener_ssl_errors;
    /// The server's pong to a ping: a sign that it is still there.
    vx::Listener<vx::NO_PAYLOAD> listener_pong;
    /// 0 constructed, connecting or connected, 1 close requested,
    /// 2 disconnection reported.
    qint32 close_state = 0;

    GWebSocket();
    ~GWebSocket() override;

    /// Marks the close as requested, then closes.
    void close(QWebSocketProtocol::CloseCode closeCode = QWebSocketProtocol::CloseCodeNormal,
               const QString& reason = QString());

    bool is_connected() const override;
    explicit operator bool() const;
    /// Valid as QWebSocket says, or while a frame sink is set.
    bool isValid() const;

    /// Takes the text of every frame sent while it is set.
    using FrameSink = std::function<void(const QString& text)>;
    /// For driving a game without a server (a simulated network): while a
    /// sink is set, the socket counts as connected and valid, and every frame
    /// sent goes to the sink instead of the network. Whoever sets it also
    /// fires listener_connected, listener_disconnected and the frame
    /// listeners, as the network would; a close the owner asks for shows
    /// only as close_state 1. A sink set begins a connection (close_state
    /// 0); an empty sink restores the socket.
    void set_frame_sink(FrameSink sink);
    /// Called for every ping sent while a frame sink is set; whoever sets it
    /// fires listener_pong for the pongs, as the network would.
    using PingSink = std::function<void()>;
    void set_ping_sink(PingSink sink);

    /// Sends a WebSocket ping, which any server answers with a pong by
    /// itself; while a frame sink is set, calls the ping sink instead (when
    /// there is one). Does not check the connection.
    void send_ping();

    /// Sends the object's compact JSON text as one text frame; does not
    /// check the connection (GAbstractMessage::send does).
    qint64 send_object(const QJsonObject& obj);

private:
    FrameSink frameSink;
    PingSink pingSink;

    void on_connected();
    void on_disconnected();
    void on_text_message(const QString& text);
    void on_pong();
    void on_ssl_errors(const QList<QSslError>& errors);
    void on_error(QAbstractSocket::SocketError error);
};

}  // namespace vx::net
