// Stand-alone chat-and-play server for tests that run game processes.
//   chatserver [--port 8888] [--cert-out file]
// Writes the PEM certificate to --cert-out (for the clients to trust), then
// prints "listening <port>" and serves until it is terminated.

#include "chatserver/ChatServer.h"
#include "chatserver/TestCertificate.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1."),
                                        QStringLiteral("port"), QStringLiteral("8888"));
    const QCommandLineOption certOption(QStringLiteral("cert-out"),
                                        QStringLiteral("Writes the server's PEM certificate to this file."),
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
    const vx::test::TestCertificate cert = vx::test::TestCertificate::generate();
    if (!cert.is_valid()) {
        return 1;
    }
    if (parser.isSet(certOption)) {
        QFile out(parser.value(certOption));
        if (!out.open(QIODevice::WriteOnly) || out.write(cert.certificate.toPem()) < 0) {
            std::fprintf(stderr, "chatserver: cannot write %s\n", qPrintable(out.fileName()));
            return 1;
        }
    }
    vx::test::ChatServer server(cert.certificate, cert.key);
    if (!server.listen(static_cast<quint16>(port))) {
        std::fprintf(stderr, "chatserver: cannot listen on port %u\n", port);
        return 1;
    }
    std::printf("listening %u\n", static_cast<unsigned int>(server.port()));
    std::fflush(stdout);
    return app.exec();
}
