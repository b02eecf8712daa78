// Both screens of a pair show one match, through the test chat server and
// slow links: the paddles stand where their players see them, a message of
// an older match or of an earlier login under the same name changes nothing
// of the new one, and presses that cross a switch or several serves settle
// alike on both screens, also those of a link that froze for a while, after
// which neither screen draws the ball of a rally that is over.

#include "link_fixture.h"

#include "support/test_env.h"
#include "vx/math/ViewPort.h"
#include "vx/qt/components/GPC.h"

#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QRect>
#include <QRectF>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace kestrun::v5;
using kestrun::v5::test::LinkTest;
using kestrun::v5::test::Score;
using vx::test::wait_until;

namespace {

void press_key(Window& w, Qt::Key key) { w.send_key_event(QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier)); }

void press_keys(Window& w, Qt::Key key, int times) {
    for (int i = 0; i < times; ++i) {
        press_key(w, key);
    }
}

/// Both paddles stand at the same height on both screens.
void expect_paddles_agree(const Window& a, const Window& b) {
    SCOPED_TRACE(a.user.toStdString() + " and " + b.user.toStdString());
    EXPECT_EQ(a.playField->paddleLeft.pos.y, b.playField->paddleLeft.pos.y);
    EXPECT_EQ(a.playField->paddleRight.pos.y, b.playField->paddleRight.pos.y);
}

/// Both screens counted the same starts of each player in the match.
void expect_counts_agree(const Window& a, const Window& b) {
    EXPECT_EQ(a.playField->rallies.startsSent, b.playField->rallies.startsReceived);
    EXPECT_EQ(b.playField->rallies.startsSent, a.playField->rallies.startsReceived);
}

/// The field of `w` as it paints itself, at one pixel a unit.
QImage painted(Window& w) {
    PlayField& f = *w.playField;
    QImage image(static_cast<int>(f.right() - f.left()), static_cast<int>(f.top() - f.bottom()),
                 QImage::Format_RGB32);
    QPainter painter(&image);
    vx::qt::GPC gpc(painter);
    const vx::math::ViewPort vp(static_cast<float>(image.width()), static_cast<float>(image.height()));
    f.setup_transform(gpc, vp);
    f.draw(gpc, f.get_view_rect(vp));
    return image;
}

/// Whether the field of `w` shows a ball anywhere: a white square of the
/// ball's size, less a pixel at each edge, off the paddles.
bool shows_a_ball(Window& w) {
    const PlayField& f = *w.playField;
    const QImage image = painted(w);
    // Field units to pixels: the origin at the image's centre, y down.
    const auto pixels_of = [&](const vx::math::Rect& r) {
        return QRectF(r.x - f.left(), f.top() - r.y - r.height, r.width, r.height).toAlignedRect();
    };
    const int side = static_cast<int>(f.ball.size) - 2;
    const QRect left = pixels_of(f.paddleLeft.rect()).adjusted(-1, -1, 1, 1);
    const QRect right = pixels_of(f.paddleRight.rect()).adjusted(-1, -1, 1, 1);
    for (int y = 0; y + side <= image.height(); ++y) {
        for (int x = 0; x + side <= image.width(); ++x) {
            const QRect block(x, y, side, side);
            if (block.intersects(left) || block.intersects(right)) {
                continue;
            }
            bool all = true;
            for (int by = y; by < y + side && all; ++by) {
                for (int bx = x; bx < x + side && all; ++bx) {
                    all = image.pixelColor(bx, by) == QColor(Qt::white);
                }
            }
            if (all) {
                return true;
            }
        }
    }
    return false;
}

/// Log lines at `level` that contain `part`.
bool logged(const vx::test::RecordingAppender& log, vx::log::LOG_LEVEL level, const std::string& part) {
    const std::vector<std::string> lines = log.texts(level);
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

float own_paddle_y(const Window& w) {
    return (w.playField->is_left_side() ? w.playField->paddleLeft : w.playField->paddleRight).pos.y;
}

}  // namespace

class PaddlesAgree : public LinkTest {};

TEST_F(PaddlesAgree, KeyStepsMadeAloneShowOnTheNewOpponentsScreen) {
    ASSERT_TRUE(join_welcomed("alice", 150));
    Window& alice = window_of("alice");
    press_keys(alice, Qt::Key_Up, 4);
    ASSERT_TRUE(join_welcomed("bob", 0));
    Window& bob = window_of("bob");
    ASSERT_TRUE(wait_until([&] { return bob.playField->is_state_2_players(); }, kWaitMs));
    ASSERT_TRUE(wait_quiet());
    press_key(alice, Qt::Key_Down);
    ASSERT_TRUE(wait_quiet());
    EXPECT_EQ(own_paddle_y(alice), 75.0f);
    expect_paddles_agree(alice, bob);
    // His serve aims at her paddle where both screens show it.
    bob.on_start_stop();
    ASSERT_TRUE(wait_quiet());
    expect_agree(alice, bob);
    EXPECT_EQ(points(alice), 1u);
}

TEST_F(PaddlesAgree, AMemberWhoTakesALeaversPlaceSeesTheStayingPlayersPaddle) {
    ASSERT_TRUE(join_welcomed("alice", 150));
    ASSERT_TRUE(join_welcomed("bob", 0));
    Window& alice = window_of("alice");
    press_keys(alice, Qt::Key_Up, 4);
    ASSERT_TRUE(join_welcomed("carol", 0));
    ASSERT_TRUE(wait_quiet());
    press_keys(window_of("carol"), Qt::Key_Down, 3);
    ASSERT_TRUE(leave("bob"));
    Window& carol = window_of("carol");
    ASSERT_TRUE(wait_until([&] { return carol.playField->is_state_2_players(); }, kWaitMs));
    ASSERT_TRUE(wait_quiet());
    EXPECT_EQ(own_paddle_y(alice), 100.0f);
    expect_paddles_agree(alice, carol);
    expect_agree(alice, carol);
}

TEST_F(PaddlesAgree, AKeyStepThatCrossesASideSwitchEndsWhereBothScreensShowIt) {
    ASSERT_TRUE(pair_up(300, 0, 200));
    ASSERT_TRUE(wait_quiet());
    Window& alice = window_of("alice");
    Window& bob = window_of("bob");
    press_keys(bob, Qt::Key_Up, 2);
    ASSERT_TRUE(wait_quiet());
    alice.on_switch_side();
    // Bob steps before her switch reaches him; she steps on her new side.
    press_key(bob, Qt::Key_Down);
    press_key(alice, Qt::Key_Up);
    ASSERT_TRUE(wait_quiet());
    EXPECT_FALSE(alice.playField->is_left_side());
    expect_agree(alice, bob);
    expect_paddles_agree(alice, bob);
    press_key(bob, Qt::Key_Up);
    press_key(alice, Qt::Key_Down);
    ASSERT_TRUE(wait_quiet());
    expect_paddles_agree(alice, bob);
}

// A message sent for an older match, or by an earlier login under the same
// name, reaches the member who plays the sender now.
class OldMatchMessages : public LinkTest {};

class ServeForALeaver : public LinkTest, public ::testing::WithParamInterface<int> {};

TEST_P(ServeForALeaver, ChangesNothingOfTheMatchThatFollows) {
    const int travel = GetParam();
    ASSERT_TRUE(join_welcomed("alice", 600, travel));
    ASSERT_TRUE(join_welcomed("bob", 0, travel));
    ASSERT_TRUE(join_welcomed("carol", 0, travel));
    ASSERT_TRUE(wait_quiet());
    Window& alice = window_of("alice");
    Window& carol = window_of("carol");
    ASSERT_TRUE(leave("bob"));
    // His bye is on its way to her: she still plays him.
    alice.on_start_stop();
    ASSERT_TRUE(
        wait_until([&] { return alice.opponent.name == carol.user && carol.playField->is_state_2_players(); }, kWaitMs));
    ASSERT_TRUE(wait_quiet());
    expect_agree(alice, carol);
    expect_counts_agree(alice, carol);
    EXPECT_EQ(points(carol), 0u);
    // Every serve of the new match counts on both screens, and no press is
    // held for good.
    alice.on_start_stop();
    ASSERT_TRUE(wait_quiet());
    carol.on_start_stop();
    ASSERT_TRUE(wait_quiet());
    EXPECT_FALSE(carol.flagServeHeld);
    expect_agree(alice, carol);
    expect_counts_agree(alice, carol);
    EXPECT_EQ(points(alice), 2u);
}

INSTANTIATE_TEST_SUITE_P(Links, ServeForALeaver, ::testing::Values(200, 3000),
                         [](const auto& info) { return "travel" + std::to_string(info.param) + "ms"; });

TEST_F(OldMatchMessages, AQuickReconnectUnderTheSameNameFollowsNoRallyOfTheOldLogin) {
    ASSERT_TRUE(pair_up(1000, 0, 200));
    ASSERT_TRUE(wait_quiet());
    Window& alice = window_of("alice");
    alice.on_start_stop();
    // Bob's game goes and comes back under his name within her round trip.
    ASSERT_TRUE(leave("bob"));
    ASSERT_TRUE(join_welcomed("bob", 0));
    Window& bob = window_of("bob");
    ASSERT_TRUE(wait_until([&] { return bob.playField->is_state_2_players(); }, kWaitMs));
    ASSERT_TRUE(wait_quiet());
    expect_agree(alice, bob);
    expect_counts_agree(alice, bob);
    EXPECT_EQ(points(bob), 0u);
    bob.on_start_stop();
    ASSERT_TRUE(wait_quiet());
    alice.on_start_stop();
    ASSERT_TRUE(wait_quiet());
    expect_agree(alice, bob);
    expect_counts_agree(alice, bob);
    EXPECT_EQ(points(alice), 2u);
}

// Alice switches to the right and serves at once, as many times as the ball
// lets her, while bob, who has not seen her switch, serves from the right.
class SwitchCrossesServe : public LinkTest, public ::testing::WithParamInterface<int> {};

TEST_P(SwitchCrossesServe, BothScreensEndOnOppositeSidesWithOneScore) {
    const int travel = GetParam();
    ASSERT_TRUE(pair_up(300, 0, travel));
    ASSERT_TRUE(wait_quiet());
    Window& alice = window_of("alice");
    Window& bob = window_of("bob");
    alice.on_switch_side();
    alice.on_start_stop();
    press_at(bob, 100);
    if (travel < 300) {
        // Her first rally has ended on her screen: she serves again.
        press_at(alice, travel + 80);
    }
    ASSERT_TRUE(wait_quiet());
    expect_agree(alice, bob);
    expect_counts_agree(alice, bob);
    EXPECT_EQ(points(alice), points(bob));
    // Her next switch is answered and taken on both screens.
    const vx::math::ORIENT2D::Type before = alice.playField->sideOwn;
    alice.on_switch_side();
    ASSERT_TRUE(wait_quiet());
    EXPECT_NE(alice.playField->sideOwn, before);
    expect_agree(alice, bob);
    alice.on_start_stop();
    ASSERT_TRUE(wait_quiet());
    expect_agree(alice, bob);
}

INSTANTIATE_TEST_SUITE_P(Links, SwitchCrossesServe, ::testing::Values(200, 1000),
                         [](const auto& info) { return "travel" + std::to_string(info.param) + "ms"; });

// Bob serves, alice serves 50 ms later from behind her link; bob's rally
// ends on his screen, he serves again, and that rally ends too before her
// serve reaches him.
class ServeCrossesServes : public LinkTest, public ::testing::WithParamInterface<int> {};

TEST_P(ServeCrossesServes, TheWinningServeVoidsEveryServeItCrossed) {
    const int delay = GetParam();
    ASSERT_TRUE(pair_up(delay, 0, 200));
    ASSERT_TRUE(wait_quiet());
    Window& alice = window_of("alice");
    Window& bob = window_of("bob");
    const Score aliceBefore = score(alice);
    const Score bobBefore = score(bob);
    bob.on_start_stop();
    press_at(alice, 50);
    ASSERT_TRUE(wait_until([&] { return !bob.playField->is_state_PLAY(); }, kWaitMs));
    bob.on_start_stop();
    ASSERT_TRUE(wait_until([&] { return !bob.playField->is_state_PLAY(); }, kWaitMs));
    // Both of his rallies ended before her serve came.
    EXPECT_EQ(bob.playField->rallies.startsReceived, 0);
    ASSERT_TRUE(wait_quiet());
    expect_agree(alice, bob, aliceBefore, bobBefore);
    EXPECT_EQ(gained(alice, aliceBefore), 1u);
    EXPECT_EQ(gained(bob, bobBefore), 1u);
}

INSTANTIATE_TEST_SUITE_P(Links, ServeCrossesServes, ::testing::Values(500, 1000),
                         [](const auto& info) { return "delay" + std::to_string(info.param) + "ms"; });

// Alice's link freezes as she serves from the left: nothing passes either
// way while bob, who sees nothing of hers, serves 70 times at the shortest
// travel time the game offers; then everything arrives in order. Her serve
// crossed all of his.
class StalledLink : public LinkTest {
protected:
    /// Presses start in `w`, which serves, and waits until the rally is over on its screen.
    ::testing::AssertionResult rally(Window& w) {
        w.on_start_stop();
        if (!w.playField->is_state_PLAY()) {
            return ::testing::AssertionFailure() << "no serve";
        }
        if (!wait_until([&] { return !w.playField->is_state_PLAY(); }, kWaitMs)) {
            return ::testing::AssertionFailure() << "the rally runs on";
        }
        return ::testing::AssertionSuccess();
    }

    /// Lets the held link go; once nothing moves, both screens agree on the
    /// match, and alice shows `aliceScore`.
    void resume_and_agree(vx::test::DelayLink& link, const Window& alice, const Window& bob, Score aliceScore) {
        link.resume();
        ASSERT_TRUE(wait_quiet());
        expect_agree(alice, bob);
        expect_counts_agree(alice, bob);
        EXPECT_EQ(alice.me.countPoints, aliceScore.me);
        EXPECT_EQ(alice.opponent.countPoints, aliceScore.opponent);
    }
};

TEST_F(StalledLink, AServeThatCrossedSeventyServesVoidsThemAllOnBothScreens) {
    constexpr int travel = 100;
    constexpr int serves = 70;
    ASSERT_TRUE(pair_up(0, 0, travel));
    ASSERT_TRUE(wait_quiet());
    Window& alice = window_of("alice");
    Window& bob = window_of("bob");
    vx::test::DelayLink& aliceLink = *members.front().link;
    aliceLink.stall();
    alice.on_start_stop();
    for (int i = 0; i < serves; ++i) {
        ASSERT_TRUE(rally(bob)) << "serve " << i;
    }
    EXPECT_EQ(bob.me.countPoints, static_cast<unsigned int>(serves));
    EXPECT_EQ(bob.playField->rallies.startsReceived, 0);
    // Only her rally counts: his 70 count for nothing on either screen.
    ASSERT_NO_FATAL_FAILURE(resume_and_agree(aliceLink, alice, bob, {1, 0}));
    EXPECT_TRUE(bob.playField->rallies.ownServes.empty());
    // The match goes on with both screens' serves counted alike.
    bob.on_start_stop();
    ASSERT_TRUE(wait_quiet());
    alice.on_start_stop();
    ASSERT_TRUE(wait_quiet());
    expect_agree(alice, bob);
    EXPECT_EQ(points(bob), 3u);
}

// Alice's link holds 20 s while both serve, her first rally in one frame of
// 10 s, as a game held up that long plays it. Her serves from the left beat
// his; after the hold both screens agree, and neither draws a ball: every
// rally is over on both, whatever crossed meanwhile.
TEST_F(StalledLink, AfterAHoldInWhichBothServedNeitherScreenDrawsABall) {
    ASSERT_TRUE(pair_up(0, 0, 200));
    ASSERT_TRUE(wait_quiet());
    Window& alice = window_of("alice");
    Window& bob = window_of("bob");
    vx::test::DelayLink& aliceLink = *members.front().link;
    QElapsedTimer hold;
    hold.start();
    aliceLink.stall();
    alice.on_start_stop();
    EXPECT_TRUE(shows_a_ball(alice));
    // Her game held up 10 s: the rally's first frame is that long.
    alice.playField->msLastTick -= 10000;
    ASSERT_TRUE(wait_until([&] { return !alice.playField->is_state_PLAY(); }, kWaitMs));
    EXPECT_GE(alice.playField->tmRally, 10.0f);
    ASSERT_TRUE(rally(bob));
    ASSERT_TRUE(rally(alice));
    vx::test::settle(static_cast<int>(20000 - hold.elapsed()));
    ASSERT_NO_FATAL_FAILURE(resume_and_agree(aliceLink, alice, bob, {2, 0}));
    EXPECT_FALSE(shows_a_ball(alice));
    EXPECT_FALSE(shows_a_ball(bob));
    // The long frame ended her rally on the exit line, where his screen took her ball.
    EXPECT_FALSE(logged(log, vx::log::LEVEL_ERROR, "BALL EXIT but no vertical cut found"));
    EXPECT_FALSE(logged(log, vx::log::LEVEL_WARN, "lies outside the field"));
}
