// A link that dies without a close, with real windows and the test chat
// server on its own limits: the server lets the silent member go and its
// opponent gets the bye, the game on the dead link leaves its connection,
// the owner's return takes the dead connection's place at once, and a live
// holder is never displaced. A link cut half-open loses everything from
// then on both ways, and neither end hears of a close. Each test runs on
// the wall clock, up to the limits of 25 s, in a ctest entry of its own.

#include "link_fixture.h"

#include "kestrun/v5/InfoTexts.h"
#include "kestrun/v5/ServerWatch.h"
#include "support/test_env.h"
#include "vx/qt/dialogs/GMessageBox.h"

#include <QElapsedTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace kestrun::v5;
using kestrun::v5::test::LinkTest;
using kestrun::v5::test::Score;
using vx::test::settle;
using vx::test::wait_until;

class DeadLink : public LinkTest {
protected:
    /// The server lets a silent member go within this, and the game a
    /// silent server.
    static constexpr int kFoundWithinMs = 30000;
    /// A restarted game is welcomed within this.
    static constexpr int kBackWithinMs = 5000;

    /// The link of `name`'s window dies half-open.
    void cut(const QString& name) { member_of(name).link->cut(); }

    /// `name`'s game ends as a process that is gone would: its window goes,
    /// and its dead link stays as it was, so the server hears nothing.
    void end_game(const QString& name) {
        Member& m = member_of(name);
        deadLinks.push_back(std::move(m.link));
        m.window.reset();
        members.erase(members.begin() + (&m - members.data()));
    }

    /// `name`'s link dies, and then its game.
    void die(const QString& name) {
        cut(name);
        end_game(name);
    }

    /// `name` logs in again, as a restarted game does: whether it is
    /// welcomed within kBackWithinMs.
    bool back_in_time(const QString& name) {
        QElapsedTimer sinceLogin;
        sinceLogin.start();
        return join_welcomed(name, 0) && sinceLogin.elapsed() <= kBackWithinMs;
    }

    Member& member_of(const QString& name) {
        // The newest of that name: a restarted game joins under its name.
        for (auto it = members.rbegin(); it != members.rend(); ++it) {
            if (it->name == name) {
                return *it;
            }
        }
        ADD_FAILURE() << name.toStdString();
        return members.front();
    }

    /// The box that says the login was refused, once it shows.
    static vx::qt::GMessageBox* refusal_box(Window& w) {
        for (auto* box : w.findChildren<vx::qt::GMessageBox*>()) {
            if (box->isVisible() && box->windowTitle() == "Login refused") {
                return box;
            }
        }
        return nullptr;
    }

    int listed(const QString& name) const { return static_cast<int>(server->members(kGroup).count(user(name))); }

    std::vector<std::unique_ptr<vx::test::DelayLink>> deadLinks;
};

TEST_F(DeadLink, TheOpponentGetsTheByeWithin30Seconds) {
    ASSERT_TRUE(pair_up(0, 0, 200));
    Window& alice = window_of("alice");
    QElapsedTimer sinceCut;
    sinceCut.start();
    cut("bob");
    ASSERT_TRUE(wait_until([&] { return !alice.playField->is_state_2_players(); }, kFoundWithinMs + 2000));
    EXPECT_LE(sinceCut.elapsed(), kFoundWithinMs);
    // Not before the server's limit: the game's pings kept it alive so far.
    EXPECT_GE(sinceCut.elapsed(), 20000);
    EXPECT_EQ(server->members(kGroup), QStringList{user("alice")});
    EXPECT_EQ(server->log().filter("dropped"), QStringList{"'g1:bob' dropped: nothing came from it for 25000 ms"});
    EXPECT_TRUE(alice.flagLoggedIn);
    EXPECT_TRUE(alice.opponent.name.isEmpty());
}

TEST_F(DeadLink, TheGameWhoseLinkDiedLeavesItsConnectionWithin30Seconds) {
    ASSERT_TRUE(pair_up(0, 0, 200));
    Window& bob = window_of("bob");
    QElapsedTimer sinceCut;
    sinceCut.start();
    cut("bob");
    ASSERT_TRUE(wait_until([&] { return !bob.flagLoggedIn; }, kFoundWithinMs + 2000));
    EXPECT_LE(sinceCut.elapsed(), kFoundWithinMs);
    EXPECT_GE(sinceCut.elapsed(), ServerWatch::silentMaxMs - 2 * ServerWatch::pingEveryMs);
    EXPECT_TRUE(bob.playField->is_state_offline());
    EXPECT_EQ(bob.playField->textMessage, texts::server_silent());
    EXPECT_EQ(bob.webSocket.state(), QAbstractSocket::UnconnectedState);
}

TEST_F(DeadLink, AGameRestartedUnderItsNameIsWelcomedWithin5SecondsAndAPointAfterCountsAlike) {
    ASSERT_TRUE(pair_up(0, 0, 200));
    Window& alice = window_of("alice");
    die("bob");
    ASSERT_TRUE(back_in_time("bob"));
    Window& bob = window_of("bob");
    EXPECT_EQ(listed("bob"), 1);
    EXPECT_EQ(server->log().filter("dropped"),
              QStringList{"'g1:bob' dropped: nothing came from it within 2000 ms of a login with its password"});
    ASSERT_TRUE(wait_until(
        [&] { return alice.playField->is_state_2_players() && bob.playField->is_state_2_players(); }, kWaitMs));
    ASSERT_TRUE(wait_quiet());
    const Score aliceBefore = score(alice);
    const Score bobBefore = score(bob);
    alice.on_start_stop();
    ASSERT_TRUE(wait_until([&] { return gained(alice, aliceBefore) == 1; }, kWaitMs));
    ASSERT_TRUE(wait_quiet());
    EXPECT_EQ(gained(bob, bobBefore), 1u);
    expect_agree(alice, bob, aliceBefore, bobBefore);
}

TEST_F(DeadLink, ALiveHolderIsNeverDisplacedByALoginWithItsPassword) {
    ASSERT_TRUE(pair_up(0, 0, 200));
    Window& alice = window_of("alice");
    Window& bob = window_of("bob");
    // A second game of bob's, with his name and password.
    Window& again = join("bob", 0);
    vx::qt::GMessageBox* box = nullptr;
    ASSERT_TRUE(wait_until([&] { return (box = refusal_box(again)) != nullptr; }, kWaitMs));
    EXPECT_TRUE(box->text().startsWith(QStringLiteral("localhost:%1 refused the login of 'g1:bob':\n"
                                                      "login refused: 'g1:bob' is logged in already\n")
                                           .arg(QUrl(again.urlLocal).port())))
        << box->text().toStdString();
    box->accept();
    // Past the server's and the game's limits of silence.
    settle(ServerWatch::silentMaxMs + 8000);
    EXPECT_TRUE(bob.flagLoggedIn);
    EXPECT_EQ(bob.webSocket.state(), QAbstractSocket::ConnectedState);
    EXPECT_FALSE(again.flagLoggedIn);
    EXPECT_EQ(server->members(kGroup), (QStringList{user("alice"), user("bob")}));
    EXPECT_TRUE(server->log().filter("dropped").isEmpty()) << server->log().join('\n').toStdString();
    EXPECT_TRUE(alice.playField->is_state_2_players());
    EXPECT_EQ(alice.opponent.name, user("bob"));
}

TEST_F(DeadLink, AfterTwentyLoginsInTenSecondsEachLeftSilentALoginIsWelcomedWithin5Seconds) {
    ASSERT_TRUE(pair_up(0, 0, 200));
    Window& alice = window_of("alice");
    die("bob");
    // Each game logs in and dies at once: its link dies once its login has
    // reached the server. A game refused while another login waits closes
    // its connection itself, as the player sees the box.
    QElapsedTimer tries;
    tries.start();
    for (int i = 0; i < 20; ++i) {
        Window& w = join("bob", 0);
        ASSERT_TRUE(wait_until(
            [&] { return w.webSocket.state() == QAbstractSocket::ConnectedState || refusal_box(w) != nullptr; },
            kWaitMs))
            << "login " << i;
        settle(100);
        die("bob");
        const qint64 due = (i + 1) * 500;
        if (tries.elapsed() < due) {
            settle(static_cast<int>(due - tries.elapsed()));
        }
    }
    EXPECT_LE(tries.elapsed(), 12000);
    // Once the last claim has had its wait.
    settle(2500);
    ASSERT_TRUE(back_in_time("bob"));
    EXPECT_EQ(listed("bob"), 1);
    EXPECT_EQ(server->members(kGroup), (QStringList{user("alice"), user("bob")}));
    ASSERT_TRUE(wait_until([&] { return alice.playField->is_state_2_players(); }, kWaitMs));
    EXPECT_EQ(alice.opponent.name, user("bob"));
}
