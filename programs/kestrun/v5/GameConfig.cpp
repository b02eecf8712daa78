#include "kestrun/v5/GameConfig.h"

#include "vx/log/pp.h"
#include "vx/str/xprint.h"

#include <QSslConfiguration>
#include <QUrl>

namespace kestrun::v5::config {

namespace {

constexpr quint16 kDefaultLocalPort = 8888;

QString server_url(const QString& host, int port) {
    QUrl url;
    url.setScheme(QStringLiteral("wss"));
    url.setHost(host);
    url.setPort(port);
    url.setPath(QStringLiteral("/ws/chat"));
    url.setQuery(QStringLiteral("sessid=play"));
    return url.toString();
}

}  // namespace

QString organisation() {
    return QStringLiteral("kestrun.example");
}

QString remote_host() {
    return QStringLiteral("play.kestrun.example");
}

QString host_alias() {
    return QStringLiteral("local");
}

QString resolve_host(const QString& host) {
    return host == host_alias() ? QStringLiteral("localhost") : host;
}

quint16 local_port() {
    const QString text = qEnvironmentVariable("KESTRUN_LOCAL_PORT");
    if (text.isEmpty()) {
        return kDefaultLocalPort;
    }
    bool ok = false;
    const uint port = text.toUInt(&ok);
    if (!ok || port == 0 || port > 65535) {
        vx::pp_warn("KESTRUN_LOCAL_PORT '$' is no port, using $", text, kDefaultLocalPort);
        return kDefaultLocalPort;
    }
    return static_cast<quint16>(port);
}

QString url_local() {
    return server_url(QStringLiteral("localhost"), local_port());
}

QString url_remote() {
    return server_url(remote_host(), -1);
}

bool add_ca_certificates() {
    const QString path = qEnvironmentVariable("KESTRUN_CA_FILE");
    if (path.isEmpty()) {
        return true;
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (!tls.addCaCertificates(path, QSsl::Pem)) {
        vx::pp_error("KESTRUN_CA_FILE '$' holds no PEM certificate", path);
        return false;
    }
    QSslConfiguration::setDefaultConfiguration(tls);
    vx::pp_info("trusting the CA certificates of '$'", path);
    return true;
}

}  // namespace kestrun::v5::config
