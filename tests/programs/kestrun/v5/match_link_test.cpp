// Game windows through the test chat server, each behind a slow link of its
// own: however slow the links and however the presses fall within them, two
// players end on opposite sides with the same score on both screens, and a
// group pairs its first two members with each other and lets the others
// wait.

#include "link_fixture.h"

#include "vx/qt/components/GLineEdit.h"

#include "support/test_env.h"

#include <QElapsedTimer>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

using namespace kestrun::v5;
using kestrun::v5::test::LinkTest;
using kestrun::v5::test::Score;
using vx::test::wait_until;

namespace {

int share_of(int ms, double share) { return static_cast<int>(std::lround(ms * share)); }

std::string percent(double share) { return std::to_string(static_cast<int>(std::lround(share * 100))); }

}  // namespace

// A newcomer presses start soon after the welcome that names its opponent,
// before or after that opponent's side has reached it.
class NewcomerPress : public LinkTest, public ::testing::WithParamInterface<std::tuple<int, int, double>> {};

TEST_P(NewcomerPress, TheNewcomersServeIsPlayedFromTheOtherSide) {
    const auto [aliceDelay, bobDelay, roundTrips] = GetParam();
    ASSERT_TRUE(join_welcomed("alice", aliceDelay));
    Window& bob = join("bob", bobDelay);
    ASSERT_TRUE(wait_until([&] { return bob.flagLoggedIn; }, kWaitMs));
    if (roundTrips == 0.0 && aliceDelay > 0) {
        // Alice's side cannot have reached him yet: the press waits, and
        // the field says so.
        bob.playField->textMessage.clear();
        bob.on_start_stop();
        EXPECT_FALSE(bob.playField->is_state_PLAY());
        EXPECT_FALSE(bob.playField->textMessage.isEmpty());
    } else {
        press_at(bob, share_of(2 * (aliceDelay + bobDelay), roundTrips));
    }
    ASSERT_TRUE(wait_quiet());
    Window& alice = window_of("alice");
    expect_agree(alice, bob);
    EXPECT_EQ(points(alice), 1u);
    EXPECT_EQ(points(bob), 1u);
}

std::string newcomer_case(const ::testing::TestParamInfo<NewcomerPress::ParamType>& info) {
    const auto [aliceDelay, bobDelay, roundTrips] = info.param;
    return "alice" + std::to_string(aliceDelay) + "ms_bob" + std::to_string(bobDelay) + "ms_pressAt" +
           percent(roundTrips) + "pcOfRoundTrip";
}

/// Alice behind each delay with bob next to the server: bob presses at 0, a
/// half and one round trip after his welcome (only at 0 where there is no
/// delay). A slow newcomer gets her side just behind his welcome, on the
/// same link: he presses at once.
std::vector<NewcomerPress::ParamType> newcomer_cases() {
    std::vector<NewcomerPress::ParamType> cases;
    for (const int aliceDelay : {0, 150, 300, 500, 1000}) {
        for (const double roundTrips : {0.0, 0.5, 1.0}) {
            if (roundTrips == 0.0 || aliceDelay > 0) {
                cases.emplace_back(aliceDelay, 0, roundTrips);
            }
        }
    }
    cases.emplace_back(0, 300, 0.0);
    cases.emplace_back(150, 300, 0.0);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Links, NewcomerPress, ::testing::ValuesIn(newcomer_cases()), newcomer_case);

// Both players press start within one delay of each other, so that each
// serve is on its way when the other is sent: alice, on the left, is behind
// the link, bob next to the server.
class CrossingServes : public LinkTest, public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(CrossingServes, OneOfTwoServesThatCrossIsPlayedAndCountedOnBothScreens) {
    const auto [delay, travel] = GetParam();
    ASSERT_TRUE(pair_up(delay, 0, travel));
    ASSERT_TRUE(wait_quiet());
    Window& alice = window_of("alice");
    Window& bob = window_of("bob");
    const struct {
        const char* name;
        /// Press times as shares of the delay.
        double alice;
        double bob;
    } cases[] = {
        {"both at once", 0.0, 0.0},
        {"bob half a delay later", 0.0, 0.5},
        {"alice half a delay later", 0.5, 0.0},
    };
    for (const auto& c : cases) {
        if (delay == 0 && (c.alice > 0.0 || c.bob > 0.0)) {
            continue;
        }
        SCOPED_TRACE(c.name);
        const Score aliceBefore = score(alice);
        const Score bobBefore = score(bob);
        press_at(alice, share_of(delay, c.alice));
        press_at(bob, share_of(delay, c.bob));
        ASSERT_TRUE(wait_quiet());
        expect_agree(alice, bob, aliceBefore, bobBefore);
        // The serve that lost the crossing leaves no point behind.
        EXPECT_EQ(gained(alice, aliceBefore), 1u);
        EXPECT_EQ(gained(bob, bobBefore), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Links, CrossingServes,
                         ::testing::Combine(::testing::Values(0, 150, 300, 500, 1000), ::testing::Values(200, 1000)),
                         [](const auto& info) {
                             return "delay" + std::to_string(std::get<0>(info.param)) + "ms_travel" +
                                    std::to_string(std::get<1>(info.param)) + "ms";
                         });

// Alice serves; bob, behind the link with her, stops the rally while it
// runs on his screen, and may serve again, while her out is on its way to
// him or crosses his stop.
class StopWithinTheDelay : public LinkTest, public ::testing::WithParamInterface<int> {};

TEST_P(StopWithinTheDelay, TheOutOfTheStoppedRallyStillCountsOnBothScreens) {
    const int delay = GetParam();
    ASSERT_TRUE(pair_up(delay, 0, 200));
    ASSERT_TRUE(wait_quiet());
    Window& alice = window_of("alice");
    Window& bob = window_of("bob");
    const struct {
        const char* name;
        /// Bob's presses as shares of the time from when her serve has
        /// reached him and her out is on its way, to when that out reaches
        /// him (early in it, so that a busy machine still presses in time);
        /// or else, in ms after her serve reached him.
        bool whileOutOnItsWay;
        std::vector<double> presses;
        /// Rallies that end in a point: hers, and his own serve's.
        unsigned int rallies;
    } cases[] = {
        {"bob stops and serves before her out reaches him", true, {0.2, 0.45}, 2},
        {"bob stops before her out reaches him", true, {0.4}, 1},
        {"bob stops and serves as her serve reaches him", false, {20, 60}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Score aliceBefore = score(alice);
        const Score bobBefore = score(bob);
        QElapsedTimer clock;
        clock.start();
        alice.on_start_stop();
        qint64 outAt = -1;
        ASSERT_TRUE(wait_until(
            [&] {
                if (outAt < 0 && gained(alice, aliceBefore) == 1) {
                    outAt = clock.elapsed();
                }
                return bob.playField->is_state_PLAY() && (outAt >= 0 || !c.whileOutOnItsWay);
            },
            kWaitMs));
        // Her out left her screen at outAt and is `delay` on its way to him.
        const qint64 left = outAt + delay - clock.elapsed();
        if (c.whileOutOnItsWay) {
            ASSERT_GT(left, 50);
        }
        for (const double at : c.presses) {
            press_at(bob, c.whileOutOnItsWay ? share_of(static_cast<int>(left), at) : static_cast<int>(at));
        }
        ASSERT_TRUE(wait_quiet());
        expect_agree(alice, bob, aliceBefore, bobBefore);
        EXPECT_EQ(gained(alice, aliceBefore), c.rallies);
        EXPECT_EQ(gained(bob, bobBefore), c.rallies);
    }
}

INSTANTIATE_TEST_SUITE_P(Links, StopWithinTheDelay, ::testing::Values(150, 300, 500, 1000),
                         [](const auto& info) { return "delay" + std::to_string(info.param) + "ms"; });

// Members of one group arrive and leave in turn: after each step the first
// two present play each other, on opposite sides, and everyone else waits.
class GroupPairs : public LinkTest {
protected:
    struct Step {
        /// `name` arrives behind a link of `delay`, or else leaves.
        bool arrives;
        const char* name;
        int delay = 0;
    };

    static Step arrive(const char* name, int delay = 0) { return {true, name, delay}; }
    static Step depart(const char* name) { return {false, name}; }

    /// Whether every window plays the member the server's order pairs it with.
    bool paired_in_order() {
        const QStringList order = server->members(kGroup);
        for (const Member& m : members) {
            const Window& w = *m.window;
            const qsizetype at = order.indexOf(w.user);
            const bool plays = at >= 0 && at < 2 && order.size() >= 2;
            const QString partner = plays ? order.at(1 - at) : QString();
            if (w.opponent.name != partner || w.playField->is_state_2_players() != plays ||
                w.indicator->text() != (plays ? "2" : "1")) {
                return false;
            }
        }
        return true;
    }

    void expect_paired_in_order() {
        const QStringList order = server->members(kGroup);
        SCOPED_TRACE(order.join(", ").toStdString());
        for (const Member& m : members) {
            const Window& w = *m.window;
            SCOPED_TRACE(w.user.toStdString());
            const qsizetype at = order.indexOf(w.user);
            const bool plays = at >= 0 && at < 2 && order.size() >= 2;
            EXPECT_EQ(w.opponent.name.toStdString(), plays ? order.at(1 - at).toStdString() : "");
            EXPECT_EQ(w.playField->is_state_2_players(), plays);
            EXPECT_EQ(w.indicator->text().toStdString(), plays ? "2" : "1");
        }
        if (order.size() >= 2) {
            expect_agree(window_of(name_of(order.at(0))), window_of(name_of(order.at(1))));
        }
    }

    static QString name_of(const QString& member) { return member.section(':', 1); }

    void run(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(step.arrives ? "+" : "-") + step.name);
            if (step.arrives) {
                ASSERT_TRUE(join_welcomed(step.name, step.delay));
                ASSERT_TRUE(wait_until([&] { return server->members(kGroup).contains(user(step.name)); }, kWaitMs));
            } else {
                ASSERT_TRUE(leave(step.name));
            }
            wait_until([&] { return paired_in_order(); }, 2 * one_way_ms() + 3000);
            ASSERT_TRUE(wait_quiet());
            expect_paired_in_order();
        }
        // The pair plays a rally; the others see none of it.
        const QStringList order = server->members(kGroup);
        ASSERT_GE(order.size(), 2);
        Window& first = window_of(name_of(order.at(0)));
        Window& second = window_of(name_of(order.at(1)));
        first.on_start_stop();
        ASSERT_TRUE(wait_quiet());
        expect_agree(first, second);
        EXPECT_EQ(points(first), 1u);
        for (const Member& m : members) {
            if (m.window.get() != &first && m.window.get() != &second) {
                EXPECT_EQ(points(*m.window), 0u) << m.name.toStdString();
            }
        }
    }
};

TEST_F(GroupPairs, AWaitingMemberTakesTheLeaversPlaceAndANewcomerWaits) {
    run({arrive("alice"), arrive("bob"), arrive("carol"), depart("bob"), arrive("dave")});
}

TEST_F(GroupPairs, TheSecondTakesOverWhenTheFirstLeaves) {
    run({arrive("alice"), arrive("bob"), arrive("carol"), depart("alice")});
}

TEST_F(GroupPairs, AWaitingMembersDepartureLeavesTheMatch) {
    run({arrive("alice"), arrive("bob"), arrive("carol"), arrive("dave"), depart("carol"), depart("dave")});
}

TEST_F(GroupPairs, InFourTheNextInOrderFillsEachPlace) {
    run({arrive("alice"), arrive("bob"), arrive("carol"), arrive("dave"), depart("alice"), depart("carol"),
         arrive("alice")});
}

TEST_F(GroupPairs, SlowMembersPairLikeAnyOther) {
    run({arrive("alice", 300), arrive("bob"), arrive("carol", 300), depart("bob"), arrive("bob", 150)});
}

TEST_F(GroupPairs, ALeaverWhoComesBackWaits) {
    run({arrive("alice"), arrive("bob"), arrive("carol"), depart("alice"), arrive("alice")});
}
