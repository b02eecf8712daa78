// What the test chat server holds, over real loopback connections: its own
// messages in one frame or none, a bounded log and bounded name bindings,
// connections without a login closed in time and bounded in number for each
// client address and for all, a bounded rate of what a member sends, a
// member that does not read dropped before it holds anyone up, and one
// memory budget for all connections together.

#include "chat_server_fixture.h"

#include "chatserver/ChatServer.h"
#include "support/StrayConnection.h"
#include "support/test_env.h"

#include <QSemaphore>
#include <QThread>
#include <QWebSocket>

#include <algorithm>
#include <atomic>
#include <memory>

using vx::test::ChatServer;
using vx::test::chat_line;
using vx::test::passed_on;
using vx::test::settle;
using vx::test::wait_until;
using Client = vx::test::ChatClient;
using vx::test::StrayConnection;
using Stage = StrayConnection::Stage;

namespace {

constexpr int kWaitMs = vx::test::chatWaitMs;

/// A member whose socket lives on a thread of its own, so that the test can
/// stop it from reading: frozen, that thread waits and takes nothing from the
/// network until the member is destroyed.
class FrozenMember {
public:
    FrozenMember(const QUrl& url, const QString& name) {
        thread.start();
        anchor.moveToThread(&thread);
        QMetaObject::invokeMethod(
            &anchor,
            [this, url, name] {
                socket = std::make_unique<QWebSocket>();
                QObject::connect(socket.get(), &QWebSocket::connected, socket.get(), [this, name] {
                    socket->sendTextMessage(
                        QString(R"({"type":"LOGIN","subType":"login","to":"+","from":"%1","pw":"pw"})").arg(name));
                });
                QObject::connect(socket.get(), &QWebSocket::textMessageReceived, socket.get(),
                                 [this](const QString& text) {
                                     if (text.contains(R"("subType":"welcome")")) {
                                         welcomed = true;
                                     }
                                 });
                socket->open(url);
            },
            Qt::BlockingQueuedConnection);
    }

    ~FrozenMember() {
        thaw.release();
        QMetaObject::invokeMethod(&anchor, [this] { socket.reset(); }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }

    FrozenMember(const FrozenMember&) = delete;
    FrozenMember& operator=(const FrozenMember&) = delete;

    void freeze() {
        QMetaObject::invokeMethod(&anchor, [this] { thaw.acquire(); });
    }

    std::atomic<bool> welcomed{false};

private:
    QThread thread;
    QObject anchor;
    QSemaphore thaw;
    std::unique_ptr<QWebSocket> socket;
};

/// The chat lines that reached `reader`, counted without making a message
/// of each.
size_t lines_of(const Client& reader) {
    return static_cast<size_t>(
        std::count_if(reader.objects.begin(), reader.objects.end(),
                      [](const QJsonObject& obj) { return obj.value("subType").toString() == "text"; }));
}

}  // namespace

using ServerLimitsTest = vx::test::ChatServerTest;

TEST_F(ServerLimitsTest, TheServersOwnMessagesGoInOneFrameOrNotAtAll) {
    constexpr int frame = 800;
    server->set_outgoing_frame_size(frame);
    // Members of the longest names join until the list of them would not fit
    // into a welcome.
    std::vector<std::unique_ptr<Client>> members;
    QString refusal;
    for (char letter = 'a'; letter <= 'z' && refusal.isEmpty(); ++letter) {
        auto& member = *members.emplace_back(std::make_unique<Client>());
        const QString name = "g1:" + QString(ChatServer::nameMax, QChar(letter));
        ASSERT_TRUE(member.open(server->url()));
        member.send_login(name);
        ASSERT_TRUE(wait_until([&] { return !member.objects.empty(); }, kWaitMs));
        if (!member.server_errors().empty()) {
            refusal = member.server_errors().front().text;
        }
    }
    ASSERT_EQ(refusal,
              QString("login refused: the members of 'g1' would not fit into one frame of %1 bytes").arg(frame));
    const int in = static_cast<int>(members.size()) - 1;
    EXPECT_GE(in, 3);
    settle();
    EXPECT_EQ(server->members("g1").size(), in);
    for (int i = 0; i < in; ++i) {
        SCOPED_TRACE(i);
        const Client& member = *members[static_cast<size_t>(i)];
        EXPECT_EQ(member.chats("welcome").size(), 1u);
        EXPECT_EQ(member.chats("join").size(), static_cast<size_t>(in - 1 - i));
        EXPECT_EQ(member.frames, member.lastFrames);
    }

    // An ERROR that would not fit is not sent either.
    Client eve;
    ASSERT_TRUE(eve.open(server->url()));
    const QString tooLong = "g1:" + QString::fromUtf8("\u4E2D").repeated(300);
    eve.send_login(tooLong);
    ASSERT_TRUE(wait_until(
        [&] {
            return server->log().back().startsWith(QString("ERROR of ")) &&
                   server->log().back().contains(" not sent: ");
        },
        kWaitMs));
    EXPECT_TRUE(
        server->log().back().endsWith(QString(" not sent: it does not fit into one frame of %1 bytes").arg(frame)))
        << server->log().back().toStdString();
    settle();
    EXPECT_TRUE(eve.objects.empty());
    EXPECT_EQ(eve.frames, 0);
}

TEST_F(ServerLimitsTest, TheLogKeepsItsNewestLines) {
    lower([](ChatServer::Limits& limits) { limits.logLinesPerSecond = 100 * ChatServer::logKept; });
    Client c;
    ASSERT_TRUE(c.open(server->url()));
    const int sent = ChatServer::logKept + 10;
    for (int i = 0; i < sent; ++i) {
        c.send_login(QString("groupless%1").arg(i));
    }
    ASSERT_TRUE(wait_until([&] { return c.server_errors().size() == static_cast<size_t>(sent); }, 6 * kWaitMs));
    ASSERT_EQ(server->log().size(), ChatServer::logKept);
    EXPECT_EQ(server->log().front(), "login of 'groupless10' refused: 'groupless10' is not group:name");
    EXPECT_EQ(server->log().back(),
              QString("login of 'groupless%1' refused: 'groupless%1' is not group:name").arg(sent - 1));
}

TEST_F(ServerLimitsTest, ABoundNameStaysItsOwnersForADayWhateverLogsInFromOneAddress) {
    qint64 now = 0;
    server->set_clock([&now] { return now; });
    lower([](ChatServer::Limits& limits) {
        limits.bindingsMax = 20;
        limits.newNamesPerAddressMax = 30;
    });
    {
        Client alice;
        ASSERT_TRUE(alice.open(server->url()) && alice.login("g1:alice", "alice's"));
    }
    ASSERT_TRUE(wait_until([&] { return server->members("g1").isEmpty(); }, kWaitMs));

    // Logs in throw-away names "<prefix>0", "<prefix>1", ... from this one
    // address, each on a connection of its own, until one is refused: how
    // many were taken, and why the last was not.
    const auto throw_away_until_refused = [&](const QString& prefix, int& taken, QString& refusal) {
        refusal.clear();
        for (taken = 0; taken <= 20; ++taken) {
            Client throwAway;
            ASSERT_TRUE(throwAway.open(server->url()));
            throwAway.send_login(prefix + QString::number(taken), "any");
            ASSERT_TRUE(wait_until([&] { return !throwAway.objects.empty(); }, kWaitMs));
            now += 1000;
            if (!throwAway.server_errors().empty()) {
                refusal = throwAway.server_errors().front().text;
                return;
            }
        }
    };

    // Until none is bound any more: alice's binding is not forgotten for them.
    Client thief;
    int taken = 0;
    QString refusal;
    throw_away_until_refused("g2:x", taken, refusal);
    EXPECT_EQ(taken, 19);
    EXPECT_EQ(refusal,
              "login refused: the server binds no more names: each of its 20 names is logged in or was used within "
              "a day, and a name stays its owner's for a day");
    ASSERT_TRUE(thief.open(server->url()));
    thief.send_login("g1:alice", "any");
    ASSERT_TRUE(wait_until([&] { return thief.server_errors().size() == 1; }, kWaitMs));
    EXPECT_EQ(thief.server_errors().back().text, "login refused: 'g1:alice' belongs to another password");
    {
        Client alice;
        ASSERT_TRUE(alice.open(server->url()) && alice.login("g1:alice", "alice's"));
    }

    // One address makes at most so many new names a day, whatever room is left.
    lower([](ChatServer::Limits& limits) {
        limits.bindingsMax = 100;
        limits.newNamesPerAddressMax = 25;
    });
    throw_away_until_refused("g3:y", taken, refusal);
    // alice and 19 throw-away names came from this address before.
    EXPECT_EQ(taken, 25 - 20);
    EXPECT_EQ(refusal,
              "login refused: 25 new names came from this address within a day, the most the server takes from one; "
              "log in under one of them");
}

TEST_F(ServerLimitsTest, AConnectionThatDoesNotLogInInTimeIsClosed) {
    lower([](ChatServer::Limits& limits) { limits.loginTimeoutMs = 300; });
    Client idle, member;
    ASSERT_TRUE(idle.open(server->url()));
    ASSERT_TRUE(member.open(server->url()) && member.login("g1:a"));
    ASSERT_TRUE(wait_until([&] { return idle.count("disconnected") == 1; }, kWaitMs));
    EXPECT_EQ(idle.socket.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
    EXPECT_EQ(idle.socket.closeReason(), "no login within 300 ms");
    settle(400);
    EXPECT_TRUE(member.socket.is_connected());
    EXPECT_EQ(server->connection_count(), 1);
    EXPECT_EQ(server->log(),
              QStringList{"a connection from 127.0.0.1 that has not logged in closed: no login within 300 ms"});
}

TEST_F(ServerLimitsTest, UnfinishedConnectionsAreDroppedInTimeAndNeverStopTheServerAccepting) {
    lower([](ChatServer::Limits& limits) {
        limits.handshakeTimeoutMs = 1500;
        limits.waitingPerAddressMax = 100;
    });
    // More than Qt's 30 pending connections, of every stage, and as many
    // that are closed at once.
    const QHostAddress stray("127.0.0.2");
    std::vector<std::unique_ptr<StrayConnection>> held, closed;
    for (int i = 0; i < 40; ++i) {
        const Stage stage = i % 3 == 0 ? Stage::Tcp : i % 3 == 1 ? Stage::Tls : Stage::Upgrade;
        held.push_back(std::make_unique<StrayConnection>(server->port(), stray, stage));
        closed.push_back(std::make_unique<StrayConnection>(server->port(), stray, Stage::Tcp));
    }
    ASSERT_TRUE(wait_until(
        [&] { return std::all_of(closed.begin(), closed.end(), [](const auto& c) { return c->reached; }); },
        kWaitMs));
    closed.clear();
    Client during;
    ASSERT_TRUE(during.open(server->url()) && during.login("g1:during"));
    // The ones that upgraded wait for a login, which takes longer.
    ASSERT_TRUE(wait_until(
        [&] {
            return std::all_of(held.begin(), held.end(), [](const auto& c) {
                return c->ended || c->reached;
            });
        },
        kWaitMs));
    // Those that did not upgrade are dropped; the upgraded ones wait for
    // their login.
    for (size_t i = 0; i < held.size(); ++i) {
        EXPECT_EQ(wait_until([&] { return held[i]->ended; }, i % 3 == 2 ? 0 : kWaitMs), i % 3 != 2) << i;
    }
    EXPECT_EQ(server->log()
                  .filter("a connection from 127.0.0.2 dropped: no TLS handshake and WebSocket upgrade within 1500 ms")
                  .size(),
              27);
    Client after;
    ASSERT_TRUE(after.open(server->url()) && after.login("g1:after"));
    EXPECT_TRUE(during.socket.is_connected());
}

TEST_F(ServerLimitsTest, ConnectionsWithoutALoginAreBoundedForEachAddressAndForAll) {
    lower([](ChatServer::Limits& limits) {
        limits.waitingPerAddressMax = 3;
        limits.waitingMax = 5;
    });
    const QHostAddress second("127.0.0.2"), third("127.0.0.3");
    std::vector<std::unique_ptr<StrayConnection>> fromSecond;
    for (int i = 0; i < 3; ++i) {
        fromSecond.push_back(std::make_unique<StrayConnection>(server->port(), second, Stage::Upgrade));
        ASSERT_TRUE(wait_until([&] { return fromSecond.back()->reached; }, kWaitMs));
    }
    // Further ones from that address are closed as soon as they are
    // accepted, with one line for all of them.
    for (int i = 0; i < 4; ++i) {
        StrayConnection extra(server->port(), second, Stage::Tcp);
        ASSERT_TRUE(wait_until([&] { return extra.ended; }, kWaitMs)) << i;
    }
    EXPECT_EQ(server->log(), QStringList{"connections from 127.0.0.2 closed at once: 3 of its connections have not "
                                         "logged in"});

    // Another address is not held up by it.
    Client a;
    ASSERT_TRUE(a.open(server->url()));
    StrayConnection fromThird(server->port(), third, Stage::Upgrade);
    ASSERT_TRUE(wait_until([&] { return fromThird.reached; }, kWaitMs));
    EXPECT_EQ(server->connection_count(), 5);

    // With all five places taken, a newcomer takes the place of the oldest
    // of the address that holds the most.
    Client b;
    ASSERT_TRUE(b.open(server->url()));
    ASSERT_TRUE(wait_until([&] { return fromSecond.front()->ended; }, kWaitMs));
    settle();
    EXPECT_FALSE(fromSecond[1]->ended || fromSecond[2]->ended || fromThird.ended);
    EXPECT_TRUE(a.socket.is_connected());
    EXPECT_EQ(server->log().back(), "5 connections have not logged in: the oldest of the address that holds the "
                                    "most closes for each new one, now of 127.0.0.2");
    ASSERT_TRUE(a.login("g1:a") && b.login("g1:b"));

    // A login makes room for another connection of its address.
    ASSERT_TRUE(wait_until([&] { return server->connection_count() == 5; }, kWaitMs));
    Client c;
    ASSERT_TRUE(c.open(server->url()));
    settle();
    EXPECT_TRUE(c.socket.is_connected());
}

TEST_F(ServerLimitsTest, WhatAMemberSendsIsBoundedInRateItsBytesCountedForEachReceiver) {
    lower([](ChatServer::Limits& limits) {
        limits.messagesPerSecond = 10;
        limits.bytesPerSecond = 1000 * 1000;
        limits.overRateMax = 30;
    });
    Client a, b, stranger;
    ASSERT_TRUE(log_in_two_groups(a, b, stranger));
    // Two seconds' worth are saved up: 20 messages, each counted once
    // however many receive it.
    for (int i = 0; i < 25; ++i) {
        chat_line("group1:A", "*", QString("line %1").arg(i)).send(a.socket);
    }
    ASSERT_TRUE(wait_until([&] { return !server->log().empty(); }, kWaitMs));
    EXPECT_TRUE(wait_until([&] { return lines_of(b) >= 20 && lines_of(stranger) >= 20; }, kWaitMs));
    settle(100);
    ASSERT_EQ(server->log().size(), 1) << server->log().join('\n').toStdString();
    EXPECT_GE(lines_of(b), 20u);
    EXPECT_LE(lines_of(b), 21u);
    EXPECT_EQ(lines_of(stranger), lines_of(b));
    EXPECT_EQ(server->log().front(),
              "messages from 'group1:A' dropped: more than 10 messages or 1000000 bytes a second to hand on");

    // Who goes on sending into the spent allowance is closed, once 30 found
    // it spent before it filled up again.
    for (int i = 0; i < 45; ++i) {
        chat_line("group1:A", "#", "more").send(a.socket);
    }
    ASSERT_TRUE(wait_until([&] { return a.count("disconnected") == 1; }, kWaitMs));
    EXPECT_EQ(a.socket.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
    EXPECT_EQ(a.socket.closeReason(), "too many messages");
    EXPECT_EQ(server->log().back(), "'group1:A' closed: 30 messages over its rate before its allowance filled up again");
    EXPECT_EQ(server->log().size(), 2);
    ASSERT_TRUE(wait_until([&] { return b.chats("bye").size() == 1; }, kWaitMs));

    // Bytes count for each receiver too: of the 2 MB saved, a line of 400 kB
    // to two receivers takes 800 kB, and the third passes only because some
    // were left.
    Client c;
    ASSERT_TRUE(c.open(server->url()) && c.login("group1:C"));
    const size_t before = lines_of(b);
    for (int i = 0; i < 4; ++i) {
        chat_line("group1:C", "*", QString(400 * 1000, u'x')).send(c.socket);
    }
    ASSERT_TRUE(wait_until([&] { return server->log().back().startsWith("messages from 'group1:C' dropped"); },
                           kWaitMs));
    // A line of 400 kB may still be on its way on a busy machine: wait for the
    // three, then give a fourth the time to show up.
    EXPECT_TRUE(wait_until([&] { return lines_of(b) - before >= 3; }, kWaitMs));
    settle();
    EXPECT_EQ(lines_of(b) - before, 3u);
    EXPECT_TRUE(c.socket.is_connected());
}

TEST_F(ServerLimitsTest, AMemberThatDoesNotReadIsDroppedAndHoldsNobodyUp) {
    // Above what the server hands a reader that keeps up in one pass of the
    // event loop, which is all it hands before the readers, on the same
    // thread, can take anything.
    constexpr qint64 backlog = 2 * 1024 * 1024;
    lower([](ChatServer::Limits& limits) {
        limits.backlogMax = backlog;
        limits.bytesPerSecond = 1024 * 1024 * 1024;
    });
    Client a, b, stranger, sender;
    ASSERT_TRUE(log_in_two_groups(a, b, stranger));
    FrozenMember frozen(server->url(), "group2:F");
    ASSERT_TRUE(wait_until([&] { return frozen.welcomed && stranger.chats("join").size() == 1; }, kWaitMs));
    frozen.freeze();
    ASSERT_TRUE(sender.open(server->url()) && sender.login("group3:flood"));

    // Far more than the loopback's buffers take in on the way to the frozen
    // member, two lines in flight to the others.
    constexpr size_t lines = 60;
    // Sent as they are: the socket's own trace line of each would cost more
    // than the line.
    const QString frame =
        QString::fromUtf8(passed_on(chat_line("group3:flood", "*", QString(400 * 1000, u'x')), "group3:flood"));
    const auto read = [&](size_t count) {
        return wait_until(
            [&] { return lines_of(a) >= count && lines_of(b) >= count && lines_of(stranger) >= count; }, kWaitMs);
    };
    for (size_t i = 0; i < lines; ++i) {
        ASSERT_TRUE(read(i < 2 ? 0 : i - 2)) << i;
        sender.socket.sendTextMessage(frame);
    }
    ASSERT_TRUE(read(lines));
    ASSERT_TRUE(wait_until([&] { return stranger.chats("bye").size() == 1; }, kWaitMs));
    EXPECT_EQ(stranger.chats("bye").front().from, "group2:F");
    EXPECT_EQ(server->members("group2"), QStringList{"group2:S"});
    EXPECT_EQ(server->log().filter(" dropped: ").size(), 1) << server->log().join('\n').toStdString();
    const QStringList dropped = server->log().filter("'group2:F' dropped: ");
    ASSERT_EQ(dropped.size(), 1);
    EXPECT_TRUE(dropped.front().endsWith(QString(" bytes wait to be sent to it, more than %1").arg(backlog)));
    EXPECT_LE(server->held(), 16 * 1024 * 1024);

    chat_line("group1:A", "#", "still here").send(a.socket);
    ASSERT_TRUE(wait_until([&] { return lines_of(b) == lines + 1; }, kWaitMs));
    EXPECT_EQ(b.objects.back().value("text").toString(), "still here");
    for (const Client* reader : {&a, &b, &stranger, &sender}) {
        EXPECT_TRUE(reader->socket.is_connected());
    }
}

TEST_F(ServerLimitsTest, OneBudgetForAllConnectionsDropsTheMembersWithTheMostWaitingFirst) {
    // Each reader's own backlog bound is far away; together they pass the
    // budget. The readers hold next to nothing, since each line is read
    // before the next.
    constexpr qint64 budget = 12 * 1024 * 1024;
    lower([](ChatServer::Limits& limits) {
        limits.memoryBudget = budget;
        limits.bytesPerSecond = 1024 * 1024 * 1024;
    });
    Client a, b, stranger, sender;
    ASSERT_TRUE(log_in_two_groups(a, b, stranger));
    FrozenMember early(server->url(), "group2:early"), late(server->url(), "group2:late");
    ASSERT_TRUE(wait_until([&] { return early.welcomed && late.welcomed; }, kWaitMs));
    ASSERT_TRUE(wait_until([&] { return stranger.chats("join").size() == 2; }, kWaitMs));
    ASSERT_TRUE(sender.open(server->url()) && sender.login("group3:flood"));
    const QString frame =
        QString::fromUtf8(passed_on(chat_line("group3:flood", "*", QString(400 * 1000, u'x')), "group3:flood"));
    // The early one stops reading first, so more waits for it than for the
    // late one, which stops a few lines after.
    early.freeze();
    qint64 most = 0;
    size_t passed = 0;
    for (int sent = 0; sent < 200 && stranger.chats("bye").size() < 2; ++sent) {
        if (sent == 8) {
            late.freeze();
        }
        sender.socket.sendTextMessage(frame);
        ASSERT_TRUE(wait_until([&] { return lines_of(stranger) == passed + 1 && lines_of(b) == passed + 1; }, kWaitMs))
            << sent;
        passed = lines_of(stranger);
        most = std::max(most, server->held());
    }
    ASSERT_TRUE(wait_until([&] { return stranger.chats("bye").size() == 2; }, kWaitMs));
    EXPECT_EQ(stranger.chats("bye")[0].from, "group2:early");
    EXPECT_EQ(stranger.chats("bye")[1].from, "group2:late");
    EXPECT_LE(most, budget);
    const QStringList dropped = server->log().filter(" dropped: ");
    ASSERT_EQ(dropped.size(), 2) << server->log().join('\n').toStdString();
    EXPECT_TRUE(dropped[0].startsWith("'group2:early' dropped: "));
    EXPECT_TRUE(dropped[0].endsWith(
        QString(" bytes for it, the most of all connections, and would hold more than %1 bytes").arg(budget)))
        << dropped[0].toStdString();
    EXPECT_TRUE(dropped[1].startsWith("'group2:late' dropped: "));

    // The readers kept up all along, and go on.
    chat_line("group1:A", "#", "still here").send(a.socket);
    ASSERT_TRUE(wait_until([&] { return lines_of(b) == passed + 1; }, kWaitMs));
    for (const Client* reader : {&a, &b, &stranger, &sender}) {
        EXPECT_TRUE(reader->socket.is_connected());
    }
}

TEST_F(ServerLimitsTest, ACloseReasonReachesTheLogQuoted) {
    Client eve;
    ASSERT_TRUE(eve.open(server->url()) && eve.login("g1:eve"));
    eve.socket.close(QWebSocketProtocol::CloseCodeTooMuchData,
                     QString::fromUtf8("x\nchatserver: login of 'g1:alice' refused\u202E\a"));
    ASSERT_TRUE(wait_until([&] { return !server->log().empty(); }, kWaitMs));
    EXPECT_EQ(server->log(),
              QStringList{R"('g1:eve' disconnected with close code 1009 (too much data): 'x\u{000A}chatserver: )"
                          R"(login of 'g1:alice' refused\u{202E}\u{0007}')"});
}
