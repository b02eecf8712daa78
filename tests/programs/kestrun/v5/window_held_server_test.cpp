// The stand-alone server held (stopped, as a busy or sleeping machine holds
// it) while a game's attempt to connect waits on it. Space meanwhile starts
// nothing of the offline game; once the server runs again, the match that
// forms starts with no ball in play on either screen and counts its point
// alike on both.

#include "dodge.h"
#include "process_server_fixture.h"

#include "kestrun/v5/DialogConnection.h"
#include "vx/qt/dialogs/GMessageBox.h"

#include "support/test_env.h"

#include <QTimer>

#include <signal.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace kestrun::v5;
using kestrun::v5::test::ProcessServerWindowTest;
using vx::test::settle;
using vx::test::wait_until;

namespace {

constexpr int kWaitMs = 10000;

}  // namespace

class HeldServerTest : public ProcessServerWindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(start_local_server(0));
        ProcessServerWindowTest::SetUp();
        dodger.setInterval(2);
        QObject::connect(&dodger, &QTimer::timeout, [this] {
            for (Window* w : {window.get(), bob.get()}) {
                if (w != nullptr) {
                    test::dodge(*w->playField);
                }
            }
        });
    }

    void TearDown() override {
        dodger.stop();
        release();
        bob.reset();
        ProcessServerWindowTest::TearDown();
    }

    void hold() {
        ASSERT_EQ(::kill(static_cast<pid_t>(server->pid()), SIGSTOP), 0);
        held = true;
    }

    void release() {
        if (held) {
            ::kill(static_cast<pid_t>(server->pid()), SIGCONT);
            held = false;
        }
    }

    /// A window logged in as `name`, whose receiving paddle always misses.
    static void play_as(Window& w, const QString& name) {
        PlayField* field = w.playField;
        field->listener_started += [field](const vx::net::CONTROL_OWNER&) { test::dodge(*field); };
        w.post_after_ini("g1:" + name, "pw-" + name, "localhost", true);
    }

    static bool has_visible_box(QWidget& parent) {
        const auto boxes = parent.findChildren<vx::qt::GMessageBox*>();
        return std::any_of(boxes.begin(), boxes.end(), [](const QWidget* box) { return box->isVisible(); });
    }

    bool held = false;
    std::unique_ptr<Window> bob;
    QTimer dodger;
};

TEST_F(HeldServerTest, SpaceWhileTheAttemptWaitsStartsNothingAndTheMatchThenCountsAlike) {
    Window& alice = *window;
    alice.set_travel_time(300);
    hold();
    play_as(alice, "alice");
    // The system takes the connection for the stopped server; its handshake waits.
    ASSERT_TRUE(wait_until([&] { return alice.attemptStep == AttemptStep::Securing; }, kWaitMs));

    // Space, the first key a newcomer presses, now and again a second later.
    vx::qt::GAction* space = hot_key(alice, "Space");
    ASSERT_NE(space, nullptr);
    for (int press = 0; press < 2; ++press) {
        space->trigger();
        settle(1000);
        EXPECT_FALSE(field().is_state_PLAY());
        EXPECT_EQ(field().textMessage, QStringLiteral("Connecting to the server\u2026"));
        EXPECT_FALSE(has_visible_box(alice)) << "no offline hint over the attempt";
        EXPECT_TRUE(alice.flagSeeOfflineHintAgain);
    }
    EXPECT_EQ(log.count(vx::log::LEVEL_INFO, "Window::on_start_stop, nothing started: the game is securing the "
                                             "connection"),
              2);

    release();
    ASSERT_TRUE(wait_until([&] { return alice.flagLoggedIn; }, kWaitMs));
    EXPECT_TRUE(field().textMessage.isEmpty());
    EXPECT_FALSE(has_visible_box(alice));

    bob = make_window();
    play_as(*bob, "bob");
    PlayField& a = *alice.playField;
    PlayField& b = *bob->playField;
    ASSERT_TRUE(wait_until(
        [&] { return a.is_state_2_players() && b.is_state_2_players() && a.is_left_side() && !b.is_left_side(); },
        kWaitMs));
    settle();
    // The match finds no ball of any rally on either screen, only the one at rest.
    for (const PlayField* f : {&a, &b}) {
        EXPECT_FALSE(f->is_state_PLAY());
        EXPECT_TRUE(f->ballAtRest);
    }

    dodger.start();
    alice.on_start_stop();
    ASSERT_TRUE(a.is_state_PLAY());
    ASSERT_TRUE(wait_until(
        [&] {
            return alice.me.countPoints + alice.opponent.countPoints == 1 &&
                   bob->me.countPoints + bob->opponent.countPoints == 1 && !a.is_state_PLAY() && !b.is_state_PLAY();
        },
        kWaitMs));
    settle(500);
    EXPECT_EQ(alice.me.countPoints, bob->opponent.countPoints);
    EXPECT_EQ(alice.opponent.countPoints, bob->me.countPoints);
    EXPECT_EQ(alice.me.countPoints + alice.opponent.countPoints, 1u);
    // Neither screen refused anything the other sent.
    for (const vx::log::LOG_LEVEL level : {vx::log::LEVEL_WARN, vx::log::LEVEL_ERROR}) {
        for (const std::string& line : at(level)) {
            EXPECT_EQ(line.find("refused"), std::string::npos) << line;
        }
    }
}
