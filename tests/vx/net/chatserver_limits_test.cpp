// What the test chat server holds, over real loopback connections: its own
// messages in one frame or none, a bounded log and bounded name bindings,
// connections without a login closed in time and bounded in number, and a
// member that does not read dropped before it holds anyone up.

#include "chat_server_fixture.h"

#include "chatserver/ChatServer.h"
#include "support/test_env.h"

#include <QSemaphore>
#include <QThread>
#include <QWebSocket>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

using vx::test::ChatServer;
using vx::test::chat_line;
using vx::test::passed_on;
using vx::test::settle;
using vx::test::wait_until;
using Client = vx::test::ChatClient;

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

}  // namespace

class ServerLimitsTest : public vx::test::ChatServerTest {
protected:
    void lower(const std::function<void(ChatServer::Limits&)>& change) {
        ChatServer::Limits limits;
        change(limits);
        server->set_limits(limits);
    }
};

TEST_F(ServerLimitsTest, TheServersOwnMessagesGoInOneFrameOrNotAtAll) {
    constexpr int frame = 600;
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
    EXPECT_EQ(server->log(), QStringList{"a connection closed: no login within 300 ms"});
}

TEST_F(ServerLimitsTest, ConnectionsWithoutALoginAreBoundedInNumber) {
    lower([](ChatServer::Limits& limits) { limits.waitingMax = 3; });
    Client waiting[3];
    for (Client& client : waiting) {
        ASSERT_TRUE(client.open(server->url()));
    }
    ASSERT_TRUE(wait_until([&] { return server->connection_count() == 3; }, kWaitMs));
    Client extra;
    extra.socket.open(server->url());
    ASSERT_TRUE(wait_until([&] { return extra.count("disconnected") == 1; }, kWaitMs));
    EXPECT_EQ(extra.socket.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
    EXPECT_EQ(extra.socket.closeReason(), "too many connections without a login");
    EXPECT_EQ(server->log(), QStringList{"a new connection closed at once: 3 connections have not logged in"});

    // A login makes room for one more.
    ASSERT_TRUE(waiting[0].login("g1:a"));
    Client later;
    ASSERT_TRUE(later.open(server->url()));
    settle();
    EXPECT_TRUE(later.socket.is_connected());
    EXPECT_EQ(server->connection_count(), 4);
    for (const Client& client : waiting) {
        EXPECT_TRUE(client.socket.is_connected());
    }
}

TEST_F(ServerLimitsTest, AMemberThatDoesNotReadIsDroppedAndHoldsNobodyUp) {
    // Above what the server hands a reader that keeps up in one pass of the
    // event loop, which is all it hands before the readers, on the same
    // thread, can take anything.
    constexpr qint64 backlog = 2 * 1024 * 1024;
    lower([](ChatServer::Limits& limits) { limits.backlogMax = backlog; });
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
    // Counted without making a message of each line.
    const auto lines_of = [](const Client& reader) {
        return static_cast<size_t>(
            std::count_if(reader.objects.begin(), reader.objects.end(),
                          [](const QJsonObject& obj) { return obj.value("subType").toString() == "text"; }));
    };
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

    chat_line("group1:A", "#", "still here").send(a.socket);
    ASSERT_TRUE(wait_until([&] { return lines_of(b) == lines + 1; }, kWaitMs));
    EXPECT_EQ(b.objects.back().value("text").toString(), "still here");
    for (const Client* reader : {&a, &b, &stranger, &sender}) {
        EXPECT_TRUE(reader->socket.is_connected());
    }
}
