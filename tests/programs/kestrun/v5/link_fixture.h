#pragma once
// Game windows that reach the test chat server each through a slow link of
// its own (a DelayLink with its own one-way delay), as players far from the
// server and from each other would. The receiving player always misses the
// ball (dodge.h).

#include "dodge.h"
#include "window_fixture.h"

#include "chatserver/ChatServer.h"
#include "chatserver/TestCertificate.h"
#include "support/DelayLink.h"
#include "support/test_env.h"
#include "vx/tools/GSettings.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QTimer>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace kestrun::v5::test {

/// A window's points, as it shows them.
struct Score {
    unsigned int me = 0;
    unsigned int opponent = 0;
};

class LinkTest : public WindowTest {
protected:
    struct Member {
        QString name;
        std::unique_ptr<vx::test::DelayLink> link;
        /// Declared after its link: the window goes first.
        std::unique_ptr<Window> window;
    };

    /// Long enough for a login and a pairing over the slowest link.
    static constexpr int kWaitMs = 10000;
    static constexpr const char* kGroup = "g1";

    static void SetUpTestSuite() {
        WindowTest::SetUpTestSuite();
        vx::test::TestCertificate::trusted();
    }

    void SetUp() override {
        vx::qt::GSettings::instance().clear_config();
        const vx::test::TestCertificate& cert = vx::test::TestCertificate::trusted();
        ASSERT_TRUE(cert.is_valid());
        server = std::make_unique<vx::test::ChatServer>(cert.certificate, cert.key);
        ASSERT_TRUE(server->listen(0));
        dodger.setTimerType(Qt::PreciseTimer);
        dodger.setInterval(2);
        QObject::connect(&dodger, &QTimer::timeout, [this] { dodge(); });
        dodger.start();
    }

    void TearDown() override {
        dodger.stop();
        members.clear();
        qunsetenv("KESTRUN_LOCAL_PORT");
    }

    static QString user(const QString& name) { return QString(kGroup) + ":" + name; }

    /// Builds the window of `name` behind a link of `delayMs`, with a ball
    /// travel time of `travelMs`, and logs it in; does not wait.
    Window& join(const QString& name, int delayMs, int travelMs = 200) {
        Member member;
        member.name = name;
        member.link = std::make_unique<vx::test::DelayLink>(server->port(), delayMs);
        EXPECT_TRUE(member.link->listen());
        // The window takes the local server's port when it is built.
        qputenv("KESTRUN_LOCAL_PORT", QByteArray::number(member.link->port()));
        member.window = make_window();
        // The serve's own dodge: the rally's first frame may come late and
        // carry the ball to the paddle before the dodger's timer runs.
        PlayField* field = member.window->playField;
        field->listener_started += [field](const vx::net::CONTROL_OWNER&) { test::dodge(*field); };
        member.window->set_travel_time(travelMs);
        member.window->post_after_ini(user(name), "pw-" + name, "localhost", true);
        members.push_back(std::move(member));
        return *members.back().window;
    }

    /// Joins and waits for the server's welcome to reach the window.
    bool join_welcomed(const QString& name, int delayMs, int travelMs = 200) {
        Window& w = join(name, delayMs, travelMs);
        return vx::test::wait_until([&] { return w.flagLoggedIn; }, kWaitMs);
    }

    /// The window closes its connection; it is gone once the server has
    /// seen it leave.
    bool leave(const QString& name) {
        window_of(name).disconnect();
        const bool gone =
            vx::test::wait_until([&] { return !server->members(kGroup).contains(user(name)); }, kWaitMs);
        members.erase(std::find_if(members.begin(), members.end(), [&](const Member& m) { return m.name == name; }));
        return gone;
    }

    Window& window_of(const QString& name) {
        auto it = std::find_if(members.begin(), members.end(), [&](const Member& m) { return m.name == name; });
        EXPECT_NE(it, members.end()) << name.toStdString();
        return *it->window;
    }

    /// Alice and bob, each behind its own link, play each other with the
    /// given ball travel time, alice on the left.
    bool pair_up(int aliceDelayMs, int bobDelayMs, int travelMs) {
        if (!join_welcomed("alice", aliceDelayMs, travelMs) || !join_welcomed("bob", bobDelayMs, travelMs)) {
            return false;
        }
        Window& a = window_of("alice");
        Window& b = window_of("bob");
        return vx::test::wait_until(
            [&] {
                return a.playField->is_state_2_players() && b.playField->is_state_2_players() &&
                       a.playField->is_left_side() && !b.playField->is_left_side();
            },
            kWaitMs);
    }

    /// Presses start/stop in `w` after `ms`, on the wall clock.
    void press_at(Window& w, int ms) {
        ++pressesDue;
        QTimer::singleShot(ms, Qt::PreciseTimer, &w, [this, &w] {
            --pressesDue;
            w.on_start_stop();
        });
    }

    /// The longest way a message takes from one player to another.
    int one_way_ms() const {
        std::vector<int> delays;
        for (const Member& m : members) {
            delays.push_back(m.link->delay());
        }
        std::sort(delays.rbegin(), delays.rend());
        return delays.empty() ? 0 : delays.size() == 1 ? delays[0] : delays[0] + delays[1];
    }

    /// Waits until no rally runs, no press is due and no link holds a byte,
    /// and that has lasted two one-way delays: nothing is on its way. Fails
    /// naming what still moves. The windows' pings, which would keep a slow
    /// link busy for good, pause meanwhile.
    ::testing::AssertionResult wait_quiet() {
        const PingPause pause(members);
        const int hold = 2 * one_way_ms() + 150;
        QElapsedTimer calm;
        const bool quiet = vx::test::wait_until(
            [&] {
                if (!is_calm()) {
                    calm.invalidate();
                    return false;
                }
                if (!calm.isValid()) {
                    calm.start();
                }
                return calm.elapsed() >= hold;
            },
            hold + 8000);
        if (quiet) {
            return ::testing::AssertionSuccess();
        }
        ::testing::AssertionResult failure = ::testing::AssertionFailure() << "never quiet:";
        for (const Member& m : members) {
            if (m.window->playField->is_state_PLAY()) {
                failure << " " << m.name.toStdString() << "'s screen runs a rally"
                        << (m.window->playField->is_master() ? " it computes;" : " it follows;");
            }
            if (!m.link->idle()) {
                failure << " " << m.name.toStdString() << "'s link holds bytes;";
            }
        }
        return failure << (pressesDue > 0 ? " a press is due" : "");
    }

    static Score score(const Window& w) { return {w.me.countPoints, w.opponent.countPoints}; }
    static unsigned int points(const Window& w) { return w.me.countPoints + w.opponent.countPoints; }
    /// The points `w` counted since it showed `before`.
    static unsigned int gained(const Window& w, Score before) { return points(w) - before.me - before.opponent; }

    /// Two players who agree on their match: each other's opponents on
    /// opposite sides, each player's name and points written over its own
    /// half on both screens, and the same points won on both screens since
    /// they showed `aBefore` and `bBefore`.
    static void expect_agree(const Window& a, const Window& b, Score aBefore = {}, Score bBefore = {}) {
        SCOPED_TRACE(a.user.toStdString() + " and " + b.user.toStdString());
        EXPECT_EQ(a.opponent.name.toStdString(), b.user.toStdString());
        EXPECT_EQ(b.opponent.name.toStdString(), a.user.toStdString());
        EXPECT_NE(a.playField->sideOwn, b.playField->sideOwn);
        expect_names_over_own_halves(a);
        expect_names_over_own_halves(b);
        EXPECT_EQ(a.me.countPoints - aBefore.me, b.opponent.countPoints - bBefore.opponent);
        EXPECT_EQ(a.opponent.countPoints - aBefore.opponent, b.me.countPoints - bBefore.me);
    }

    /// `w` writes "name:points" of its player over the half it plays and of
    /// its opponent over the other half.
    static void expect_names_over_own_halves(const Window& w) {
        const vx::math::ORIENT2D::Type own = w.playField->sideOwn;
        const auto shown = [](const QString& name, unsigned int points) {
            return (name.mid(name.indexOf(u':') + 1) + ":" + QString::number(points)).toStdString();
        };
        SCOPED_TRACE(w.user.toStdString() + " plays " + vx::math::ORIENT2D::to_string(own));
        EXPECT_EQ(w.playField->text_over(own).toStdString(), shown(w.user, w.me.countPoints));
        EXPECT_EQ(w.playField->text_over(vx::math::ORIENT2D::get_opposite(own)).toStdString(),
                  shown(w.opponent.name, w.opponent.countPoints));
    }

    std::unique_ptr<vx::test::ChatServer> server;
    std::vector<Member> members;

private:
    /// Stops the windows' pings while it lives.
    class PingPause {
    public:
        explicit PingPause(const std::vector<Member>& members) {
            for (const Member& m : members) {
                if (m.window->timerServerWatch.isActive()) {
                    m.window->timerServerWatch.stop();
                    paused.push_back(&m.window->timerServerWatch);
                }
            }
        }
        ~PingPause() {
            for (QTimer* timer : paused) {
                timer->start();
            }
        }
        PingPause(const PingPause&) = delete;
        PingPause& operator=(const PingPause&) = delete;

    private:
        std::vector<QTimer*> paused;
    };

    bool is_calm() const {
        return pressesDue == 0 && std::none_of(members.begin(), members.end(), [](const Member& m) {
                   return m.window->playField->is_state_PLAY() || !m.link->idle();
               });
    }

    void dodge() {
        for (const Member& m : members) {
            test::dodge(*m.window->playField);
        }
    }

    QTimer dodger;
    int pressesDue = 0;
};

}  // namespace kestrun::v5::test
