// The server a player names with --host or KESTRUN_REMOTE_HOST, fed as UTF-8
// and as raw UTF-16 units (lone surrogate halves among them). A text names a
// server or says why not, never both; a server named has a host without a
// trailing dot and a port in range, and its URL reads back as that host and
// port with the game's path and query; what is shown of it names the same
// server again, and so does the text with white space around it; what is
// shown of a text that names none is one line of bounded length.

#include "fuzz_support.h"

#include "kestrun/v5/ServerAddress.h"

#include <QUrl>

#include <cstdlib>

using kestrun::v5::ServerAddress;

namespace {

void check(const QString& text) {
    const ServerAddress server = ServerAddress::parse(text, QStringLiteral("--host"));
    if (!server.is_valid()) {
        if (!server.host.isEmpty() || !server.url().isEmpty() || server.shown.size() > 80 ||
            server.shown.contains(u'\n') || server.error.contains(u'\n') || server.error.size() > 200) {
            std::abort();
        }
        return;
    }
    if (server.host.isEmpty() || server.host.endsWith(u'.') || server.port == 0 || server.port < -1 ||
        server.port > 65535) {
        std::abort();
    }
    const QUrl url(server.url(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("wss") || url.host() != server.host ||
        url.port() != server.port || url.path() != QLatin1String("/ws/chat") ||
        url.query() != QLatin1String("sessid=play") || !url.userInfo().isEmpty() || url.hasFragment()) {
        std::abort();
    }
    for (const QString& text : {server.shown, QStringLiteral(" \t") + text + QStringLiteral("\r\n")}) {
        const ServerAddress again = ServerAddress::parse(text, QStringLiteral("--host"));
        if (!again.is_valid() || again.host != server.host || again.port != server.port ||
            again.shown != server.shown) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vx::fuzz::quiet_start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check(QString::fromUtf8(vx::fuzz::bytes_of(data, size)));
    check(vx::fuzz::utf16_units_of(data, size));
    return 0;
}
