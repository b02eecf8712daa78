// Each window keeps the side it plays through a restart of the server and
// a reconnect, whoever is back first, through the test chat server and slow
// links: both screens write each player's name and points over the half
// that player plays, and its keys move that player's paddle.

#include "link_fixture.h"

#include "support/test_env.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

#include <string>

using namespace kestrun::v5;
using kestrun::v5::test::LinkTest;
using vx::math::ORIENT2D::LEFT;
using vx::math::ORIENT2D::RIGHT;
using vx::test::wait_until;

class OwnSide : public LinkTest {
protected:
    /// The window connects again from where it is, as its player does.
    bool connect_again(Window& w) {
        w.try_connect_via_cmd();
        return wait_until([&] { return w.flagLoggedIn; }, kWaitMs);
    }

    /// The window leaves and connects again at once under its name.
    bool reconnect(Window& w) {
        w.disconnect();
        return wait_until([&] { return !w.playField->is_state_CONNECTED1(); }, kWaitMs) && connect_again(w);
    }

    bool paired(const Window& a, const Window& b) {
        return wait_until([&] { return a.playField->is_state_2_players() && b.playField->is_state_2_players(); },
                          kWaitMs) &&
               wait_quiet();
    }

    /// A new match: alice on the left and bob on the right, each screen
    /// writing both names where they play; a rally of each, and their points
    /// stand there.
    void expect_match_on_own_sides(Window& alice, Window& bob) {
        EXPECT_EQ(alice.playField->sideOwn, LEFT);
        EXPECT_EQ(bob.playField->sideOwn, RIGHT);
        expect_agree(alice, bob);
        for (Window* server : {&bob, &alice}) {
            server->on_start_stop();
            ASSERT_TRUE(wait_quiet());
        }
        expect_agree(alice, bob);
        EXPECT_EQ(points(alice), 2u);
        for (const Window* w : {&alice, &bob}) {
            EXPECT_EQ(w->playField->text_over(LEFT).toStdString(), "alice:" + std::to_string(alice.me.countPoints));
            EXPECT_EQ(w->playField->text_over(RIGHT).toStdString(), "bob:" + std::to_string(bob.me.countPoints));
        }
        // Her key moves her paddle on the left, on both screens.
        const float before = alice.playField->paddleLeft.pos.y;
        alice.send_key_event(QKeyEvent(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier));
        ASSERT_TRUE(wait_quiet());
        EXPECT_GT(alice.playField->paddleLeft.pos.y, before);
        EXPECT_EQ(bob.playField->paddleLeft.pos.y, alice.playField->paddleLeft.pos.y);
    }
};

// The server closes and listens again on its port; both players connect
// again from the same windows, the one named first back first.
class ServerRestart : public OwnSide, public ::testing::WithParamInterface<const char*> {};

TEST_P(ServerRestart, BothKeepTheirSidesAndTheirNamesStandOverThem) {
    ASSERT_TRUE(pair_up(100, 0, 200));
    ASSERT_TRUE(wait_quiet());
    Window& alice = window_of("alice");
    Window& bob = window_of("bob");
    alice.on_start_stop();
    ASSERT_TRUE(wait_quiet());

    const quint16 port = server->port();
    server->close();
    ASSERT_TRUE(wait_until(
        [&] { return !alice.playField->is_state_CONNECTED1() && !bob.playField->is_state_CONNECTED1(); }, kWaitMs));
    ASSERT_TRUE(server->listen(port));
    Window& first = window_of(GetParam());
    Window& second = &first == &alice ? bob : alice;
    ASSERT_TRUE(connect_again(first));
    ASSERT_TRUE(connect_again(second));
    ASSERT_TRUE(paired(alice, bob));
    expect_match_on_own_sides(alice, bob);

    // The first back leaves and comes back at once: now the other one
    // keeps its side and tells it.
    ASSERT_TRUE(reconnect(first));
    ASSERT_TRUE(paired(alice, bob));
    expect_match_on_own_sides(alice, bob);
}

INSTANTIATE_TEST_SUITE_P(Orders, ServerRestart, ::testing::Values("alice", "bob"),
                         [](const auto& info) { return std::string(info.param) + "BackFirst"; });
