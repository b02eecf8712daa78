// The test chat server's rules, each tried on the unit that keeps it, with
// plain values and the time passed in: no socket.

#include "chatserver/Admission.h"
#include "chatserver/Allowance.h"
#include "chatserver/MemberWatch.h"
#include "chatserver/MemoryBudget.h"
#include "chatserver/Roster.h"
#include "chatserver/ServerCore.h"
#include "chatserver/ServerLog.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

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
    /// not, empty when it did; "owner" when it may claim the name.
    QString log_in(ConnectionId id, const QString& name, const QString& password = "pw",
                   const QHostAddress& address = kA) {
        Login login = roster.login(name, password, address);
        const Roster::Verdict verdict = roster.weigh(id, login);
        if (verdict.owner) {
            return "owner";
        }
        QString refusal = verdict.refusal;
        if (refusal.isEmpty()) {
            refusal = roster.bind(login);
        }
        if (refusal.isEmpty()) {
            roster.join(id, login);
        }
        return refusal;
    }

    static Roster::Bounds bounds() {
        Roster::Bounds bounds;
        bounds.membersPerAddressMax = 3;
        bounds.membersPerGroupMax = 2;
        bounds.names.max = 100;
        return bounds;
    }

    Roster roster{bounds()};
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

TEST_F(RosterTest, AHeldNameIsRefusedAndOnlyItsOwnersLoginMayClaimIt) {
    ASSERT_EQ(log_in(1, "g1:bob", "bob's"), "");
    EXPECT_EQ(log_in(2, "g1:bob", "not bob's", kB), "'g1:bob' is logged in already");
    Login owner = roster.login("g1:bob", "bob's", kB);
    const Roster::Verdict verdict = roster.weigh(2, owner);
    EXPECT_EQ(verdict.holder, ConnectionId{1});
    EXPECT_TRUE(verdict.owner);
    EXPECT_EQ(verdict.refusal, "'g1:bob' is logged in already") << "unless the holder gives way";
    EXPECT_EQ(log_in(3, "g1:BOB", "bob's", kC), "'g1:BOB' looks like 'g1:bob', who is logged in");
    // A holder being dropped gives its name to nobody until it is gone.
    roster.set_leaving(1);
    EXPECT_EQ(log_in(2, "g1:bob", "bob's", kB), "'g1:bob' is logged in already");
    roster.leave(1);
    EXPECT_EQ(log_in(2, "g1:bob", "bob's", kB), "");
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
    for (qint64 t = 26000; t < 46000; t += 5000) {
        EXPECT_EQ(watch.due(t).ping, QList<ConnectionId>{2});
    }
    EXPECT_TRUE(watch.due(46000).silent == QList<ConnectionId>{2}) << "2 went silent at 21000";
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
        ASSERT_TRUE(w.claim(7, 1, Login{}, 10000));
        EXPECT_FALSE(w.claim(8, 1, Login{}, 10000)) << "one claim at a time";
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
    ASSERT_TRUE(watch.claim(7, 1, Login{}, 100));
    ASSERT_TRUE(watch.claim(8, 2, Login{}, 100));
    watch.forget(1);
    watch.forget(8);
    EXPECT_EQ(watch.next_due(), 100);
    const MemberWatch::Due due = watch.due(100);
    ASSERT_EQ(due.granted.size(), 1);
    EXPECT_EQ(due.granted.front().claimant, ConnectionId{7});
    EXPECT_FALSE(watch.claimed(2));
    EXPECT_EQ(watch.heard(2, 200), std::nullopt);
}

TEST_F(MemberWatchTest, AStallOfItsOwnChecksGivesEveryMemberAFreshPingAndLimitAndEveryClaimAFreshWait) {
    watch.watch(1, 0);
    watch.watch(2, 0);
    watch.watch(3, 0);
    ASSERT_EQ(watch.due(5000).ping, (QList<ConnectionId>{1, 2, 3}));
    ASSERT_TRUE(watch.claim(9, 3, Login{}, 6000));
    // The server's checks stop for 40 s. What 1 sent meanwhile waits unread,
    // and is read before the check runs again.
    watch.heard(1, 46000);
    const MemberWatch::Due resumed = watch.due(46000);
    EXPECT_TRUE(resumed.silent.isEmpty()) << "the gap is the server's, not its members'";
    EXPECT_TRUE(resumed.granted.isEmpty()) << "the holder gets a fresh wait";
    EXPECT_EQ(resumed.ping, (QList<ConnectionId>{1, 2, 3})) << "a fresh ping for each";
    EXPECT_TRUE(watch.claimed(3));
    // 2 only answers pings; 3 answers the fresh one within the wait.
    watch.heard(2, 46200);
    EXPECT_TRUE(watch.heard(3, 47999).has_value());
    for (qint64 t = 51000; t < 71000; t += 5000) {
        watch.due(t);
    }
    // Each stays silent after its last sign, and is dropped 25 s after it,
    // not earlier.
    EXPECT_TRUE(watch.due(70999).silent.isEmpty());
    EXPECT_TRUE(watch.due(71000).silent == QList<ConnectionId>{1});
    EXPECT_TRUE(watch.due(71199).silent.isEmpty());
    EXPECT_TRUE(watch.due(71200).silent == QList<ConnectionId>{2});
    EXPECT_TRUE(watch.due(72999).silent == QList<ConnectionId>{3});
}

TEST_F(MemberWatchTest, ChecksThatCameLateButWithinAPingIntervalAreNoStall) {
    watch.watch(1, 0);
    // Each check runs up to a ping interval late: late, but its checks did
    // not stop for a whole interval past a ping.
    for (qint64 t = 9999; t < 25000; t += 5000) {
        EXPECT_EQ(watch.due(t).ping, QList<ConnectionId>{1}) << t;
    }
    EXPECT_TRUE(watch.due(25000).silent == QList<ConnectionId>{1}) << "silent since its login";
}

namespace {

class ServerCoreTest : public ::testing::Test {
protected:
    ServerCore::Acts log_in(ConnectionId id, const QString& name, const QString& password = "pw") {
        return core.on_frame(id, kA, {{"type", "LOGIN"}, {"to", "+"}, {"from", name}, {"pw", password}}, now);
    }

    /// What the acts do, one line each: "3 <- CHAT/join from g1:bob: has
    /// joined | g1:alice, g1:bob" for a greeting (its text, then its
    /// extraData), "2 <- ERROR 1: ..." for an error, "1 <- PING", "ping 1"
    /// for a WebSocket ping, "drop 1: <line>", "line: ..." and "joined 3".
    static QStringList described(const ServerCore::Acts& acts) {
        QStringList lines;
        for (const ServerCore::Act& act : acts.acts) {
            const QJsonObject& obj = act.object;
            const QString type = obj.value("type").toString();
            switch (act.kind) {
            case ServerCore::Act::Kind::send:
                EXPECT_EQ(act.text, QJsonDocument(obj).toJson(QJsonDocument::Compact));
                if (type == "CHAT") {
                    lines << QString("%1 <- CHAT/%2 from %3: %4 | %5")
                                 .arg(QString::number(act.id), obj.value("subType").toString(),
                                      obj.value("from").toString(), obj.value("text").toString(),
                                      obj.value("extraData").toString());
                } else if (type == "ERROR") {
                    lines << QString("%1 <- ERROR %2: %3")
                                 .arg(QString::number(act.id), QString::number(obj.value("code").toInt()),
                                      obj.value("text").toString());
                } else {
                    lines << QString("%1 <- %2 to %3").arg(QString::number(act.id), type, obj.value("to").toString());
                }
                break;
            case ServerCore::Act::Kind::ping:
                lines << QString("ping %1").arg(act.id);
                break;
            case ServerCore::Act::Kind::drop:
                lines << QString("drop %1: %2").arg(QString::number(act.id), act.text);
                break;
            case ServerCore::Act::Kind::line:
                lines << "line: " + act.text;
                break;
            case ServerCore::Act::Kind::joined:
                lines << QString("joined %1").arg(act.id);
                break;
            }
        }
        return lines;
    }

    qint64 now = 0;
    ServerCore core{ServerCore::Bounds{Roster::Bounds{}, MemberWatch::Bounds{5000, 25000, 2000}}};
};

}  // namespace

TEST_F(ServerCoreTest, AWelcomeListsTheGroupAndTheOthersOfItHearOfJoinsAndByes) {
    EXPECT_EQ(described(log_in(1, "g1:alice")),
              (QStringList{"joined 1", "1 <- CHAT/welcome from +: welcome g1:alice, here now: g1:alice | g1:alice"}));
    EXPECT_EQ(described(log_in(2, "g2:carol")),
              (QStringList{"joined 2", "2 <- CHAT/welcome from +: welcome g2:carol, here now: g2:carol | g2:carol"}));
    EXPECT_EQ(described(log_in(3, "g1:bob")),
              (QStringList{"joined 3",
                           "3 <- CHAT/welcome from +: welcome g1:bob, here now: g1:alice, g1:bob | g1:alice, g1:bob",
                           "1 <- CHAT/join from g1:bob: has joined | g1:alice, g1:bob"}));
    EXPECT_EQ(described(core.leave(1, now)), QStringList{"3 <- CHAT/bye from g1:alice: has left | g1:bob"});
    EXPECT_TRUE(core.leave(1, now).acts.isEmpty());
    EXPECT_EQ(core.names("g1"), QStringList{"g1:bob"});
}

TEST_F(ServerCoreTest, AMessageGoesToTheOthersUnderTheSendersNameAndAGreetingOfAMemberIsRefused) {
    log_in(1, "g1:a");
    log_in(2, "g1:b");
    log_in(3, "g2:c");
    const QJsonObject line{{"type", "CHAT"}, {"subType", "text"}, {"from", "g1:b"}, {"to", "#"}, {"text", "hi"}};
    EXPECT_FALSE(core.on_frame(4, kA, line, now).relay) << "nothing before a login";
    const ServerCore::Acts toGroup = core.on_frame(1, kA, line, now);
    ASSERT_TRUE(toGroup.relay);
    EXPECT_TRUE(toGroup.acts.isEmpty());
    EXPECT_EQ(toGroup.relay->receivers, QList<ConnectionId>{2});
    EXPECT_EQ(toGroup.relay->object.value("from"), "g1:a") << "whatever it wrote";
    EXPECT_EQ(toGroup.relay->text, QJsonDocument(toGroup.relay->object).toJson(QJsonDocument::Compact));
    EXPECT_EQ(toGroup.relay->bytes, toGroup.relay->text.toUtf8().size());
    QJsonObject toAll = line;
    toAll.insert("to", "*");
    EXPECT_EQ(core.on_frame(1, kA, toAll, now).relay->receivers, (QList<ConnectionId>{2, 3}));
    EXPECT_EQ(core.receiver_count(1, "*"), 2);
    EXPECT_EQ(core.receiver_count(1, "+"), 1);
    QJsonObject toServer = line;
    toServer.insert("to", "+");
    EXPECT_FALSE(core.on_frame(1, kA, toServer, now).relay);

    QJsonObject join = line;
    join.insert("subType", "join");
    const ServerCore::Acts refused = core.on_frame(1, kA, join, now);
    EXPECT_FALSE(refused.relay);
    const QString why = R"(CHAT 'join' to '#' not passed on: "welcome", "join" and "bye" are the server's own)";
    EXPECT_EQ(described(refused), (QStringList{"line: " + why + " from 'g1:a'", "1 <- ERROR 2: " + why}));

    // One being dropped receives nothing.
    core.set_leaving(2);
    EXPECT_TRUE(core.on_frame(1, kA, line, now).relay->receivers.isEmpty());
}

TEST_F(ServerCoreTest, TheOwnersReturnWaitsForTheHolderOneLoginAtATime) {
    log_in(1, "g1:al");
    log_in(2, "g1:bob", "bob's");
    const QString held = "login refused: 'g1:bob' is logged in already";
    EXPECT_EQ(described(log_in(3, "g1:bob", "not bob's")),
              (QStringList{"line: login of 'g1:bob' refused: 'g1:bob' is logged in already", "3 <- ERROR 1: " + held}));
    now = 1000;
    EXPECT_EQ(described(log_in(3, "g1:bob", "bob's")), (QStringList{"2 <- PING to g1:bob", "ping 2"}));
    EXPECT_TRUE(core.waits(3));
    const QString another = "login refused: another login for 'g1:bob' waits already, until its connection answers "
                            "or 2000 ms have passed";
    for (const char* password : {"bob's", "not bob's"}) {
        EXPECT_EQ(described(log_in(4, "g1:bob", password)).last(), "4 <- ERROR 1: " + another) << password;
    }
    EXPECT_EQ(described(log_in(3, "g1:other")).last(),
              "3 <- ERROR 1: login refused: this connection's login as 'g1:bob' waits already");

    // The holder answers within the wait: the claim is refused.
    EXPECT_TRUE(core.heard(2, 900).acts.isEmpty()) << "a sign from before the claim is no answer";
    EXPECT_EQ(described(core.heard(2, 2999)).last(), "3 <- ERROR 1: " + held);
    EXPECT_FALSE(core.waits(3));

    // It stays silent: it is dropped, its group hears of it, and the login
    // is welcomed.
    now = 3000;
    log_in(3, "g1:bob", "bob's");
    EXPECT_TRUE(core.due(4999).acts.isEmpty());
    EXPECT_EQ(described(core.due(5000)),
              (QStringList{"drop 2: 'g1:bob' dropped: nothing came from it within 2000 ms of a login with its password",
                           "1 <- CHAT/bye from g1:bob: has left | g1:al", "joined 3",
                           "3 <- CHAT/welcome from +: welcome g1:bob, here now: g1:al, g1:bob | g1:al, g1:bob",
                           "1 <- CHAT/join from g1:bob: has joined | g1:al, g1:bob", "1 <- PING to g1:al", "ping 1"}));
    EXPECT_EQ(core.find("g1:bob"), ConnectionId{3});
}

TEST_F(ServerCoreTest, AHolderThatLeavesWhileALoginWaitsGivesItItsNameAtOnce) {
    log_in(1, "g1:bob", "bob's");
    ASSERT_TRUE(core.waits((log_in(2, "g1:bob", "bob's"), 2)));
    now = 500;
    EXPECT_EQ(described(core.leave(1, now)),
              (QStringList{"joined 2", "2 <- CHAT/welcome from +: welcome g1:bob, here now: g1:bob | g1:bob"}));
    EXPECT_EQ(described(log_in(3, "g1:bob", "bob's")), (QStringList{"2 <- PING to g1:bob", "ping 2"}))
        << "the next login waits for the new holder";
}

TEST_F(ServerCoreTest, ASilentMemberIsDroppedAndAServerHeldUpForFortySecondsDropsNobody) {
    log_in(1, "g1:a");
    log_in(2, "g1:b");
    EXPECT_EQ(described(core.due(5000)),
              (QStringList{"1 <- PING to g1:a", "ping 1", "2 <- PING to g1:b", "ping 2"}));
    EXPECT_EQ(core.next_due(), 10000);
    // Nothing runs for 40 s; then 1's frames, which waited unread, come
    // before the watch's check.
    EXPECT_TRUE(core.heard(1, 50000).acts.isEmpty());
    EXPECT_EQ(described(core.due(50000)),
              (QStringList{"1 <- PING to g1:a", "ping 1", "2 <- PING to g1:b", "ping 2"}));
    // 1 answers each ping, 2 nothing more: it is dropped 25 s after the
    // server ran again.
    for (qint64 t = 55000; t < 75000; t += 5000) {
        EXPECT_EQ(described(core.due(t)).size(), 4) << t;
        core.heard(1, t + 100);
    }
    EXPECT_EQ(described(core.due(75000)),
              (QStringList{"drop 2: 'g1:b' dropped: nothing came from it for 25000 ms",
                           "1 <- CHAT/bye from g1:b: has left | g1:a", "1 <- PING to g1:a", "ping 1"}));
    EXPECT_EQ(core.names("g1"), QStringList{"g1:a"});
}
