// Stand-alone chat-and-play server for tests that run game processes, and
// for players on a LAN.
//   chatserver [--port 8888] [--listen 127.0.0.1] [--cert-host name] [--cert-out file]
// --listen takes an address of this machine: 0.0.0.0 for every IPv4
// interface, :: for every interface. --cert-host names the host the players
// reach the server by (a name, or an address) in the certificate, beside
// localhost and 127.0.0.1.
// With --cert-out the server keeps its key and certificate across restarts:
// the certificate in that file (for the clients to trust), the key beside it
// in the same name with ".key" added. A usable pair found there is served as
// it is; otherwise a new pair is made. Files are written only once the port
// is taken, so a server that cannot listen leaves a running one's files
// alone; a kept certificate that does not name the --cert-host is replaced.
// Prints "listening <port>" and serves until it is terminated; each
// refused login (at most 129 characters of the name in it, escaped), each
// greeting or message it does not pass on or does not send, each member
// disconnected for a message over the bound, dropped for what waits to be
// sent to it or for the server's memory budget, or closed for its rate,
// each connection dropped for an unfinished handshake or closed for want of
// a login, and the first connection of a run closed at once for its
// address or for all, is one line on standard error, at most 100 a second
// and one line at the end of a second for the rest (see ServerLog.h).

#include "chatserver/ChatServer.h"
#include "chatserver/TestCertificate.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on."),
                                        QStringLiteral("port"), QStringLiteral("8888"));
    const QCommandLineOption listenOption(
        QStringLiteral("listen"),
        QStringLiteral("Address to listen on: 0.0.0.0 every IPv4 interface, :: every interface."),
        QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption certHostOption(
        QStringLiteral("cert-host"),
        QStringLiteral("Host name or address the certificate names beside localhost and 127.0.0.1."),
        QStringLiteral("name"));
    const QCommandLineOption certOption(
        QStringLiteral("cert-out"),
        QStringLiteral("Keeps the server's PEM certificate in this file and its key in the file's name plus .key."),
        QStringLiteral("file"));
    parser.addOption(portOption);
    parser.addOption(listenOption);
    parser.addOption(certHostOption);
    parser.addOption(certOption);
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        std::fprintf(stderr, "chatserver: bad port '%s'\n", qPrintable(parser.value(portOption)));
        return 2;
    }
    QHostAddress address(parser.value(listenOption));
    if (address.isNull()) {
        std::fprintf(stderr, "chatserver: bad listen address '%s'\n", qPrintable(parser.value(listenOption)));
        return 2;
    }
    // Qt binds "::" to IPv6 alone; its dual-stack address takes IPv4 too.
    if (address == QHostAddress(QHostAddress::AnyIPv6)) {
        address = QHostAddress(QHostAddress::Any);
    }
    // A name written with its trailing dot is the name the games connect to
    // without it, and so the one the certificate must carry.
    QString certHost = parser.value(certHostOption);
    if (certHost.endsWith(u'.') && QHostAddress(certHost).isNull()) {
        certHost.chop(1);
    }
    if (parser.isSet(certHostOption) && !vx::test::TestCertificate::is_certificate_host(certHost)) {
        std::fprintf(stderr, "chatserver: bad certificate host '%s'\n", qPrintable(certHost));
        return 2;
    }
    const bool keep = parser.isSet(certOption);
    const QString certPath = parser.value(certOption);
    const QString keyPath = certPath + QStringLiteral(".key");

    vx::test::TestCertificate cert;
    if (keep) {
        QString problem;
        cert = vx::test::TestCertificate::load(certPath, keyPath, &problem, certHost);
        if (!problem.isEmpty()) {
            std::fprintf(stderr, "chatserver: %s; making a new key and certificate\n", qPrintable(problem));
        }
    }
    const bool made = !cert.is_valid();
    if (made) {
        cert = vx::test::TestCertificate::generate(certHost);
        if (!cert.is_valid()) {
            return 1;
        }
    }
    vx::test::ChatServer server(cert.certificate, cert.key);
    if (!server.listen(static_cast<quint16>(port), address)) {
        std::fprintf(stderr, "chatserver: cannot listen on port %u of %s\n", port,
                     qPrintable(parser.value(listenOption)));
        return 1;
    }
    if (keep && made && !cert.save(certPath, keyPath)) {
        return 1;
    }
    std::printf("listening %u\n", static_cast<unsigned int>(server.port()));
    std::fflush(stdout);
    return app.exec();
}
