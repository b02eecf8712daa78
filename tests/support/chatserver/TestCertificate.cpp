#include "chatserver/TestCertificate.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <cstdio>

namespace vx::test {

namespace {

QByteArray read_file(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QSslKey private_key(const QByteArray& pem) {
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa}) {
        const QSslKey key(pem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull()) {
            return key;
        }
    }
    return QSslKey();
}

// Qt cannot derive a private key's public half, so openssl does.
QSslKey public_half(const QSslKey& key) {
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), {QStringLiteral("pkey"), QStringLiteral("-pubout")});
    openssl.write(key.toPem());
    openssl.closeWriteChannel();
    if (!openssl.waitForFinished(20000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        return QSslKey();
    }
    return QSslKey(openssl.readAllStandardOutput(), key.algorithm(), QSsl::Pem, QSsl::PublicKey);
}

bool write_whole(const QString& path, const QByteArray& content, QFileDevice::Permissions permissions) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() ||
        !file.setPermissions(permissions) || !file.commit()) {
        std::fprintf(stderr, "TestCertificate: cannot write %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    return true;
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

TestCertificate TestCertificate::load(const QString& certPath, const QString& keyPath, QString* problem) {
    problem->clear();
    const bool haveCert = QFileInfo::exists(certPath);
    const bool haveKey = QFileInfo::exists(keyPath);
    if (!haveCert || !haveKey) {
        if (haveCert || haveKey) {
            *problem = QStringLiteral("'%1' is missing").arg(haveCert ? keyPath : certPath);
        }
        return TestCertificate();
    }
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(read_file(certPath), QSsl::Pem);
    if (certificates.isEmpty()) {
        *problem = QStringLiteral("'%1' holds no PEM certificate").arg(certPath);
        return TestCertificate();
    }
    const QSslCertificate& certificate = certificates.front();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (now < certificate.effectiveDate() || now >= certificate.expiryDate()) {
        *problem = QStringLiteral("the certificate of '%1' is not valid now").arg(certPath);
        return TestCertificate();
    }
    if (!certificate.subjectAlternativeNames().values(QSsl::DnsEntry).contains(QStringLiteral("localhost"))) {
        *problem = QStringLiteral("the certificate of '%1' is not for localhost").arg(certPath);
        return TestCertificate();
    }
    const QSslKey key = private_key(read_file(keyPath));
    if (key.isNull()) {
        *problem = QStringLiteral("'%1' holds no PEM private key").arg(keyPath);
        return TestCertificate();
    }
    if (public_half(key) != certificate.publicKey()) {
        *problem = QStringLiteral("'%1' is not the key of the certificate in '%2'").arg(keyPath, certPath);
        return TestCertificate();
    }
    TestCertificate result;
    result.certificate = certificate;
    result.key = key;
    return result;
}

bool TestCertificate::save(const QString& certPath, const QString& keyPath) const {
    return write_whole(keyPath, key.toPem(), QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
           write_whole(certPath, certificate.toPem(),
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                           QFileDevice::ReadOther);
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
