#pragma once
// A self-signed TLS certificate for "localhost" (and 127.0.0.1), made with
// openssl when first asked for. The tests keep it in memory; the stand-alone
// server keeps it in files so that it stays the same across restarts.

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

namespace vx::test {

struct TestCertificate {
    QSslCertificate certificate;
    QSslKey key;

    bool is_valid() const { return !certificate.isNull() && !key.isNull(); }

    /// A fresh certificate and key; invalid (and the reason on stderr) when
    /// openssl fails.
    static TestCertificate generate();

    /// The pair kept in two PEM files. Invalid when either file is missing,
    /// damaged, or holds what a server for "localhost" cannot use now (an
    /// expired certificate, one for another host, a key that is not the
    /// certificate's); `problem` then says why, and stays empty when neither
    /// file exists.
    static TestCertificate load(const QString& certPath, const QString& keyPath, QString* problem);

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
