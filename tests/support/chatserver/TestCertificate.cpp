#include "chatserver/TestCertificate.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <cstdio>

namespace vx::test {

namespace {

QByteArray read_file(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TestCertificate TestCertificate::generate() {
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "TestCertificate: no temporary folder\n");
        return TestCertificate();
    }
    const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
    const QString certPath = dir.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), keyPath, QStringLiteral("-out"), certPath, QStringLiteral("-days"),
                   QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1")});
    if (!openssl.waitForFinished(20000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        std::fprintf(stderr, "TestCertificate: openssl failed: %s\n", openssl.readAll().constData());
        return TestCertificate();
    }
    TestCertificate result;
    result.certificate = QSslCertificate(read_file(certPath), QSsl::Pem);
    result.key = QSslKey(read_file(keyPath), QSsl::Ec, QSsl::Pem);
    return result;
}

const TestCertificate& TestCertificate::trusted() {
    static const TestCertificate cert = [] {
        TestCertificate made = generate();
        if (made.is_valid()) {
            trust(made.certificate);
        }
        return made;
    }();
    return cert;
}

void TestCertificate::trust(const QSslCertificate& certificate) {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.addCaCertificate(certificate);
    QSslConfiguration::setDefaultConfiguration(config);
}

}  // namespace vx::test
