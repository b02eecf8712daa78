// A game whose link to the server dies without a close: the link stalls for
// good, so nothing passes either way and both sockets stay open. The
// window's watch runs on a clock the test moves, so that no 25 s pass on the
// wall clock; the pings and pongs are real.

#include "link_fixture.h"

#include "kestrun/v5/DialogConnection.h"
#include "kestrun/v5/ServerWatch.h"
#include "vx/qt/components/GLineEdit.h"

#include <algorithm>
#include <cstdint>

using kestrun::v5::ServerWatch;
using kestrun::v5::Window;
using kestrun::v5::test::LinkTest;
using vx::test::wait_until;

class SilentServer : public LinkTest {
protected:
    /// Moves the window's clock on to `ms` a second at a time, asking the
    /// watch each second as the window's timer does.
    void run_to(Window& w, std::int64_t ms) {
        while (now < ms) {
            now = std::min(now + 1000, ms);
            w.on_server_watch();
        }
    }

    std::int64_t now = 0;
};

TEST_F(SilentServer, TheGameLeavesAServerWhoseLinkDiedAndConnectsAgainOnceItIsBack) {
    ASSERT_TRUE(join_welcomed("alice", 50));
    Window& alice = window_of("alice");
    vx::test::DelayLink& link = *members.front().link;
    alice.timerServerWatch.stop();
    alice.serverWatch.set_clock([this] { return now; });
    int pongs = 0;
    alice.webSocket.listener_pong += [&pongs] { ++pongs; };

    // A quiet server sends no frame: its pongs keep the connection, well
    // past the limit.
    constexpr int answered = 15;
    for (int ping = 1; ping <= answered; ++ping) {
        run_to(alice, now + ServerWatch::pingEveryMs);
        ASSERT_TRUE(wait_until([&] { return pongs == ping; }, kWaitMs)) << "ping " << ping;
    }
    ASSERT_GT(now, ServerWatch::silentMaxMs);
    EXPECT_TRUE(alice.flagLoggedIn);

    link.stall();
    const std::int64_t lastPong = now;
    run_to(alice, lastPong + ServerWatch::silentMaxMs - 1);
    vx::test::settle(300);
    EXPECT_EQ(pongs, answered);
    EXPECT_TRUE(alice.flagLoggedIn);
    EXPECT_TRUE(alice.playField->is_state_CONNECTED1());

    run_to(alice, lastPong + ServerWatch::silentMaxMs);
    EXPECT_EQ(log.count(vx::log::LEVEL_WARN,
                        "Window::on_server_watch, the server stopped answering: nothing for 25 s"),
              1);
    EXPECT_EQ(alice.playField->textMessage, QStringLiteral("the server stopped answering\u2026"));
    ASSERT_TRUE(wait_until([&] { return !alice.playField->is_state_CONNECTED1(); }, kWaitMs));
    EXPECT_FALSE(alice.flagLoggedIn);
    EXPECT_EQ(alice.webSocket.state(), QAbstractSocket::UnconnectedState);
    EXPECT_EQ(alice.indicator->text(), "0");
    EXPECT_EQ(alice.windowTitle(), "kestrun/v5");
    // Her close waits in the dead link: the server still lists her.
    EXPECT_TRUE(server->members(kGroup).contains(user("alice")));

    // The network comes back: the close reaches the server, and "connect"
    // logs her in again.
    link.resume();
    ASSERT_TRUE(wait_until([&] { return !server->members(kGroup).contains(user("alice")); }, kWaitMs));
    alice.on_dialog_connect();
    ASSERT_TRUE(alice.diaConn);
    click(*alice.diaConn, "OK");
    ASSERT_TRUE(wait_until([&] { return alice.flagLoggedIn; }, kWaitMs));
    EXPECT_TRUE(alice.playField->textMessage.isEmpty());
    EXPECT_TRUE(alice.timerServerWatch.isActive());
    EXPECT_EQ(server->members(kGroup), QStringList{user("alice")});
}
