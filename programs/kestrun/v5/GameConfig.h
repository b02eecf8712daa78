#pragma once
// Where the game keeps its settings and which servers it talks to. The
// names below are the game's own settings; environment variables let a
// player (and the tests) point the game at a server of their own:
//   KESTRUN_LOCAL_PORT   port of the local server (default 8888)
//   KESTRUN_REMOTE_HOST  the remote server as NAME[:PORT] (ServerAddress.h);
//                        the --host option names another for one run
//   KESTRUN_CA_FILE      PEM file of CA certificates to trust in addition
//                        to the system's, read before each connection

#include "kestrun/v5/ServerAddress.h"

#include <QSslConfiguration>
#include <QString>
#include <QtGlobal>

namespace kestrun::v5::config {

/// Organisation under which the settings store keeps the game's settings.
QString organisation();
/// Host name of the remote chat-and-play server when nothing names another.
QString remote_host();
/// Short host name that stands for the local server.
QString host_alias();
/// The "host" option as given, with the alias turned into "localhost".
QString resolve_host(const QString& host);

/// 8888, or KESTRUN_LOCAL_PORT when it holds a port number (a bad value is
/// reported and ignored).
quint16 local_port();
/// "wss://localhost:<port>/ws/chat?sessid=play".
QString url_local();
/// "wss://<remote host>/ws/chat?sessid=play", the built-in remote server,
/// which the earlier versions keep.
QString url_remote();
/// The remote server KESTRUN_REMOTE_HOST names when it is set and not
/// empty (read at every call; a bad value is returned as such, with its
/// error), else `remote_host()` on the standard port.
ServerAddress remote_server();

/// The TLS configuration for one connection attempt. Without
/// KESTRUN_CA_FILE it is Qt's default; with it, the system's CA certificates
/// plus those the file holds now, so a server that made a new certificate
/// is reached without restarting the game. The file is read at every call;
/// what it holds is logged when that changed since the last call: a file
/// that is missing or holds no certificate is reported and adds nothing.
/// Certificate errors are never ignored, so this is the only way to reach a
/// server with a certificate of one's own.
QSslConfiguration tls_configuration();

}  // namespace kestrun::v5::config
