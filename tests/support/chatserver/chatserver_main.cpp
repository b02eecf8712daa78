// Stand-alone chat-and-play server for tests that run game processes.
//   chatserver [--port 8888] [--cert-out file]
// With --cert-out the server keeps its key and certificate across restarts:
// the certificate in that file (for the clients to trust), the key beside it
// in the same name with ".key" added. A usable pair found there is served as
// it is; otherwise a new pair is made. Files are written only once the port
// is taken, so a server that cannot listen leaves a running one's files
// alone. Prints "listening <port>" and serves until it is terminated; each
// refused login (at most 129 characters of the name in it, escaped), each
// greeting or message it does not pass on or does not send, each member
// disconnected for a message over the bound, dropped for what waits to be
// sent to it or for the server's memory budget, or closed for its rate,
// each connection dropped for an unfinished handshake or closed for want of
// a login, and the first connection of a run closed at once for its
// address or for all, is one line on standard error, at most 100 a second
// and one line at the end of a second for the rest (see ChatServer.h).

#include "chatserver/ChatServer.h"
#include "chatserver/TestCertificate.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1."),
                                        QStringLiteral("port"), QStringLiteral("8888"));
    const QCommandLineOption certOption(
        QStringLiteral("cert-out"),
        QStringLiteral("Keeps the server's PEM certificate in this file and its key in the file's name plus .key."),
        QStringLiteral("file"));
    parser.addOption(portOption);
    parser.addOption(certOption);
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        std::fprintf(stderr, "chatserver: bad port '%s'\n", qPrintable(parser.value(portOption)));
        return 2;
    }
    const bool keep = parser.isSet(certOption);
    const QString certPath = parser.value(certOption);
    const QString keyPath = certPath + QStringLiteral(".key");

    vx::test::TestCertificate cert;
    if (keep) {
        QString problem;
        cert = vx::test::TestCertificate::load(certPath, keyPath, &problem);
        if (!problem.isEmpty()) {
            std::fprintf(stderr, "chatserver: %s; making a new key and certificate\n", qPrintable(problem));
        }
    }
    const bool made = !cert.is_valid();
    if (made) {
        cert = vx::test::TestCertificate::generate();
        if (!cert.is_valid()) {
            return 1;
        }
    }
    vx::test::ChatServer server(cert.certificate, cert.key);
    if (!server.listen(static_cast<quint16>(port))) {
        std::fprintf(stderr, "chatserver: cannot listen on port %u\n", port);
        return 1;
    }
    if (keep && made && !cert.save(certPath, keyPath)) {
        return 1;
    }
    std::printf("listening %u\n", static_cast<unsigned int>(server.port()));
    std::fflush(stdout);
    return app.exec();
}
