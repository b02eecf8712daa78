// Links that die without a close, over real loopback connections: the
// server pings every member, drops one that stays silent, and lets the
// owner's return take a silent holder's place, never a live one's. A member
// whose link dies reaches the server through a link cut half-open.

#include "chat_server_fixture.h"

#include "chatserver/ChatServer.h"
#include "support/DelayLink.h"
#include "support/test_env.h"

#include <QElapsedTimer>

#include <algorithm>

using vx::test::ChatServer;
using vx::test::chat_line;
using vx::test::DelayLink;
using vx::test::settle;
using vx::test::wait_until;
using Client = vx::test::ChatClient;

namespace {

constexpr int kWaitMs = vx::test::chatWaitMs;

// Each test gets a DelayLink in front of the server; clients opened on linked_url() go through it,
// so link->cut() can silence them without a close, while clients on server->url() stay direct.
class ServerLinksTest : public vx::test::ChatServerTest {
protected:
    void SetUp() override {
        // Must run first: the server whose port the link forwards to is made there, and a fatal
        // failure here keeps the test body from running.
        ChatServerTest::SetUp();
        link = std::make_unique<DelayLink>(server->port(), 0);
        ASSERT_TRUE(link->listen());
    }

    /// The server's URL through the link.
    QUrl linked_url() const {
        // Scheme, host and path stay the server's; only the port becomes the link's.
        QUrl url = server->url();
        url.setPort(link->port());
        return url;
    }

    /// The index in `client`'s messages of the first CHAT of `subType` from
    /// `from` after index `after`; -1 when none came.
    static long index_of(const Client& client, const QString& subType, const QString& from, long after = -1) {
        // The search starts at after + 1, so the default -1 scans from index 0; with after = 4 it
        // starts at 5. The result still counts from the first message, not from after.
        const auto found =
            std::find_if(client.objects.begin() + (after + 1), client.objects.end(), [&](const QJsonObject& obj) {
                return obj.value("subType").toString() == subType && obj.value("from").toString() == from;
            });
        return found == client.objects.end() ? -1 : static_cast<long>(found - client.objects.begin());
    }

    // Counts the server's own "PING" messages as they arrive as JSON objects, not the WebSocket
    // ping frames that the sockets answer by themselves.
    static long pings_of(const Client& client) {
        return std::count_if(client.objects.begin(), client.objects.end(),
                             [](const QJsonObject& obj) { return obj.value("type").toString() == "PING"; });
    }

    std::unique_ptr<DelayLink> link;
};

}  // namespace

TEST_F(ServerLinksTest, AMemberIsPingedAndKeptWhileItsSocketAnswersAndDroppedOnceSilent) {
    constexpr int pingMs = 200;
    constexpr int silentMs = 1000;
    lower([](ChatServer::Limits& limits) {
        limits.pingIntervalMs = pingMs;
        limits.silentMaxMs = silentMs;
        // No line but the ones written whatever the bound.
        limits.logLinesPerSecond = 0;
    });
    Client a, b;
    ASSERT_TRUE(a.open(server->url()) && a.login("g1:a"));
    ASSERT_TRUE(b.open(linked_url()) && b.login("g1:b"));
    // Neither answers "PING"; their sockets answer the WebSocket pings.
    settle(3 * silentMs);
    EXPECT_EQ(server->members("g1"), (QStringList{"g1:a", "g1:b"}));
    // 3000 ms at one ping every 200 ms gives 15; half of that, 7 by integer division, leaves room
    // for a slow machine.
    EXPECT_GE(pings_of(b), 3 * silentMs / pingMs / 2);
    EXPECT_EQ(index_of(a, "bye", "g1:b"), -1);

    QElapsedTimer sinceCut;
    sinceCut.start();
    // From here nothing of b's reaches the server, yet neither end sees a close.
    link->cut();
    // The drop can only come once silentMs have passed with nothing from b, hence silentMs plus
    // the usual wait.
    ASSERT_TRUE(wait_until([&] { return index_of(a, "bye", "g1:b") >= 0; }, silentMs + kWaitMs));
    // Its last sign of life was its socket's answer to a ping before the cut.
    EXPECT_GE(sinceCut.elapsed(), silentMs - pingMs - 50);
    EXPECT_EQ(server->members("g1"), QStringList{"g1:a"});
    EXPECT_EQ(server->log(), QStringList{"'g1:b' dropped: nothing came from it for 1000 ms"});
    EXPECT_TRUE(a.socket.is_connected());
}

TEST_F(ServerLinksTest, TheOwnersReturnTakesASilentHoldersPlace) {
    constexpr int reclaimMs = 400;
    lower([](ChatServer::Limits& limits) { limits.reclaimWaitMs = reclaimMs; });
    Client a, b, back;
    ASSERT_TRUE(a.open(server->url()) && a.login("g1:a"));
    ASSERT_TRUE(b.open(linked_url()) && b.login("g1:b", "bob's"));
    // b's link dies before its owner returns, so the holder of "g1:b" is silent rather than gone.
    link->cut();

    ASSERT_TRUE(back.open(server->url()));
    QElapsedTimer sinceLogin;
    sinceLogin.start();
    back.send_login("g1:b", "bob's");
    // The welcome waits until the holder has stayed silent for reclaimMs, so the wait allows that
    // and more.
    ASSERT_TRUE(wait_until([&] { return !back.chats("welcome").empty(); }, reclaimMs + kWaitMs));
    // At least 400 - 50 = 350 ms: the login is held for the holder to answer, not taken at once.
    EXPECT_GE(sinceLogin.elapsed(), reclaimMs - 50);
    EXPECT_EQ(back.chats("welcome").front().extraData, "g1:a, g1:b");
    EXPECT_TRUE(back.server_errors().empty());
    // The group hears of the holder's end first, then of the owner's return.
    const long joined = index_of(a, "join", "g1:b");
    ASSERT_TRUE(wait_until([&] { return index_of(a, "join", "g1:b", joined) >= 0; }, kWaitMs));
    const long bye = index_of(a, "bye", "g1:b");
    EXPECT_GT(bye, joined);
    // The new join follows the bye directly, with nothing between them in a's messages.
    EXPECT_EQ(index_of(a, "join", "g1:b", joined), bye + 1);
    EXPECT_EQ(server->members("g1"), (QStringList{"g1:a", "g1:b"}));
    EXPECT_EQ(server->log().filter("dropped"),
              QStringList{"'g1:b' dropped: nothing came from it within 400 ms of a login with its password"});

    // The name is the new connection's.
    chat_line("g1:a", "#", "hello again").send(a.socket);
    ASSERT_TRUE(wait_until([&] { return !back.chats("text").empty(); }, kWaitMs));
}

TEST_F(ServerLinksTest, ALiveHolderKeepsItsNameAndAWrongPasswordIsRefusedAtOnce) {
    constexpr int reclaimMs = 3000;
    lower([](ChatServer::Limits& limits) { limits.reclaimWaitMs = reclaimMs; });
    Client a, b, other;
    ASSERT_TRUE(a.open(server->url()) && a.login("g1:a"));
    ASSERT_TRUE(b.open(linked_url()) && b.login("g1:b", "bob's"));
    ASSERT_TRUE(other.open(server->url()));

    QElapsedTimer sinceLogin;
    sinceLogin.start();
    // A wrong password cannot take the name whatever the holder does, so the server need not ask
    // the holder.
    other.send_login("g1:b", "not bob's");
    ASSERT_TRUE(wait_until([&] { return other.server_errors().size() == 1; }, kWaitMs));
    // Well under 3000 ms shows no reclaim wait was spent on it.
    EXPECT_LT(sinceLogin.elapsed(), reclaimMs);
    EXPECT_EQ(other.server_errors().back().text, "login refused: 'g1:b' is logged in already");

    // With its password: the holder is asked, and its socket answers.
    sinceLogin.restart();
    // The right password makes the server ping the holder; b's link is intact, so its socket
    // answers and the claim is refused early.
    other.send_login("g1:b", "bob's");
    ASSERT_TRUE(wait_until([&] { return other.server_errors().size() == 2; }, kWaitMs));
    EXPECT_LT(sinceLogin.elapsed(), reclaimMs);
    EXPECT_EQ(other.server_errors().back().text, "login refused: 'g1:b' is logged in already");
    EXPECT_EQ(server->log().back(), "login of 'g1:b' refused: 'g1:b' is logged in already");
    EXPECT_GE(pings_of(b), 1);
    // 3500 ms outlasts the reclaim window, showing the answered ping kept b rather than merely
    // delaying its drop.
    settle(reclaimMs + 500);
    EXPECT_TRUE(b.socket.is_connected());
    EXPECT_EQ(server->members("g1"), (QStringList{"g1:a", "g1:b"}));
    EXPECT_EQ(index_of(a, "bye", "g1:b"), -1);
    EXPECT_TRUE(other.chats("welcome").empty());
    EXPECT_TRUE(server->log().filter("dropped").isEmpty());
}

TEST_F(ServerLinksTest, OneLoginAtATimeWaitsForANameAndTheWaitBlocksNothingElse) {
    constexpr int reclaimMs = 1500;
    lower([](ChatServer::Limits& limits) { limits.reclaimWaitMs = reclaimMs; });
    Client b, first, second, c, d, e;
    ASSERT_TRUE(b.open(linked_url()) && b.login("g1:b", "bob's"));
    ASSERT_TRUE(c.open(server->url()) && c.login("g2:c"));
    ASSERT_TRUE(d.open(server->url()) && d.login("g2:d"));
    link->cut();
    ASSERT_TRUE(first.open(server->url()) && second.open(server->url()) && e.open(server->url()));

    QElapsedTimer sinceClaim;
    sinceClaim.start();
    first.send_login("g1:b", "bob's");
    // Lets first's claim reach the server before second's, so second is the one that meets a
    // waiting claim.
    settle(50);
    second.send_login("g1:b", "bob's");
    ASSERT_TRUE(wait_until([&] { return second.server_errors().size() == 1; }, kWaitMs));
    EXPECT_EQ(second.server_errors().back().text,
              "login refused: another login for 'g1:b' waits already, until its connection answers or 1500 ms "
              "have passed");
    // Meanwhile the others talk, and a newcomer logs in.
    chat_line("g2:c", "#", "meanwhile").send(c.socket);
    ASSERT_TRUE(wait_until([&] { return !d.chats("text").empty(); }, kWaitMs));
    ASSERT_TRUE(e.login("g3:e"));
    // The line and e's login both finished before the 1500 ms claim could end, so the wait did not
    // hold up the event loop.
    EXPECT_LT(sinceClaim.elapsed(), reclaimMs) << "the line and the login came while the claim waited";
    EXPECT_TRUE(first.chats("welcome").empty());

    // Only after the cut holder's silence runs out does first get the name.
    ASSERT_TRUE(wait_until([&] { return !first.chats("welcome").empty(); }, reclaimMs + kWaitMs));
    EXPECT_EQ(server->members("g1"), QStringList{"g1:b"});
    EXPECT_TRUE(second.chats("welcome").empty());
}

TEST_F(ServerLinksTest, AConnectionWhoseLoginWaitsForANameClaimsNoOtherMeanwhile) {
    constexpr int reclaimMs = 800;
    lower([](ChatServer::Limits& limits) { limits.reclaimWaitMs = reclaimMs; });
    Client b, c, back;
    ASSERT_TRUE(b.open(linked_url()) && b.login("g1:b", "bob's"));
    ASSERT_TRUE(c.open(server->url()) && c.login("g1:c", "cy's"));
    link->cut();
    ASSERT_TRUE(back.open(server->url()));

    back.send_login("g1:b", "bob's");
    // The first login must be waiting at the server before this connection asks for g1:c.
    settle(50);
    back.send_login("g1:c", "cy's");
    ASSERT_TRUE(wait_until([&] { return back.server_errors().size() == 1; }, kWaitMs));
    EXPECT_EQ(back.server_errors().back().text, "login refused: this connection's login as 'g1:b' waits already");
    // Its first login is answered as if the second had never come.
    ASSERT_TRUE(wait_until([&] { return !back.chats("welcome").empty(); }, reclaimMs + kWaitMs));
    // g1:c is still held by c, and back holds only g1:b: its second claim took nothing while the
    // first waited.
    EXPECT_EQ(server->members("g1"), (QStringList{"g1:c", "g1:b"}));
    EXPECT_TRUE(c.socket.is_connected());
    EXPECT_EQ(back.server_errors().size(), 1u);
}
