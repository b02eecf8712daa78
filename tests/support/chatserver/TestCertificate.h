#pragma once
// A self-signed TLS certificate for "localhost" (and 127.0.0.1), made with
// openssl when first asked for; the key lives in a temporary folder only.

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

    /// The process's trusted certificate: generated once and trusted.
    static const TestCertificate& trusted();

    /// Adds the certificate to the default TLS configuration, so sockets
    /// built afterwards accept it.
    static void trust(const QSslCertificate& certificate);
};

}  // namespace vx::test
