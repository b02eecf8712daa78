// The rules two games settle their match by: every member of a group
// computes the same pairs from the server's welcome, joins and byes, and an
// out counts only for the rally it names.

#include "kestrun/v5/MatchRules.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

using namespace kestrun::v5;

namespace {

/// A server of one group and each member's roster as the server's messages
/// build it: the newcomer's welcome lists those present in login order, the
/// others get its join; a leaver's bye reaches those left.
class Group {
public:
    void login(const QString& member) {
        std::vector<QString> present(order.begin(), order.end());
        present.push_back(member);
        for (const QString& other : std::as_const(order)) {
            rosters[other].on_join(member);
        }
        order.append(member);
        rosters[member].on_welcome(member, present);
    }

    void leave(const QString& member) {
        order.removeOne(member);
        rosters.remove(member);
        for (const QString& other : std::as_const(order)) {
            rosters[other].on_bye(member);
        }
    }

    /// Every member agrees: pairs are mutual, the first two in login order
    /// play, the first of them tells the sides, and the others wait.
    void expect_agreed() const {
        for (qsizetype i = 0; i < order.size(); ++i) {
            const QString& member = order.at(i);
            SCOPED_TRACE(member.toStdString());
            const GroupRoster& roster = rosters[member];
            EXPECT_EQ(roster.members(), order);
            const QString expected = i == 0 && order.size() > 1 ? order.at(1) : i == 1 ? order.at(0) : QString();
            EXPECT_EQ(roster.opponent_of(member), expected);
            if (!expected.isEmpty()) {
                EXPECT_EQ(rosters[expected].opponent_of(expected), member);
            }
            EXPECT_EQ(roster.tells_sides(member), i == 0 && order.size() > 1);
        }
    }

private:
    QStringList order;
    QMap<QString, GroupRoster> rosters;
};

}  // namespace

TEST(GroupRosterTest, EveryMemberComputesTheSamePairsWhateverTheOrderOfArrivalsAndDepartures) {
    // "+name" logs in, "-name" leaves.
    const std::vector<std::vector<std::string>> scripts = {
        // Alice and bob play, carol waits; bob leaves and carol plays alice;
        // dave comes and waits.
        {"+alice", "+bob", "+carol", "-bob", "+dave"},
        {"+alice", "+bob", "+carol", "+dave", "-alice", "-carol", "+bob2", "-bob"},
        {"+alice", "+bob", "+carol", "+dave", "-dave", "-carol", "+carol", "-alice", "-bob"},
        {"+alice", "-alice", "+bob", "+alice", "+carol", "-bob", "-alice", "+dave", "+erin"},
        {"+alice", "+bob", "-bob", "-alice", "+carol", "+dave", "+alice", "-dave"},
    };
    for (const auto& script : scripts) {
        Group group;
        for (const std::string& step : script) {
            SCOPED_TRACE(step);
            const QString member = QStringLiteral("g1:") + QString::fromStdString(step.substr(1));
            if (step[0] == '+') {
                group.login(member);
            } else {
                group.leave(member);
            }
            group.expect_agreed();
        }
    }
}

TEST(GroupRosterTest, AWelcomeListsOnlyTheOwnGroupEachOnceWithTheNewcomerLast) {
    GroupRoster roster;
    roster.on_welcome("g1:carol", {"g1:carol", "g2:eve", "g1:alice", "g1:alice", "bob", "g1:bob"});
    EXPECT_EQ(roster.members(), (QStringList{"g1:alice", "g1:bob", "g1:carol"}));
    EXPECT_EQ(roster.opponent_of("g1:carol"), QString());
    EXPECT_FALSE(roster.on_join("g2:eve"));
    EXPECT_FALSE(roster.on_join("g1:bob"));
    EXPECT_FALSE(roster.on_bye("g1:nobody"));
    EXPECT_TRUE(roster.on_bye("g1:alice"));
    EXPECT_EQ(roster.opponent_of("g1:carol"), "g1:bob");
    EXPECT_FALSE(roster.tells_sides("g1:carol"));
    EXPECT_TRUE(roster.tells_sides("g1:bob"));

    roster.clear();
    EXPECT_FALSE(roster.on_join("g1:alice"));
    EXPECT_TRUE(roster.members().isEmpty());
}

TEST(RallyLedgerTest, AnOutCountsOnceAndOnlyForThePeersServeThisSideFollows) {
    RallyLedger ledger;
    EXPECT_FALSE(ledger.takes_peer_out(0));
    ledger.count_start(true);
    ledger.on_peer_serve();  // the peer's first serve
    // This side stops it and serves: the out it owes stays owed.
    ledger.count_start(false);
    ledger.on_own_serve(vx::math::ORIENT2D::LEFT);
    EXPECT_FALSE(ledger.takes_peer_out(0));  // stale
    EXPECT_FALSE(ledger.takes_peer_out(2));  // from the future
    EXPECT_TRUE(ledger.takes_peer_out(1));
    EXPECT_FALSE(ledger.takes_peer_out(1));  // once

    // A refused start counts, but its rally is not followed.
    ledger.count_start(true);
    EXPECT_FALSE(ledger.takes_peer_out(2));
    EXPECT_TRUE(ledger.crossed_own_serve(0));
    EXPECT_FALSE(ledger.crossed_own_serve(1));
    EXPECT_TRUE(RallyLedger::wins_crossing(vx::math::ORIENT2D::LEFT, vx::math::ORIENT2D::RIGHT));
    EXPECT_FALSE(RallyLedger::wins_crossing(vx::math::ORIENT2D::RIGHT, vx::math::ORIENT2D::LEFT));

    ledger.reset();
    EXPECT_EQ(ledger.startsSent, 0);
    EXPECT_FALSE(ledger.takes_peer_out(1));
}

TEST(SideSettlementTest, APairsLaterMemberWaitsAndOneSwitchIsOpenAtATime) {
    SideSettlement sides;
    EXPECT_TRUE(sides.may_serve());
    sides.on_pair(false);
    EXPECT_FALSE(sides.may_serve());
    EXPECT_FALSE(sides.may_switch());
    sides.on_settled();
    EXPECT_TRUE(sides.may_serve());
    sides.on_own_switch();
    // Our switch reaches the peer before our serve: serving is fine.
    EXPECT_TRUE(sides.may_serve());
    EXPECT_FALSE(sides.may_switch());
    EXPECT_TRUE(sides.serve_crossed_own_switch());
    sides.on_unpaired();
    EXPECT_TRUE(sides.may_switch());
    sides.on_pair(true);
    EXPECT_TRUE(sides.may_serve());
}
