#pragma once
// A game window set up as in WindowTest, beside the test chat server on
// 127.0.0.1, whose URL the window takes as its local server's.

#include "window_fixture.h"

#include "chatserver/ChatServer.h"
#include "chatserver/TestCertificate.h"

#include <QByteArray>
#include <QtGlobal>

#include <memory>

namespace kestrun::v5::test {

class ServerWindowTest : public WindowTest {
protected:
    static void SetUpTestSuite() {
        WindowTest::SetUpTestSuite();
        vx::test::TestCertificate::trusted();
    }

    void SetUp() override {
        const vx::test::TestCertificate& cert = vx::test::TestCertificate::trusted();
        ASSERT_TRUE(cert.is_valid());
        server = std::make_unique<vx::test::ChatServer>(cert.certificate, cert.key);
        ASSERT_TRUE(server->listen(0));
        // The window takes the local server's URL when it is built.
        qputenv("KESTRUN_LOCAL_PORT", QByteArray::number(server->port()));
        WindowTest::SetUp();
    }

    void TearDown() override {
        window.reset();
        qunsetenv("KESTRUN_LOCAL_PORT");
    }

    std::unique_ptr<vx::test::ChatServer> server;
};

}  // namespace kestrun::v5::test
