#pragma once
// A self-signed TLS certificate for "localhost" and 127.0.0.1, and for one
// more host when asked (the name or address other machines reach a server
// by), made with openssl when first asked for. The tests keep it in memory;
// the stand-alone server keeps it in files so that it stays the same across
// restarts.

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

namespace vx::test {

struct TestCertificate {
    QSslCertificate certificate;
    QSslKey key;

    bool is_valid() const { return !certificate.isNull() && !key.isNull(); }

    /// Whether `host` can be named by a certificate: an IP address, or a
    /// host name as QUrl takes it in strict mode.
    static bool is_certificate_host(const QString& host);

    /// Whether `certificate` names `host`: an IP address among its IP
    /// addresses, a host name (in its ASCII form) among its DNS names.
    static bool names(const QSslCertificate& certificate, const QString& host);

    /// A fresh certificate and key for "localhost", 127.0.0.1 and `host`
    /// (none when empty); invalid (and the reason on stderr) when `host`
    /// cannot be named or openssl fails.
    static TestCertificate generate(const QString& host = QString());

    /// The pair kept in two PEM files. Invalid when either file is missing,
    /// damaged, or holds what a server for "localhost" and `host` cannot use
    /// now (an expired certificate, one for another host, a key that is not
    /// the certificate's); `problem` then says why, and stays empty when
    /// neither file exists.
    static TestCertificate load(const QString& certPath, const QString& keyPath, QString* problem,
                                const QString& host = QString());

    /// Writes the certificate and the key (readable by the owner only), each
    /// file replaced whole or not at all; false and the reason on stderr when
    /// a file cannot be written.
    bool save(const QString& certPath, const QString& keyPath) const;

    /// The process's trusted certificate: generated once and trusted.
    static const TestCertificate& trusted();

    /// Adds the certificate to the default TLS configuration, so sockets
    /// built afterwards accept it.
    static void trust(const QSslCertificate& certificate);
};

}  // namespace vx::test
