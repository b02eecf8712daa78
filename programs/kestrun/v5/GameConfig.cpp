#include "kestrun/v5/GameConfig.h"

#include "vx/log/pp.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace kestrun::v5::config {

namespace {

constexpr quint16 kDefaultLocalPort = 8888;

// Naming any CA certificate turns off Qt's own lookup of the system's when a
// handshake needs them, so a configuration that adds some names the system's
// too. They are read once, on first use: reading them takes a noticeable
// fraction of a second, and they do not change while a game runs.
const QList<QSslCertificate>& system_ca_certificates() {
    static const QList<QSslCertificate> certificates = QSslConfiguration::systemCaCertificates();
    return certificates;
}

// What KESTRUN_CA_FILE held at the last attempt: a file read again unchanged
// is not logged again, so retrying a connection does not repeat the line.
struct CaFileRead {
    QString path;
    QByteArray content;
    bool done = false;
};

CaFileRead& last_ca_file_read() {
    static CaFileRead last;
    return last;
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
    return ServerAddress::of(QStringLiteral("localhost"), local_port()).url();
}

QString url_remote() {
    return ServerAddress::of(remote_host(), -1).url();
}

ServerAddress remote_server() {
    const QString text = qEnvironmentVariable("KESTRUN_REMOTE_HOST");
    if (text.isEmpty()) {
        return ServerAddress::of(remote_host(), -1);
    }
    return ServerAddress::parse(text, QStringLiteral("KESTRUN_REMOTE_HOST"));
}

QSslConfiguration tls_configuration() {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    const QString path = qEnvironmentVariable("KESTRUN_CA_FILE");
    if (path.isEmpty()) {
        return tls;
    }
    QFile file(path);
    const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const QList<QSslCertificate> added = QSslCertificate::fromData(content, QSsl::Pem);
    CaFileRead& last = last_ca_file_read();
    const bool changed = !last.done || last.path != path || last.content != content;
    last = CaFileRead{path, content, true};
    if (added.isEmpty()) {
        if (changed) {
            vx::pp_error("KESTRUN_CA_FILE '$' holds no PEM certificate", path);
        }
        return tls;
    }
    if (changed) {
        vx::pp_info("trusting the CA certificates of '$'", path);
    }
    // A process that named its CA certificates itself keeps them instead.
    QList<QSslCertificate> trusted = tls.caCertificates();
    if (trusted.isEmpty()) {
        trusted = system_ca_certificates();
    }
    tls.setCaCertificates(trusted + added);
    return tls;
}

}  // namespace kestrun::v5::config
