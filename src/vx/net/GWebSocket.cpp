/*
 * Wraps QWebSocket so that its signals reach listener lists, and lets a frame sink stand in for
 * the network. close_state follows each attempt: 0 when connecting, connected or a sink is set, 1
 * after close, and 2 once a disconnection has been reported, which keeps listener_disconnected to
 * one call per attempt. send_object and send_ping choose between the sink and the real socket on
 * each call.
 */
#include "vx/net/GWebSocket.h"

#include "vx/log/pp.h"
#include "vx/net/json_dump.h"
#include "vx/str/strtools.h"

#include <utility>

namespace vx::net {

// No origin, protocol version 13 and no QObject parent, so no Qt parent deletes it.
GWebSocket::GWebSocket() : QWebSocket(QString(), QWebSocketProtocol::Version13, nullptr) {
    vx::pp("GWebSocket::GWebSocket, this:$", vx::str::sprintF("%p", static_cast<void*>(this)));
    connect(this, &QWebSocket::connected, this, &GWebSocket::on_connected);
    connect(this, &QWebSocket::disconnected, this, &GWebSocket::on_disconnected);
    connect(this, &QWebSocket::textMessageReceived, this, &GWebSocket::on_text_message);
    connect(this, &QWebSocket::sslErrors, this, &GWebSocket::on_ssl_errors);
    connect(this, &QWebSocket::pong, this, &GWebSocket::on_pong);
    // Qt 6.4 still calls the error signal "error", overloaded with the getter.
    connect(this, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, &GWebSocket::on_error);
    // Each attempt reports its end once, also one that never connects.
    connect(this, &QWebSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        // E.g. after a reported drop (state 2), a new connect goes back to 0, so that attempt's
        // own end fires listener_disconnected again.
        if (state == QAbstractSocket::ConnectingState) {
            close_state = 0;
        }
    });
}

GWebSocket::~GWebSocket() {
    // QWebSocket's destructor closes an open connection and emits
    // disconnected after our listeners are gone; owners' callbacks would then
    // run on destroyed objects. Nothing is delivered once destruction began.
    disconnect(this, nullptr, this, nullptr);
}

void GWebSocket::close(QWebSocketProtocol::CloseCode closeCode, const QString& reason) {
    // Set before QWebSocket::close runs, so any disconnection that follows sees a requested close;
    // 1 still lets on_disconnected fire once.
    close_state = 1;
    QWebSocket::close(closeCode, reason);
}

// With a sink set the socket counts as connected whatever its real state.
bool GWebSocket::is_connected() const { return frameSink || state() == QAbstractSocket::ConnectedState; }

GWebSocket::operator bool() const { return is_connected(); }

bool GWebSocket::isValid() const { return frameSink || QWebSocket::isValid(); }

void GWebSocket::set_frame_sink(FrameSink sink) {
    frameSink = std::move(sink);
    if (frameSink) {
        close_state = 0;
    }
}

void GWebSocket::set_ping_sink(PingSink sink) { pingSink = std::move(sink); }

void GWebSocket::send_ping() {
    if (!frameSink) {
        ping();
    } else if (pingSink) {
        pingSink();
    }
}

qint64 GWebSocket::send_object(const QJsonObject& obj) {
    const QString text = json::to_json_string(obj, QJsonDocument::Compact);
    if (frameSink) {
        frameSink(text);
        // Returns the byte count of the UTF-8 text, the unit sendTextMessage reports for a real
        // send.
        return text.toUtf8().size();
    }
    return sendTextMessage(text);
}

void GWebSocket::on_connected() {
    close_state = 0;
    listener_connected.fire_event(vx::NO_PAYLOAD{}, vx::FIRE_EVENT::DIRECT);
}

void GWebSocket::on_disconnected() {
    vx::pp("GWebSocket::GWebSocket, SIGNAL, QWebSocket::disconnected, this:$",
           vx::str::sprintF("%p", static_cast<void*>(this)));
    // Drops a second disconnected for the same attempt: state 2 returns here, while 0 and 1 both
    // fire.
    if (close_state > 1) {
        return;
    }
    close_state = 2;
    listener_disconnected.fire_event(vx::NO_PAYLOAD{}, vx::FIRE_EVENT::DIRECT);
}

void GWebSocket::on_text_message(const QString& text) {
    listener_text.fire_event(text, vx::FIRE_EVENT::DIRECT);
    // Invalid text and documents that are not objects, such as arrays, give an empty object, so
    // listener_json still fires for every frame.
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    listener_json.fire_event(doc.isObject() ? doc.object() : QJsonObject(), vx::FIRE_EVENT::DIRECT);
}

void GWebSocket::on_pong() { listener_pong.fire_event(vx::NO_PAYLOAD{}, vx::FIRE_EVENT::DIRECT); }

void GWebSocket::on_ssl_errors(const QList<QSslError>& errors) {
    listener_ssl_errors.fire_event(errors, vx::FIRE_EVENT::DIRECT);
}

void GWebSocket::on_error(QAbstractSocket::SocketError error) {
    // The log line reads the error through the getter, while listeners get the signal's own
    // argument.
    vx::pp("GWebSocket::GWebSocket, SIGNAL, QAbstractSocket::SocketError, error:$",
           static_cast<int>(QWebSocket::error()));
    listener_socket_error.fire_event(error, vx::FIRE_EVENT::DIRECT);
}

}  // namespace vx::net
