#pragma once
// A game window set up as in WindowTest, beside the stand-alone chat server
// run as a process (CHATSERVER_EXE), which keeps its certificate in a
// temporary folder; the games trust that certificate file.

#include "window_fixture.h"

#include "support/ChatServerProcess.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include <memory>

namespace kestrun::v5::test {

class ProcessServerWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        qputenv("KESTRUN_CA_FILE", cert().toUtf8());
    }

    void TearDown() override {
        window.reset();
        server.reset();
        qunsetenv("KESTRUN_LOCAL_PORT");
        qunsetenv("KESTRUN_CA_FILE");
    }

    /// Starts the server with `args`, its certificate and key kept in cert();
    /// returns the port it listens on, 0 when it did not start.
    quint16 start_server(QStringList args) {
        server = std::make_unique<vx::test::ChatServerProcess>(CHATSERVER_EXE, args << "--cert-out" << cert());
        EXPECT_GT(server->port(), 0) << server->errors().constData();
        return server->port();
    }

    /// Starts the server on 127.0.0.1 and `port` (0: any free one) as the
    /// local server of the windows built from now on; returns whether it
    /// listens.
    bool start_local_server(quint16 port) {
        const quint16 listening = start_server({"--port", QString::number(port)});
        qputenv("KESTRUN_LOCAL_PORT", QByteArray::number(listening));
        return listening > 0;
    }

    QString cert() const { return dir.filePath("server.pem"); }

    QTemporaryDir dir;
    std::unique_ptr<vx::test::ChatServerProcess> server;
};

}  // namespace kestrun::v5::test
