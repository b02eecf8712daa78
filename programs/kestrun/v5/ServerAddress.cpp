#include "kestrun/v5/ServerAddress.h"

#include "vx/qt/guitools/ShownLine.h"
#include "vx/str/xprint.h"

#include <QHostAddress>
#include <QUrl>

#include <algorithm>

namespace kestrun::v5 {

namespace {

/// A host name has at most 253 characters; this leaves room for brackets
/// and a port, and bounds what QUrl is given to read.
constexpr int textMax = 300;
/// What error lines and the dialog show of a text that names no server.
constexpr int shownMax = 80;
/// The longest host name DNS resolves, without its trailing dot.
constexpr int hostMax = 253;

bool is_decimal(const QString& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

/// The port of ":PORT", or 0 when it is none. Leading zeros are taken, as
/// many as there are: a value kept in a profile may have some.
int read_port(const QString& text) {
    if (!is_decimal(text)) {
        return 0;
    }
    QStringView digits(text);
    while (digits.startsWith(u'0')) {
        digits = digits.sliced(1);
    }
    if (digits.size() > 5) {
        return 0;
    }
    const int port = digits.toInt();
    return port <= 65535 ? port : 0;
}

/// A name's labels in their ASCII form hold letters, digits, '-' and '_'
/// only: QUrl also takes a future kind of address ("v1.x"), which no socket
/// reaches.
bool is_host_name(const QString& host) {
    const QByteArray ace = QUrl::toAce(host);
    return !ace.isEmpty() && std::all_of(ace.begin(), ace.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    });
}

/// `name` as QUrl writes a host, or empty.
QString url_host(const QString& name) {
    QUrl url;
    url.setHost(name, QUrl::StrictMode);
    return url.isValid() ? url.host() : QString();
}

/// `name` as QUrl writes a host, or empty with `reason` set.
QString read_host(const QString& name, QString* reason) {
    *reason = QStringLiteral("not a host name or an address");
    // QUrl and QHostAddress read a zone ("%25eth0"), which the rule leaves out.
    if (name.contains(u'%')) {
        return QString();
    }
    QHostAddress address;
    if (address.setAddress(name)) {
        // QHostAddress also reads "10.1" or "0x7f.1"; a player who writes
        // one of those has more likely mistyped a name or a port.
        if (address.protocol() == QAbstractSocket::IPv4Protocol && address.toString() != name) {
            *reason = QStringLiteral("an IPv4 address is four decimal numbers");
            return QString();
        }
        return url_host(name);
    }
    // The name a certificate carries has no trailing dot, and Qt checks the
    // certificate against the name connected to. The dot goes before QUrl
    // reads the name: whether QUrl writes an international name in its
    // ASCII form depends on the last label.
    const QString host = url_host(name.endsWith(u'.') ? name.chopped(1) : name);
    const QString last = host.mid(host.lastIndexOf(u'.') + 1);
    if (!is_host_name(host) || host.size() > hostMax || last.isEmpty() || is_decimal(last)) {
        return QString();
    }
    return host;
}

/// Whether a bare IPv6 address could also be read as an address and a port
/// ("fd00::20:8888"): its last group is decimal and what comes before its
/// last colon is an address as well.
bool could_be_address_and_port(const QString& text) {
    const qsizetype colon = text.lastIndexOf(u':');
    return text.count(u':') > 1 && !text.contains(u'%') && is_decimal(text.mid(colon + 1)) &&
           QHostAddress(text.left(colon)).protocol() == QAbstractSocket::IPv6Protocol;
}

QString shown_of(const QString& host, int port) {
    const QString name = host.contains(u':') ? u'[' + host + u']' : host;
    return port < 0 ? name : name + u':' + QString::number(port);
}

}  // namespace

QString ServerAddress::shown_with_port() const {
    return is_valid() ? shown_of(host, port < 0 ? standardPort : port) : shown;
}

QString ServerAddress::url() const {
    if (!is_valid()) {
        return QString();
    }
    QUrl url;
    url.setScheme(QStringLiteral("wss"));
    url.setHost(host);
    url.setPort(port);
    url.setPath(QStringLiteral("/ws/chat"));
    url.setQuery(QStringLiteral("sessid=play"));
    return url.toString();
}

ServerAddress ServerAddress::parse(const QString& given, const QString& origin) {
    const auto refused = [&](const QString& reason) {
        ServerAddress result;
        result.shown = vx::qt::shown_line(given, shownMax);
        result.error = vx::str::qprintF("$ '$': $", origin, result.shown, reason);
        return result;
    };
    // A value from a file edited elsewhere may end in a space or a line break.
    const QString text = given.trimmed();
    if (text.isEmpty()) {
        return refused(QStringLiteral("no server named"));
    }
    if (text.size() > textMax) {
        return refused(vx::str::qprintF("more than $ characters", textMax));
    }
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); })) {
        return refused(QStringLiteral("white space inside"));
    }
    QString name = text;
    QString portText;
    bool hasPort = false;
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0) {
            return refused(QStringLiteral("an IPv6 address without its ']'"));
        }
        name = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(u':')) {
            return refused(QStringLiteral("only ':PORT' may follow ']'"));
        }
        hasPort = !rest.isEmpty();
        portText = rest.mid(1);
        if (QHostAddress(name).protocol() != QAbstractSocket::IPv6Protocol) {
            return refused(QStringLiteral("no IPv6 address in the brackets"));
        }
    } else if (text.count(u':') == 1) {
        // More colons make a bare IPv6 address, which has no port.
        const qsizetype colon = text.indexOf(u':');
        name = text.left(colon);
        portText = text.mid(colon + 1);
        hasPort = true;
    } else if (could_be_address_and_port(text)) {
        return refused(QStringLiteral("write [ADDRESS]:PORT, or [ADDRESS] for the address as it stands"));
    }
    QString reason;
    const QString host = read_host(name, &reason);
    if (host.isEmpty()) {
        return refused(reason);
    }
    int port = -1;
    if (hasPort) {
        port = read_port(portText);
        if (port == 0) {
            return refused(portText.isEmpty()
                               ? QStringLiteral("no port after ':'")
                               : vx::str::qprintF("port '$' is not 1-65535", vx::qt::shown_line(portText, 8)));
        }
    }
    return of(host, port);
}

ServerAddress ServerAddress::of(const QString& host, int port) {
    ServerAddress result;
    result.host = host;
    result.port = port;
    result.shown = shown_of(host, port);
    return result;
}

}  // namespace kestrun::v5
