#pragma once
// How the earlier game windows reach the chat-and-play server: the
// "connect" button toggles the socket, and a connection goes to the server
// chosen with the radio buttons.
#include "vx/net/GWebSocket.h"

#include <QString>

#include <functional>

namespace kestrun::v1 {

/// The "connect" button: calls `connect` while the socket is not valid,
/// otherwise closes it normally.
void toggle_connection(vx::net::GWebSocket& socket, const std::function<void()>& connect);

/// Opens the local server's URL for typeURL 1, the remote one for any other
/// choice; refuses with an error line while no server is chosen (0).
void open_server(vx::net::GWebSocket& socket, int typeURL, const QString& urlLocal, const QString& urlRemote);

}  // namespace kestrun::v1
