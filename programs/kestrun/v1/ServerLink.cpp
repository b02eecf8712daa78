/*
 * Handles the connect button and the choice of server URL for the websocket. Both functions act on
 * a socket owned by the caller.
 */
#include "kestrun/v1/ServerLink.h"

#include "vx/log/pp.h"

#include <QUrl>

namespace kestrun::v1 {

void toggle_connection(vx::net::GWebSocket& socket, const std::function<void()>& connect) {
    // A socket that is not ready to read and write counts as disconnected, so the click connects
    // instead of closing.
    if (!socket.isValid()) {
        vx::pp("BUTTON clicked, try to connect");
        connect();
        return;
    }
    vx::pp("BUTTON clicked, websocket isValid, try to close");
    socket.close(QWebSocketProtocol::CloseCodeNormal, QString());
    vx::pp("BUTTON clicked, websocket isValid, after close call");
}

void open_server(vx::net::GWebSocket& socket, int typeURL, const QString& urlLocal, const QString& urlRemote) {
    if (typeURL == 0) {
        vx::pp_error("Window::try_connect, typeUrl == TYPE_URL::NO_TYPE");
        return;
    }
    const QString url = typeURL == 1 ? urlLocal : urlRemote;
    vx::pp("Window::try_connect '$'", url);
    socket.open(QUrl(url));
    vx::pp("after try open");
}

}  // namespace kestrun::v1
