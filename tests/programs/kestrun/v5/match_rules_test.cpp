// The rules two games settle their match by: every member of a group
// computes the same pairs from the server's welcome, joins and byes, an out
// counts only for the rally it names, and a winning serve voids every own
// serve it had not seen.

#include "kestrun/v5/MatchRules.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <algorithm>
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
    /// play, the first of them tells the sides, and the others wait, each
    /// behind the two players and those who came before it.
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
            EXPECT_EQ(roster.ahead_of(member), i < 2 ? QStringList() : order.mid(0, i));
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
    ledger.on_peer_serve(vx::math::ORIENT2D::LEFT);  // the peer's first serve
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

    // Two switches cross: the other's switch settles the sides before the
    // answer to ours comes; after a second switch of ours, the answer to
    // the first is stale and only the second's counts.
    sides.on_own_switch();
    sides.on_settled();
    EXPECT_TRUE(sides.may_switch());
    sides.on_own_switch();
    EXPECT_FALSE(sides.on_answer());
    EXPECT_TRUE(sides.on_answer());
    // An orientation nobody asked for counts as before.
    EXPECT_TRUE(sides.on_answer());
}

TEST(RallyLedgerTest, AWinningServeTakesBackEveryServeItHadNotSeen) {
    using vx::math::ORIENT2D::LEFT;
    using vx::math::ORIENT2D::RIGHT;
    RallyLedger ledger;
    for (const bool wonByUs : {true, false, true}) {
        ledger.count_start(false);
        ledger.on_own_serve(RIGHT);
        ledger.on_own_point(wonByUs);
    }
    EXPECT_TRUE(ledger.crossed_own_serve(1));
    EXPECT_FALSE(ledger.crossed_own_serve(3));
    // From the right, a start crossing them loses to none of them, from the
    // left it beats them all.
    EXPECT_EQ(ledger.crossed_serve_that_beats(0, RIGHT), RIGHT);
    EXPECT_EQ(ledger.crossed_serve_that_beats(0, LEFT), std::nullopt);
    // A start that had seen the first serve crossed the two after it.
    const std::vector<RallyLedger::OwnServe> taken = ledger.take_back_after(1);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].serve, 2);
    EXPECT_EQ(taken[0].wonByUs, false);
    EXPECT_EQ(taken[1].serve, 3);
    EXPECT_EQ(taken[1].wonByUs, true);
    // Once; and a beaten serve crosses nothing any more.
    EXPECT_TRUE(ledger.take_back_after(1).empty());
    EXPECT_FALSE(ledger.crossed_own_serve(1));

    // A serve from the left beats a crossing start from the right, also one
    // before a later serve from the right; `upTo` judges only those up to it.
    ledger.count_start(false);
    ledger.on_own_serve(LEFT);
    ledger.count_start(false);
    ledger.on_own_serve(RIGHT);
    EXPECT_EQ(ledger.crossed_serve_that_beats(3, RIGHT), LEFT);
    EXPECT_EQ(ledger.crossed_serve_that_beats(3, RIGHT, 3), std::nullopt);
}

TEST(RallyLedgerTest, AnOwnServeStaysUntilTheOtherPlayerHasSeenItHoweverManyCame) {
    struct Case {
        const char* what;
        int serves;
        /// The counts of the other player's starts and stops, in order.
        std::vector<int> seen;
        /// The count of the winning start that follows them.
        int winnerSeen;
        std::size_t voided;
    };
    const Case cases[] = {
        {"a stalled peer's start voids all 70 it crossed", 75, {5}, 5, 70},
        {"a silent peer's start voids all 1000", 1000, {}, 0, 1000},
        {"a stop that had seen 40 of 100", 100, {40}, 40, 60},
        {"counts that grow: only the serves after the last stay", 100, {10, 50, 90}, 90, 10},
        {"the peer saw every serve: none is crossed", 100, {100}, 100, 0},
        {"a count above the serves sent", 10, {1000}, 1000, 0},
        {"a lower count after a higher one finds the serves it saw gone", 100, {60, 20}, 20, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RallyLedger ledger;
        for (int i = 0; i < c.serves; ++i) {
            ledger.count_start(false);
            ledger.on_own_serve(vx::math::ORIENT2D::RIGHT);
            ledger.on_own_point(true);
        }
        // Only the other player's counts make the ledger shorter.
        EXPECT_EQ(ledger.ownServes.size(), static_cast<std::size_t>(c.serves));
        int highest = 0;
        for (const int seen : c.seen) {
            ledger.on_peer_saw(seen);
            highest = std::max(highest, std::min(seen, c.serves));
            EXPECT_EQ(ledger.ownServes.size(), static_cast<std::size_t>(c.serves - highest));
        }
        EXPECT_EQ(ledger.crossed_own_serve(c.winnerSeen), c.voided > 0);
        const std::vector<RallyLedger::OwnServe> voided = ledger.take_back_after(c.winnerSeen);
        ASSERT_EQ(voided.size(), c.voided);
        if (!voided.empty()) {
            EXPECT_EQ(voided.front().serve, c.serves - static_cast<int>(c.voided) + 1);
            EXPECT_EQ(voided.back().serve, c.serves);
        }
        EXPECT_TRUE(std::all_of(voided.begin(), voided.end(), [](const auto& s) { return s.wonByUs == true; }));
    }
}

TEST(MatchIdentityTest, OnlyTheMatchesOwnMessagesAndItsOpeningAreTaken) {
    const QString me = QStringLiteral("g1:carol");
    const auto payload = [](const char* cmd, const QJsonValue& match = QJsonValue::Undefined,
                            const QJsonValue& opens = QJsonValue::Undefined) {
        QJsonObject p{{"cmd", cmd}, {"orient", "LEFT"}};
        if (!match.isUndefined()) {
            p.insert("match", match);
        }
        if (!opens.isUndefined()) {
            p.insert("opens", opens);
        }
        return p;
    };
    using V = MatchIdentity::Verdict;

    MatchIdentity joiner;
    EXPECT_EQ(joiner.judge(payload("start", "aaaa"), me), V::Take);  // no match: the pair's own checks rule
    joiner.await_opening();
    EXPECT_FALSE(joiner.may_send());
    struct Case {
        const char* name;
        QJsonObject payload;
        V verdict;
    };
    const Case awaiting[] = {
        {"a start of an older match", payload("start", "aaaa"), V::Refuse},
        {"a start that names no match", payload("start"), V::Refuse},
        {"an answer of an older match", payload("orientation", "aaaa"), V::Refuse},
        {"an opening for another member", payload("orientation", "bbbb", "g1:bob"), V::Refuse},
        {"an opening with an empty token", payload("orientation", "", me), V::Refuse},
        {"an opening with no side to take", QJsonObject{{"cmd", "orientation"}, {"orient", "UP"}}, V::Refuse},
        {"an opening for this member", payload("orientation", "bbbb", me), V::Opens},
        {"an earlier version's side", payload("orientation"), V::Opens},
    };
    for (const auto& c : awaiting) {
        EXPECT_EQ(joiner.judge(c.payload, me), c.verdict) << c.name;
    }
    joiner.adopt(payload("orientation", "bbbb", me));
    EXPECT_TRUE(joiner.may_send());
    EXPECT_EQ(joiner.token(), "bbbb");
    const Case open[] = {
        {"a start of the match", payload("start", "bbbb"), V::Take},
        {"a start of an older match", payload("start", "aaaa"), V::Refuse},
        {"a token that is no text", payload("start", 7), V::Refuse},
        {"an earlier version's start", payload("start"), V::Take},
        {"the opening once more", payload("orientation", "bbbb", me), V::Take},
        {"a later opening for this member", payload("orientation", "cccc", me), V::Opens},
    };
    for (const auto& c : open) {
        EXPECT_EQ(joiner.judge(c.payload, me), c.verdict) << c.name;
    }

    // The member that opens takes no opening, and its tokens differ.
    MatchIdentity opener;
    const QString first = opener.open_own();
    EXPECT_EQ(first.size(), 16);
    EXPECT_EQ(opener.judge(payload("orientation", "cccc", me), me), V::Refuse);
    EXPECT_EQ(opener.judge(payload("stop", first), me), V::Take);
    EXPECT_NE(opener.open_own(), first);
    opener.close();
    EXPECT_EQ(opener.get(), MatchIdentity::State::None);
    EXPECT_TRUE(opener.token().isEmpty());
}
