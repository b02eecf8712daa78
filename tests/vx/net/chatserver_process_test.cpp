// The stand-alone chat server, as tests that run game processes use it.

#include "vx/net/GLogin.h"
#include "vx/net/GMessage.h"
#include "vx/net/GPlay.h"
#include "vx/net/GWebSocket.h"

#include "chatserver/TestCertificate.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <memory>

using namespace vx::net;
using vx::test::wait_until;

namespace {

struct Member {
    GWebSocket socket;
    std::vector<std::unique_ptr<GAbstractMessage>> received;
    int disconnections = 0;

    Member() {
        socket.listener_json += [this](const QJsonObject& obj) {
            if (auto message = GAbstractMessage::create_from_json(obj)) {
                received.push_back(std::move(message));
            }
        };
        socket.listener_disconnected += [this] { ++disconnections; };
    }

    bool has(const char* type, const char* subType) const {
        for (const auto& message : received) {
            if (message->type == type && message->subType == subType) {
                return true;
            }
        }
        return false;
    }

    bool join(const QUrl& url, const QString& user) {
        socket.open(url);
        if (!wait_until([this] { return socket.is_connected(); }, 4000)) {
            return false;
        }
        GLogin login;
        login.from = user;
        login.to = "+";
        login.send(socket);
        return wait_until([this] { return has("CHAT", "welcome"); }, 4000);
    }
};

}  // namespace

TEST(ChatServerProcess, TwoMembersPlayThroughTheStandAloneServer) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString certPath = dir.filePath("server.pem");
    QProcess server;
    server.start(VX_CHATSERVER_EXE, {"--port", "0", "--cert-out", certPath});
    ASSERT_TRUE(server.waitForStarted(5000));
    QByteArray banner;
    ASSERT_TRUE(wait_until(
        [&] {
            banner += server.readAllStandardOutput();
            return banner.contains('\n');
        },
        20000))
        << server.readAllStandardError().constData();
    ASSERT_TRUE(banner.startsWith("listening "));
    const int port = banner.mid(10).trimmed().toInt();
    ASSERT_GT(port, 0);

    const QList<QSslCertificate> certs = QSslCertificate::fromPath(certPath);
    ASSERT_EQ(certs.size(), 1);
    vx::test::TestCertificate::trust(certs.front());

    const QUrl url(QStringLiteral("wss://localhost:%1/ws/chat?sessid=play").arg(port));
    Member a, b;
    ASSERT_TRUE(a.join(url, "group1:A"));
    ASSERT_TRUE(b.join(url, "group1:B"));
    ASSERT_TRUE(wait_until([&] { return a.has("CHAT", "join"); }, 4000));

    GPlay play = GPlay::from_args("group1:B", "#", "brelk");
    play.set_stop();
    play.send(b.socket);
    ASSERT_TRUE(wait_until([&] { return a.has("PLAY", ""); }, 4000));

    server.terminate();
    ASSERT_TRUE(server.waitForFinished(5000));
    ASSERT_TRUE(wait_until([&] { return a.disconnections == 1 && b.disconnections == 1; }, 4000));
}
