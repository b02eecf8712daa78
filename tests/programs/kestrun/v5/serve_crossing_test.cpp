// Two play fields joined by a simulated link: what each side's window would
// send (its start and stop presses with "servesSeen", the outs it found, the
// ball after each hit, its paddle and a serve sent again) reaches the other
// side a fixed one-way delay later, on a clock of the test's own that also
// drives both fields' frames. Serves and stops that cross on such a link must
// leave exactly one side computing the rally, and its out the same points on
// both screens, whatever the delay.

#include "kestrun/v5/PlayField.h"
#include "kestrun/v5/PlayStats.h"
#include "support/FakeConnection.h"
#include "support/LoggedTest.h"
#include "vx/net/GPlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

using namespace kestrun::v5;
using vx::net::GPlay;
namespace ORIENT2D = vx::math::ORIENT2D;

namespace {

/// The longest frame of both fields on the simulated clock.
constexpr int STEP_MS = 5;
/// The slowest ball the game offers: no rally reaches an out while the
/// crossing presses of a case, a second apart at most, are settled.
constexpr int TRAVEL_MS = 10000;

/// One player: a play field and what its window does with the field's reports.
struct Player {
    explicit Player(ORIENT2D::Type own) : field(800.0f, 400.0f, connection) {
        connection.connected = true;
        field.timer.stop();
        field.flagSound = false;
        field.sideOwn = own;
        field.set_tm_travel(TRAVEL_MS);
        field.set_state_CONNECTED1(true);
        field.set_state_CONNECTED2(true);
    }

    const char* name() const { return field.is_left_side() ? "left" : "right"; }
    bool computes() const { return field.is_state_PLAY() && field.is_master(); }

    vx::test::FakeConnection connection;
    PlayField field;
    unsigned int pointsMe = 0;
    unsigned int pointsOpponent = 0;
};

class ServeCrossing : public vx::test::LoggedTest {
protected:
    ServeCrossing() : left(ORIENT2D::LEFT), right(ORIENT2D::RIGHT) {
        playStats = PlayStats();
        wire(left);
        wire(right);
    }

    /// A new match on both sides, as the server's welcome and join begin it,
    /// on a link of `delay` ms one way.
    void new_match(int delay) {
        delayMs = delay;
        msNow = 0;
        inFlight.clear();
        presses.clear();
        for (Player* p : {&left, &right}) {
            p->field.set_state_RUN(false);
            p->field.set_state_CONNECTED2(false);
            p->field.set_state_CONNECTED2(true);
            p->field.paddleLeft.pos.y = 0.0f;
            p->field.paddleRight.pos.y = 0.0f;
            p->pointsMe = 0;
            p->pointsOpponent = 0;
        }
    }

    /// A press of the start/stop button, as the window builds it.
    void press(Player& p) {
        GPlay play = GPlay::from_args(p.name(), "#", "brelk");
        if (p.field.is_state_PLAY()) {
            play.set_stop(p.field.serves_seen());
        } else {
            play.set_start(p.field.sideOwn, static_cast<quint64>(p.field.tm_travel()), p.field.serves_seen());
        }
        apply_and_send(p, play);
    }

    /// Delivers what is due, runs the presses due and steps both fields,
    /// until `done` holds or the clock reaches `untilMs`.
    void run(int untilMs, const std::function<bool()>& done = [] { return false; }) {
        while (msNow < untilMs && !done()) {
            while (!inFlight.empty() && inFlight.front().at <= msNow) {
                const Frame frame = inFlight.front();
                inFlight.pop_front();
                frame.to->field.on_play_message(frame.play, vx::net::REMOTE);
            }
            while (!presses.empty() && presses.front().first <= msNow) {
                Player* who = presses.front().second;
                presses.pop_front();
                press(*who);
            }
            // A frame ends early where a frame or a press is due, so that
            // each happens at its own time.
            int next = std::min(msNow + STEP_MS, untilMs);
            if (!inFlight.empty()) {
                next = std::min(next, inFlight.front().at);
            }
            if (!presses.empty()) {
                next = std::min(next, presses.front().first);
            }
            for (Player* p : {&left, &right}) {
                if (p->field.is_state_PLAY()) {
                    p->field.next_frame(static_cast<float>(next - msNow) / 1000.0f);
                }
            }
            msNow = next;
        }
    }

    /// The rally runs on both screens, computed by `master` alone and served from its side.
    static void expect_one_computing(const Player& master, const Player& follower) {
        EXPECT_TRUE(master.computes());
        EXPECT_TRUE(follower.field.is_state_PLAY());
        EXPECT_FALSE(follower.field.is_master());
        EXPECT_EQ(master.field.sideServe, master.field.sideOwn);
        EXPECT_EQ(follower.field.sideServe, master.field.sideOwn);
    }

    /// The follower moves its paddle out of the served ball's way; the rally
    /// ends with the master's point on both screens.
    void play_to_masters_point(Player& master, Player& follower) {
        follower.field.on_move_paddle({0.0f, -200.0f}, false);
        run(msNow + 4 * TRAVEL_MS, [&] { return follower.pointsOpponent + follower.pointsMe > 0; });
        EXPECT_FALSE(master.field.is_state_PLAY());
        EXPECT_FALSE(follower.field.is_state_PLAY());
        EXPECT_EQ(master.pointsMe, 1u);
        EXPECT_EQ(master.pointsOpponent, 0u);
        EXPECT_EQ(follower.pointsMe, master.pointsOpponent);
        EXPECT_EQ(follower.pointsOpponent, master.pointsMe);
    }

    Player left;
    Player right;
    int msNow = 0;
    /// Presses to run, by the time they are due.
    std::deque<std::pair<int, Player*>> presses;

private:
    struct Frame {
        int at;
        Player* to;
        GPlay play;
    };

    void send(const Player& from, const GPlay& play) {
        inFlight.push_back({msNow + delayMs, &from == &left ? &right : &left, play});
    }

    void apply_and_send(Player& p, const GPlay& play) {
        p.field.on_play_message(play, vx::net::LOCAL);
        send(p, play);
    }

    static GPlay ball_sync(const Player& p) {
        GPlay sync = GPlay::from_args(p.name(), "#", "brelk");
        sync.set_ball(p.field.ball.pos, p.field.ball.dir, p.field.ball.velocity);
        return sync;
    }

    /// What the window does with the field's reports.
    void wire(Player& p) {
        PlayField& field = p.field;
        field.listener_out_of_field_local = [this, &p](ORIENT2D::Type side) {
            GPlay out = GPlay::from_args(p.name(), "#", "brelk");
            out.set_ball_out_of_field(side);
            apply_and_send(p, out);
        };
        field.listener_out_of_field = [&p](ORIENT2D::Type side) {
            ++(side == p.field.sideOwn ? p.pointsOpponent : p.pointsMe);
            p.field.set_state_RUN(false);
        };
        field.listener_one_hit = [this, &p] {
            if (p.field.is_master()) {
                send(p, ball_sync(p));
            }
        };
        field.listener_serve_again = [this, &p] {
            GPlay serve = GPlay::from_args(p.name(), "#", "brelk");
            serve.set_start(p.field.sideServe, static_cast<quint64>(p.field.tm_travel()), p.field.serves_seen());
            send(p, serve);
            send(p, ball_sync(p));
        };
        field.listener_play_out = [this, &p](const GPlay& paddle) { apply_and_send(p, paddle); };
    }

    int delayMs = 0;
    /// Frames on their way, by the time they arrive: one delay for both
    /// directions keeps them in that order.
    std::deque<Frame> inFlight;
};

}  // namespace

TEST_F(ServeCrossing, CrossingPressesLeaveOneSideComputingAndTheSamePointsOnAnyLink) {
    enum Who { BY_LEFT, BY_RIGHT, NOBODY };
    /// A press at `delays` one-way delays plus `ms`, and with `offset` the
    /// case's offset on top.
    struct Press {
        Who who;
        int delays;
        bool offset;
        int ms;
    };
    /// What a case waits beyond the delays: the presses before it are settled.
    constexpr int SETTLED = 100;
    const struct {
        const char* name;
        std::vector<Press> presses;
        Who computes;
    } cases[] = {
        {"serves cross, the right's first", {{BY_RIGHT, 0, false, 0}, {BY_LEFT, 0, true, 0}}, BY_LEFT},
        {"serves cross, the left's first", {{BY_LEFT, 0, false, 0}, {BY_RIGHT, 0, true, 0}}, BY_LEFT},
        // The left's rally runs on both screens; one side stops it and
        // serves anew while the other's stop of it is on its way.
        {"a stop crosses the right's serve",
         {{BY_LEFT, 0, false, 0},
          {BY_RIGHT, 3, false, SETTLED},
          {BY_RIGHT, 3, false, SETTLED},
          {BY_LEFT, 3, true, SETTLED}},
         BY_RIGHT},
        {"a stop crosses the left's serve over its own rally",
         {{BY_LEFT, 0, false, 0},
          {BY_LEFT, 3, false, SETTLED},
          {BY_LEFT, 3, false, SETTLED},
          {BY_RIGHT, 3, true, SETTLED}},
         BY_LEFT},
        {"a stop after the serve arrived", {{BY_RIGHT, 0, false, 0}, {BY_LEFT, 1, true, 0}}, NOBODY},
    };
    // Offsets as shares of the delay, so that the second press is always
    // sent before the first reaches its side (or, for a stop, after); by
    // the delay, the first side's rally has run less or more than 250 ms
    // when the second press reaches it.
    for (const int delay : {20, 150, 400, 1000}) {
        for (const double share : {0.0, 0.3, 0.8}) {
            for (const auto& c : cases) {
                const int offset = static_cast<int>(delay * share);
                SCOPED_TRACE(std::string(c.name) + ", delay " + std::to_string(delay) + " ms, offset " +
                             std::to_string(offset) + " ms");
                new_match(delay);
                int last = 0;
                for (const Press& press : c.presses) {
                    const int at = press.delays * delay + (press.offset ? offset : 0) + press.ms;
                    presses.emplace_back(at, press.who == BY_LEFT ? &left : &right);
                    last = std::max(last, at);
                }
                std::stable_sort(presses.begin(), presses.end(),
                                 [](const auto& a, const auto& b) { return a.first < b.first; });
                run(last + 2 * delay + SETTLED);
                Player* master = c.computes == BY_LEFT ? &left : &right;
                if (c.computes == NOBODY) {
                    EXPECT_FALSE(left.field.is_state_PLAY());
                    EXPECT_FALSE(right.field.is_state_PLAY());
                    // Both screens are ready for the next serve.
                    press(right);
                    run(msNow + 2 * delay + SETTLED);
                }
                Player* follower = master == &left ? &right : &left;
                expect_one_computing(*master, *follower);
                EXPECT_EQ(left.field.rallies.startsSent, right.field.rallies.startsReceived);
                EXPECT_EQ(right.field.rallies.startsSent, left.field.rallies.startsReceived);
                play_to_masters_point(*master, *follower);
            }
        }
    }
}
