// The test chat server's rules, each tried on the unit that keeps it, with
// plain values and the time passed in: no socket.

#include "chatserver/Admission.h"
#include "chatserver/Allowance.h"
#include "chatserver/MemberWatch.h"
#include "chatserver/MemoryBudget.h"
#include "chatserver/Roster.h"
#include "chatserver/ServerLog.h"

#include <gtest/gtest.h>

using namespace vx::test;

namespace {

const QHostAddress kA("10.0.0.1");
const QHostAddress kB("10.0.0.2");
const QHostAddress kC("10.0.0.3");

}  // namespace

TEST(AdmissionTest, AnAddressFullOfWaitingConnectionsIsRefusedWithOneLineARun) {
    Admission admission({5000, 10000, 3, 100});
    for (ConnectionId id = 1; id <= 3; ++id) {
        ASSERT_TRUE(admission.admit(id, kA, 0).admitted);
    }
    const Admission::Verdict first = admission.admit(4, kA, 0);
    EXPECT_FALSE(first.admitted);
    EXPECT_TRUE(first.tellCrowded);
    const Admission::Verdict second = admission.admit(5, kA, 0);
    EXPECT_FALSE(second.admitted);
    EXPECT_FALSE(second.tellCrowded);
    EXPECT_TRUE(admission.admit(6, kB, 0).admitted) << "another address keeps its places";
    // A login frees its place, and a new run is told of again.
    admission.leave(2);
    EXPECT_TRUE(admission.admit(7, kA, 0).admitted);
    EXPECT_TRUE(admission.admit(8, kA, 0).tellCrowded);
    EXPECT_EQ(admission.waiting_count(kA), 3);
    EXPECT_EQ(admission.waiting_count(), 4);
}

TEST(AdmissionTest, WhenAllPlacesAreTakenTheOldestOfTheAddressThatHoldsTheMostGivesWay) {
    Admission admission({5000, 10000, 8, 4});
    admission.admit(1, kB, 0);
    admission.admit(2, kA, 10);
    admission.admit(3, kA, 20);
    admission.admit(4, kA, 30);
    const Admission::Verdict full = admission.admit(5, kC, 40);
    EXPECT_TRUE(full.admitted);
    EXPECT_EQ(full.displaced, ConnectionId{2});
    EXPECT_EQ(full.displacedAddress, kA);
    EXPECT_TRUE(full.tellFull);
    EXPECT_FALSE(admission.is_waiting(2));
    const Admission::Verdict again = admission.admit(6, kC, 50);
    EXPECT_EQ(again.displaced, ConnectionId{3});
    EXPECT_FALSE(again.tellFull) << "one line while full";
    // Room again ends the run: the next time it fills is told of.
    admission.leave(6);
    EXPECT_FALSE(admission.admit(7, kB, 60).displaced);
    EXPECT_TRUE(admission.admit(8, kB, 70).tellFull);
}

TEST(AllowanceTest, MessagesPassUpToTwoSecondsWorthThenARunOverTheRateClosesAtItsBound) {
    const Allowance::Bounds bounds{10, 1000, 3};
    Allowance allowance(bounds, 0);
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(allowance.spend(bounds, 1, 1, 0).passed) << i;
    }
    const Allowance::Verdict first = allowance.spend(bounds, 1, 1, 0);
    EXPECT_FALSE(first.passed);
    EXPECT_TRUE(first.firstOverRate);
    EXPECT_FALSE(first.close);
    // What refills in 100 ms passes, and the run goes on until it is full.
    EXPECT_TRUE(allowance.spend(bounds, 1, 1, 100).passed);
    const Allowance::Verdict second = allowance.spend(bounds, 1, 1, 100);
    EXPECT_FALSE(second.firstOverRate);
    EXPECT_FALSE(second.close);
    EXPECT_TRUE(allowance.spend(bounds, 1, 1, 100).close);
}

TEST(AllowanceTest, BytesCountForEachReceiverAndAFullAllowanceEndsTheRun) {
    const Allowance::Bounds bounds{1000, 1000, 100};
    Allowance allowance(bounds, 0);
    EXPECT_TRUE(allowance.spend(bounds, 500, 4, 0).passed) << "2000 bytes: all that is saved";
    EXPECT_TRUE(allowance.spend(bounds, 1, 0, 0).firstOverRate) << "to nobody counts once, and finds it spent";
    EXPECT_TRUE(allowance.spend(bounds, 5000, 1, 500).passed) << "above zero, it takes the whole cost";
    EXPECT_FALSE(allowance.spend(bounds, 1, 1, 500).firstOverRate) << "the same run";
    EXPECT_FALSE(allowance.spend(bounds, 1, 1, 5000).passed) << "back at zero, not above it";
    EXPECT_TRUE(allowance.spend(bounds, 2000, 1, 7000).passed) << "full again";
    EXPECT_TRUE(allowance.spend(bounds, 1, 1, 7000).firstOverRate) << "a new run";
}

TEST(MemoryBudgetTest, CountsWhatEachConnectionHoldsWhereItIsHeld) {
    MemoryBudget budget({100, 1000});
    budget.count_socket(1, 50, 10, 5);
    EXPECT_EQ(budget.holds(1), 50 + 10 * MemoryBudget::unreadCost + 5);
    budget.count_frame(1, 20, false);
    budget.count_frame(1, 20, false);
    EXPECT_EQ(budget.holds(1), 75 + 40 * MemoryBudget::unfinishedCost);
    budget.count_frame(1, 20, true);
    EXPECT_EQ(budget.holds(1), 75);
    EXPECT_FALSE(budget.backlogged(1));
    budget.count_socket(1, 101, 0, 0);
    EXPECT_TRUE(budget.backlogged(1));
    budget.count_socket(2, 7, 0, 0);
    EXPECT_EQ(budget.connections(), 108);
    budget.forget(1);
    EXPECT_EQ(budget.connections(), 7);
    EXPECT_EQ(budget.holds(1), 0);
}

TEST(MemoryBudgetTest, TheConnectionThatHoldsTheMostGivesWayAndWhatNeverFitsCostsNobody) {
    MemoryBudget budget({10000, 1000});
    budget.count_socket(1, 300, 0, 0);
    budget.count_socket(2, 400, 0, 0);
    budget.count_socket(3, 400, 0, 0);
    budget.count_socket(4, 0, 0, 0);
    EXPECT_FALSE(budget.fits(0, 0));
    EXPECT_EQ(budget.most(), ConnectionId{2}) << "of two that hold as much, the first accepted";
    budget.forget(2);
    EXPECT_TRUE(budget.fits(200, 100));
    EXPECT_FALSE(budget.fits(201, 100));
    EXPECT_TRUE(budget.could_fit(900, 100));
    EXPECT_FALSE(budget.could_fit(901, 100)) << "not even with every connection gone";
    budget.forget(1);
    budget.forget(3);
    EXPECT_EQ(budget.most(), std::nullopt) << "one that holds nothing frees nothing";
}

TEST(ServerLogTest, ALineOverTheBoundIsCountedAndTheCountWrittenWhenTheSecondEnds) {
    QStringList sunk;
    ServerLog log(2, [&sunk](const QString& line) { sunk << line; });
    EXPECT_EQ(log.note("one", 5000), -1);
    EXPECT_EQ(log.note("two", 5100), -1);
    EXPECT_EQ(log.note("three", 5400), 600) << "the count is due at the second's end";
    EXPECT_EQ(log.note("four", 5500), -1);
    log.always("dropped, whatever the bound");
    log.flush();
    log.flush();
    EXPECT_EQ(log.note("five", 6000), -1);
    EXPECT_EQ(sunk, (QStringList{"one", "two", "dropped, whatever the bound",
                                 "2 more lines in the last second not written: at most 2 are written a second",
                                 "five"}));
    EXPECT_EQ(log.lines(), sunk);
}

TEST(ServerLogTest, KeepsTheNewestLinesEachCut) {
    ServerLog log(1'000'000, [](const QString&) {});
    log.note(QString(ServerLog::lineMax + 5, 'x'), 0);
    EXPECT_EQ(log.lines().front().size(), ServerLog::lineMax + 1);
    EXPECT_TRUE(log.lines().front().endsWith(QString::fromUtf8("…")));
    for (int i = 0; i < ServerLog::kept; ++i) {
        log.note(QString::number(i), 0);
    }
    EXPECT_EQ(log.lines().size(), ServerLog::kept);
    EXPECT_EQ(log.lines().front(), "0");
    EXPECT_EQ(log.bytes(), [&log] {
        qint64 bytes = 0;
        for (const QString& line : log.lines()) {
            bytes += line.size() * 2;
        }
        return bytes;
    }());
}

namespace {

class RosterTest : public ::testing::Test {
protected:
    /// Logs connection `id` from `address` in as `name` with `password`; why
    /// not, empty when it did; "claims" when it waits for the holder.
    QString log_in(ConnectionId id, const QString& name, const QString& password = "pw",
                   const QHostAddress& address = kA) {
        Roster::Login login = roster.login(name, password);
        const Roster::Verdict verdict = roster.weigh(id, address, login);
        if (verdict.holder) {
            return roster.watch().claim(id, *verdict.holder, now) ? "claims" : "no claim";
        }
        QString refusal = verdict.refusal;
        if (refusal.isEmpty()) {
            refusal = roster.bind(login, address);
        }
        if (refusal.isEmpty()) {
            roster.join(id, login, address, now);
        }
        return refusal;
    }

    qint64 now = 0;
    Roster roster{Roster::Bounds{3, 2, 100, 100, {}}};
};

}  // namespace

TEST_F(RosterTest, RefusesWhatTheRulesRefuseWithTheirTexts) {
    ASSERT_EQ(log_in(1, "g1:alice", "alice's"), "");
    const struct {
        ConnectionId id;
        QString name;
        QString password;
        QString refusal;
    } cases[] = {
        {1, "g1:bob", "pw", "this connection is logged in as 'g1:alice'"},
        {2, "alice", "pw", "'alice' is not group:name"},
        {2, "g1:alice", "bob's", "'g1:alice' is logged in already"},
        {2, "g1:Alice", "alice's", "'g1:Alice' looks like 'g1:alice', who is logged in"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(log_in(c.id, c.name, c.password), c.refusal) << c.name.toStdString();
    }
    // Once gone, the name is its password's.
    ASSERT_TRUE(roster.leave(1));
    EXPECT_EQ(log_in(2, "g1:alice", "not hers"), "'g1:alice' belongs to another password");
    EXPECT_EQ(log_in(2, "g1:ALICE", "alice's"), "'g1:ALICE' looks like 'g1:alice', which belongs to a password");
    EXPECT_EQ(log_in(2, "g1:alice", "alice's"), "");
}

TEST_F(RosterTest, BoundsPerAddressAndGroupCountNoMemberThatIsLeaving) {
    ASSERT_EQ(log_in(1, "g1:a"), "");
    ASSERT_EQ(log_in(2, "g1:b"), "");
    EXPECT_EQ(log_in(3, "g1:c", "pw", kB), "the group 'g1' has 2 members, the most the server takes in one");
    ASSERT_EQ(log_in(3, "g2:c"), "");
    EXPECT_EQ(log_in(4, "g3:d"), "3 members are logged in from this address, the most the server takes from one");
    roster.set_leaving(1);
    EXPECT_EQ(log_in(4, "g1:a", "pw", kB), "'g1:a' is logged in already") << "its name stays taken";
    EXPECT_EQ(log_in(4, "g1:d"), "");
}

TEST_F(RosterTest, ListsInLoginOrderAndReceiversAreTheOthersNotLeaving) {
    ASSERT_EQ(log_in(5, "g1:z"), "");
    ASSERT_EQ(log_in(2, "g2:y", "pw", kB), "");
    ASSERT_EQ(log_in(9, "g1:x", "pw", kC), "");
    EXPECT_EQ(roster.names("g1"), (QStringList{"g1:z", "g1:x"}));
    const Roster::Member sender = *roster.find(5);
    EXPECT_EQ(roster.receiver_count(sender, true), 1);
    EXPECT_EQ(roster.receiver_count(sender, false), 2);
    roster.set_leaving(9);
    EXPECT_EQ(roster.receiver_count(sender, false), 1);
    EXPECT_EQ(roster.names("g1"), (QStringList{"g1:z", "g1:x"})) << "listed until forgotten";
    EXPECT_EQ(roster.leave(9)->name, "g1:x");
    EXPECT_EQ(roster.leave(9), std::nullopt);
    EXPECT_EQ(roster.names("g1"), QStringList{"g1:z"});
}

TEST_F(RosterTest, TheOwnersLoginClaimsAHeldNameOneClaimAtATime) {
    ASSERT_EQ(log_in(1, "g1:bob", "bob's"), "");
    EXPECT_EQ(log_in(2, "g1:bob", "not bob's", kB), "'g1:bob' is logged in already") << "refused at once";
    EXPECT_EQ(log_in(2, "g1:bob", "bob's", kB), "claims");
    EXPECT_EQ(log_in(3, "g1:bob", "bob's", kC),
              "another login for 'g1:bob' waits already, until its connection answers or 2000 ms have passed");
    EXPECT_EQ(log_in(3, "g1:BOB", "bob's", kC), "'g1:BOB' looks like 'g1:bob', who is logged in");
    // The claimant leaves: the name may be claimed again.
    roster.leave(2);
    EXPECT_EQ(log_in(3, "g1:bob", "bob's", kC), "claims");
    // A holder dropped meanwhile gives way at once.
    roster.set_leaving(1);
    const MemberWatch::Due due = roster.watch().due(now);
    ASSERT_EQ(due.granted.size(), 1);
    EXPECT_EQ(due.granted.front().claimant, ConnectionId{3});
    EXPECT_EQ(log_in(4, "g1:bob", "bob's", kC), "'g1:bob' is logged in already") << "dropped, not yet forgotten";
}

namespace {

class MemberWatchTest : public ::testing::Test {
protected:
    MemberWatch watch{{5000, 25000, 2000}};
};

}  // namespace

TEST_F(MemberWatchTest, EveryMemberIsPingedEachIntervalAndASilentOneIsDueToDrop) {
    watch.watch(1, 0);
    watch.watch(2, 1000);
    EXPECT_EQ(watch.next_due(), 5000);
    EXPECT_TRUE(watch.due(4999).ping.isEmpty());
    EXPECT_EQ(watch.due(5000).ping, QList<ConnectionId>{1});
    EXPECT_EQ(watch.next_due(), 6000);
    EXPECT_EQ(watch.due(6000).ping, QList<ConnectionId>{2});
    // 2 answers each ping; 1 never does.
    for (qint64 t = 10000; t < 25000; t += 5000) {
        EXPECT_EQ(watch.due(t).ping, QList<ConnectionId>{1});
        watch.heard(2, t + 1000);
        EXPECT_EQ(watch.due(t + 1000).ping, QList<ConnectionId>{2});
    }
    EXPECT_EQ(watch.next_due(), 25000);
    const MemberWatch::Due due = watch.due(25000);
    EXPECT_EQ(due.silent, QList<ConnectionId>{1});
    EXPECT_TRUE(due.ping.isEmpty());
    EXPECT_TRUE(watch.due(60000).silent == QList<ConnectionId>{2}) << "2 went silent at 21000";
    EXPECT_EQ(watch.next_due(), std::nullopt);
}

TEST_F(MemberWatchTest, ASignOfLifeWithinTheWaitKeepsTheNameAndSilenceGivesItToTheClaimant) {
    const struct {
        const char* what;
        qint64 heardAtMs;  // -1: never
        bool granted;
    } cases[] = {
        {"the holder answers at once", 10000, false},
        {"the holder answers at the wait's last millisecond", 11999, false},
        {"a sign before the claim is no answer", 9999, true},
        {"the holder stays silent", -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemberWatch w{{5000, 25000, 2000}};
        w.watch(1, 9000);
        ASSERT_TRUE(w.claim(7, 1, 10000));
        EXPECT_FALSE(w.claim(8, 1, 10000)) << "one claim at a time";
        EXPECT_EQ(w.next_due(), 12000);
        std::optional<MemberWatch::Claim> refused;
        if (c.heardAtMs >= 0) {
            refused = w.heard(1, c.heardAtMs);
        }
        EXPECT_EQ(refused.has_value(), !c.granted);
        const MemberWatch::Due due = w.due(12000);
        ASSERT_EQ(due.granted.size(), c.granted ? 1 : 0);
        if (c.granted) {
            EXPECT_EQ(due.granted.front().claimant, ConnectionId{7});
            EXPECT_EQ(due.granted.front().holder, ConnectionId{1});
            EXPECT_TRUE(due.silent.isEmpty()) << "given way, not dropped twice";
        }
        EXPECT_FALSE(w.claimed(1));
    }
}

TEST_F(MemberWatchTest, AHolderThatLeavesGivesWayAtOnceAndAClaimantThatLeavesClaimsNothing) {
    watch.watch(1, 0);
    watch.watch(2, 0);
    ASSERT_TRUE(watch.claim(7, 1, 100));
    ASSERT_TRUE(watch.claim(8, 2, 100));
    watch.forget(1);
    watch.forget(8);
    EXPECT_EQ(watch.next_due(), 100);
    const MemberWatch::Due due = watch.due(100);
    ASSERT_EQ(due.granted.size(), 1);
    EXPECT_EQ(due.granted.front().claimant, ConnectionId{7});
    EXPECT_FALSE(watch.claimed(2));
    EXPECT_EQ(watch.heard(2, 200), std::nullopt);
}
