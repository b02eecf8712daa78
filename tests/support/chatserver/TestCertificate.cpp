#include "chatserver/TestCertificate.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cctype>

#include <cstdio>

namespace vx::test {

namespace {

QByteArray read_file(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QSslKey private_key(const QByteArray& pem) {
    // EC is tried first, the kind generate() makes, then RSA for a pair made elsewhere; a null key
    // when neither reads.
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
    // "pkey -pubout" reads the private key on standard input and prints the public key. Closing
    // the write channel gives openssl its end of input, without which it would wait until the
    // 20-second timeout.
    openssl.start(QStringLiteral("openssl"), {QStringLiteral("pkey"), QStringLiteral("-pubout")});
    openssl.write(key.toPem());
    openssl.closeWriteChannel();
    if (!openssl.waitForFinished(20000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        return QSslKey();
    }
    return QSslKey(openssl.readAllStandardOutput(), key.algorithm(), QSsl::Pem, QSsl::PublicKey);
}

bool write_whole(const QString& path, const QByteArray& content, QFileDevice::Permissions permissions) {
    // A failing step returns before commit(), so QSaveFile never replaces the target.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() ||
        !file.setPermissions(permissions) || !file.commit()) {
        std::fprintf(stderr, "TestCertificate: cannot write %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    return true;
}

/// "DNS:<name>" or "IP:<address>" for openssl's subjectAltName.
QString alt_name(const QString& host) {
    // Scope is cleared, so "fe80::1%eth0" gives "IP:fe80::1"; a name is put in its ASCII form.
    QHostAddress address(host);
    // A certificate names an address without its interface.
    address.setScopeId(QString());
    return address.isNull() ? QStringLiteral("DNS:") + QString::fromLatin1(QUrl::toAce(host))
                            : QStringLiteral("IP:") + address.toString();
}

}  // namespace

bool TestCertificate::is_certificate_host(const QString& host) {
    if (!QHostAddress(host).isNull()) {
        return true;
    }
    QUrl url;
    // In strict mode setHost() refuses a bad host, which leaves url.host() empty.
    url.setHost(host, QUrl::StrictMode);
    // The ASCII form holds no ',' or ':' that openssl would read as the
    // start of another name.
    const QByteArray ace = QUrl::toAce(host);
    // The names are joined with ',' into one openssl option, so only letters, digits, '-', '.' and
    // '_' may appear.
    return url.isValid() && !url.host().isEmpty() && std::all_of(ace.begin(), ace.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
           });
}

bool TestCertificate::names(const QSslCertificate& certificate, const QString& host) {
    const auto entries = certificate.subjectAlternativeNames();
    const QHostAddress address(host);
    if (!address.isNull()) {
        // Addresses are compared as QHostAddress, so "::1" matches "0:0:0:0:0:0:0:1".
        const QList<QString> ips = entries.values(QSsl::IpAddressEntry);
        return std::any_of(ips.begin(), ips.end(), [&](const QString& ip) { return QHostAddress(ip) == address; });
    }
    const QString ace = QString::fromLatin1(QUrl::toAce(host));
    const QList<QString> dns = entries.values(QSsl::DnsEntry);
    return std::any_of(dns.begin(), dns.end(),
                       [&](const QString& name) { return name.compare(ace, Qt::CaseInsensitive) == 0; });
}

TestCertificate TestCertificate::generate(const QString& host) {
    QStringList altNames{QStringLiteral("DNS:localhost"), QStringLiteral("IP:127.0.0.1")};
    if (!host.isEmpty()) {
        if (!is_certificate_host(host)) {
            std::fprintf(stderr, "TestCertificate: '%s' is no host name or address\n", qPrintable(host));
            return TestCertificate();
        }
        if (!altNames.contains(alt_name(host))) {
            altNames.append(alt_name(host));
        }
    }
    // The folder and both files are removed when `dir` goes out of scope, so the files are read
    // before returning.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "TestCertificate: no temporary folder\n");
        return TestCertificate();
    }
    const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
    const QString certPath = dir.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    // Merged channels let the failure line print openssl's error output too.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    // A P-256 EC key without a passphrase, and a certificate valid for 2 days.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), keyPath, QStringLiteral("-out"), certPath, QStringLiteral("-days"),
                   QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=") + altNames.join(u',')});
    if (!openssl.waitForFinished(20000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        std::fprintf(stderr, "TestCertificate: openssl failed: %s\n", openssl.readAll().constData());
        return TestCertificate();
    }
    TestCertificate result;
    result.certificate = QSslCertificate(read_file(certPath), QSsl::Pem);
    result.key = QSslKey(read_file(keyPath), QSsl::Ec, QSsl::Pem);
    return result;
}

TestCertificate TestCertificate::load(const QString& certPath, const QString& keyPath, QString* problem,
                                      const QString& host) {
    // Cleared first, so `problem` stays empty only when neither file exists; the caller goes by
    // that.
    problem->clear();
    const bool haveCert = QFileInfo::exists(certPath);
    const bool haveKey = QFileInfo::exists(keyPath);
    if (!haveCert || !haveKey) {
        if (haveCert || haveKey) {
            *problem = QStringLiteral("'%1' is missing").arg(haveCert ? keyPath : certPath);
        }
        return TestCertificate();
    }
    // Only the first certificate in the file is used.
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(read_file(certPath), QSsl::Pem);
    if (certificates.isEmpty()) {
        *problem = QStringLiteral("'%1' holds no PEM certificate").arg(certPath);
        return TestCertificate();
    }
    const QSslCertificate& certificate = certificates.front();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Valid from the effective date on, and no longer at the expiry instant itself.
    if (now < certificate.effectiveDate() || now >= certificate.expiryDate()) {
        *problem = QStringLiteral("the certificate of '%1' is not valid now").arg(certPath);
        return TestCertificate();
    }
    // localhost is always checked; `host` only when given.
    for (const QString& named : {QStringLiteral("localhost"), host}) {
        if (!named.isEmpty() && !names(certificate, named)) {
            *problem = QStringLiteral("the certificate of '%1' is not for %2").arg(certPath, named);
            return TestCertificate();
        }
    }
    const QSslKey key = private_key(read_file(keyPath));
    if (key.isNull()) {
        *problem = QStringLiteral("'%1' holds no PEM private key").arg(keyPath);
        return TestCertificate();
    }
    // Comparing public halves finds a key from another pair, which a server could not use with
    // this certificate.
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
    // The key goes first and owner-only. If it fails, the && skips the certificate, which is
    // written readable by everyone so clients can take it to trust.
    return write_whole(keyPath, key.toPem(), QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
           write_whole(certPath, certificate.toPem(),
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                           QFileDevice::ReadOther);
}

const TestCertificate& TestCertificate::trusted() {
    // A function-local static is made once. A failed generate() is kept as well, so later calls
    // get the same invalid pair without trying again.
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
