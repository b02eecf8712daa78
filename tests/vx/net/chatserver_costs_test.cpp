// What a connection costs the test chat server, counted where it is held:
// the pongs Qt writes for pings, the message a member has not finished, a
// reader that takes its messages slowly; how many members one address and
// one group may hold, and how many lines the log takes a second.

#include "chat_server_fixture.h"

#include "chatserver/ChatServer.h"
#include "support/StrayConnection.h"
#include "support/test_env.h"

#include "vx/net/GPlay.h"

#include <QRegularExpression>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using vx::test::ChatServer;
using vx::test::chat_line;
using vx::test::settle;
using vx::test::wait_until;
using Client = vx::test::ChatClient;
using vx::test::StrayConnection;
using Stage = StrayConnection::Stage;

namespace {

constexpr int kWaitMs = vx::test::chatWaitMs;
constexpr char textOpcode = 0x1;
constexpr char continuationOpcode = 0x0;
constexpr char pingOpcode = 0x9;

/// A frame as a client sends it: masked, with the key 0, which leaves the
/// payload as it is.
QByteArray client_frame(char opcode, bool last, const QByteArray& payload) {
    QByteArray frame(1, static_cast<char>((last ? 0x80 : 0) | opcode));
    const auto size = static_cast<quint64>(payload.size());
    if (size < 126) {
        frame += static_cast<char>(0x80 | size);
    } else if (size < 65536) {
        frame += static_cast<char>(0x80 | 126);
        QByteArray length(2, '\0');
        qToBigEndian<quint16>(static_cast<quint16>(size), length.data());
        frame += length;
    } else {
        frame += static_cast<char>(0x80 | 127);
        QByteArray length(8, '\0');
        qToBigEndian<quint64>(size, length.data());
        frame += length;
    }
    return frame + QByteArray(4, '\0') + payload;
}

/// A member logged in from another loopback address over a bare TLS socket,
/// which sends frames of any kind and reads only when told to.
class BareMember {
public:
    BareMember(quint16 port, const QHostAddress& from, const QString& name)
        : connection(port, from, Stage::Upgrade) {
        welcomed = wait_until([this] { return connection.reached; }, kWaitMs);
        connection.log_in(name);
        welcomed = welcomed && wait_until([this] { return connection.welcomed() || connection.ended; }, kWaitMs) &&
                   connection.welcomed();
        // From here on, what reaches it waits in its socket, and in the
        // system once the socket's small buffer is full.
        QObject::disconnect(&connection.socket, &QIODevice::readyRead, nullptr, nullptr);
        connection.socket.setReadBufferSize(16 * 1024);
    }

    void send(const QByteArray& frames) { connection.socket.write(frames); }
    bool ended() const { return connection.ended; }

    /// Takes `bytes` of what reached it every `everyMs`.
    void read_slowly(qint64 bytes, int everyMs) {
        connection.socket.setReadBufferSize(bytes);
        QObject::connect(&reader, &QTimer::timeout, &connection.socket,
                         [this, bytes] { connection.socket.read(bytes); });
        reader.start(everyMs);
    }

    bool welcomed = false;

private:
    StrayConnection connection;
    QTimer reader;
};

/// The chat lines that reached `reader`.
size_t lines_of(const Client& reader) { return reader.chats("text").size(); }

}  // namespace

using ServerCostsTest = vx::test::ChatServerTest;

TEST_F(ServerCostsTest, PingsCountAgainstTheRateAndAMemberWhosePongsPileUpIsDropped) {
    lower([](ChatServer::Limits& limits) {
        limits.messagesPerSecond = 10;
        limits.overRateMax = 30;
    });
    Client a, b, stranger;
    ASSERT_TRUE(log_in_two_groups(a, b, stranger));
    // Each ping is one message of the 20 saved; the 30 after them close it.
    for (int i = 0; i < 60; ++i) {
        a.socket.ping(QByteArray(125, 'p'));
    }
    ASSERT_TRUE(wait_until([&] { return a.count("disconnected") == 1; }, kWaitMs));
    EXPECT_EQ(a.socket.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
    EXPECT_EQ(a.socket.closeReason(), "too many messages");
    EXPECT_EQ(server->log(),
              (QStringList{"pings from 'group1:A' over its rate: more than 10 messages or 4194304 bytes a second to "
                           "hand on, a pong counted as one",
                           "'group1:A' closed: 30 pings over its rate before its allowance filled up again"}));
    ASSERT_TRUE(wait_until([&] { return b.chats("bye").size() == 1; }, kWaitMs));

    // Pings within the rate from a member that reads nothing: the pongs wait
    // in its socket, counted like every other byte that waits there.
    constexpr qint64 backlog = 256 * 1024;
    lower([](ChatServer::Limits& limits) {
        limits.backlogMax = backlog;
        limits.messagesPerSecond = 1000 * 1000;
        limits.bytesPerSecond = 1024 * 1024 * 1024;
    });
    BareMember deaf(server->port(), QHostAddress("127.0.0.2"), "group2:deaf");
    ASSERT_TRUE(deaf.welcomed);
    QByteArray pings;
    for (int i = 0; i < 100; ++i) {
        pings += client_frame(pingOpcode, true, QByteArray(125, 'p'));
    }
    for (int sent = 0; sent < 2000 && !deaf.ended(); ++sent) {
        deaf.send(pings);
        settle(1);
    }
    ASSERT_TRUE(wait_until([&] { return stranger.chats("bye").size() == 1; }, kWaitMs));
    EXPECT_EQ(stranger.chats("bye").front().from, "group2:deaf");
    ASSERT_EQ(server->log().size(), 3);
    EXPECT_TRUE(server->log().back().startsWith("'group2:deaf' dropped: "));
    EXPECT_TRUE(server->log().back().endsWith(QString(" bytes wait to be sent to it, more than %1").arg(backlog)))
        << server->log().back().toStdString();
    chat_line("group2:S", "*", "still here").send(stranger.socket);
    EXPECT_TRUE(wait_until([&] { return lines_of(b) == 1; }, kWaitMs));
}

TEST_F(ServerCostsTest, AnUnfinishedMessageCountsAtWhatItHoldsAndTheBiggestHolderGivesWay) {
    Client reader;
    ASSERT_TRUE(reader.open(server->url()) && reader.login("group1:reader"));
    BareMember large(server->port(), QHostAddress("127.0.0.2"), "group1:large");
    BareMember small(server->port(), QHostAddress("127.0.0.3"), "group1:small");
    ASSERT_TRUE(large.welcomed && small.welcomed);
    ASSERT_TRUE(wait_until([&] { return reader.chats("join").size() == 2; }, kWaitMs));
    settle();
    const qint64 before = server->held();

    // 400 KiB of a message, in frames, the last one not sent: Qt keeps the
    // characters in UTF-16, counted at three bytes each.
    const QByteArray chunk(50 * 1024, 'x');
    const auto start = [&](BareMember& member, const QString& name, int chunks) {
        member.send(client_frame(
            textOpcode, false,
            QString(R"({"type":"CHAT","subType":"text","from":"%1","to":"#","ident":0,"text":")").arg(name).toUtf8()));
        for (int i = 0; i < chunks; ++i) {
            member.send(client_frame(continuationOpcode, false, chunk));
        }
    };
    constexpr qint64 largeChars = 400 * 1024;
    start(large, "group1:large", largeChars / chunk.size());
    ASSERT_TRUE(wait_until([&] { return server->held() - before >= largeChars * ChatServer::unfinishedCost; }, kWaitMs))
        << server->held() - before;
    EXPECT_LT(server->held() - before, (largeChars + chunk.size()) * ChatServer::unfinishedCost);

    // The budget takes one of them, not both: the one that holds the most
    // goes, the other finishes its message, and it passes.
    constexpr qint64 smallChars = 300 * 1024;
    const qint64 budget = before + (largeChars + smallChars / 2) * ChatServer::unfinishedCost;
    lower([budget](ChatServer::Limits& limits) { limits.memoryBudget = budget; });
    start(small, "group1:small", smallChars / chunk.size());
    ASSERT_TRUE(wait_until([&] { return reader.chats("bye").size() == 1; }, kWaitMs));
    EXPECT_EQ(reader.chats("bye").front().from, "group1:large");
    ASSERT_EQ(server->log().size(), 1);
    EXPECT_TRUE(server->log().front().startsWith("'group1:large' dropped: the server holds "));
    EXPECT_TRUE(server->log().front().endsWith(
        QString(" bytes for it, the most of all connections, and would hold more than %1 bytes").arg(budget)))
        << server->log().front().toStdString();
    small.send(client_frame(continuationOpcode, true, R"("})"));
    ASSERT_TRUE(wait_until([&] { return lines_of(reader) == 1; }, kWaitMs));
    EXPECT_EQ(reader.chats("text").front().text.size(), smallChars);
    EXPECT_EQ(reader.chats("text").front().from, "group1:small");
    EXPECT_FALSE(small.ended());
    EXPECT_LE(server->held(), budget);
}

TEST_F(ServerCostsTest, AMessageNoDropCouldMakeRoomForDropsNobody) {
    Client sender, b, c, d, e;
    ASSERT_TRUE(sender.open(server->url()) && sender.login("group1:A"));
    for (auto [client, name] : {std::pair{&b, "group1:B"}, {&c, "group1:C"}, {&d, "group1:D"}, {&e, "group1:E"}}) {
        ASSERT_TRUE(client->open(server->url()) && client->login(name));
    }
    BareMember holder(server->port(), QHostAddress("127.0.0.2"), "group2:holder");
    ASSERT_TRUE(holder.welcomed);
    settle();
    const qint64 before = server->held();
    holder.send(client_frame(textOpcode, false, QByteArray(100 * 1024, 'x')));
    ASSERT_TRUE(wait_until([&] { return server->held() > before; }, kWaitMs));

    // A line of 300 kB to a group of four others would hold 1.2 MB, more
    // than the budget even with the holder dropped: the line goes nowhere,
    // and the holder, who has nothing to do with it, stays.
    const qint64 budget = before + 1024 * 1024;
    lower([budget](ChatServer::Limits& limits) { limits.memoryBudget = budget; });
    chat_line("group1:A", "#", QString(300 * 1000, u'x')).send(sender.socket);
    ASSERT_TRUE(wait_until([&] { return !server->log().isEmpty(); }, kWaitMs));
    EXPECT_EQ(server->log().size(), 1) << server->log().join('\n').toStdString();
    EXPECT_TRUE(server->log().front().contains("not passed on: the server would hold more than"))
        << server->log().front().toStdString();
    chat_line("group1:A", "#", "short").send(sender.socket);
    ASSERT_TRUE(wait_until([&] { return lines_of(b) == 1 && lines_of(e) == 1; }, kWaitMs));
    EXPECT_EQ(b.chats("text").front().text, "short");
    EXPECT_FALSE(holder.ended());
    EXPECT_TRUE(b.chats("bye").empty());
}

TEST_F(ServerCostsTest, AMemberThatReadsSlowlyGivesWayToTheBudgetAndHonestMessagesPass) {
    constexpr qint64 budget = 6 * 1024 * 1024;
    lower([](ChatServer::Limits& limits) {
        limits.memoryBudget = budget;
        limits.bytesPerSecond = 1024 * 1024 * 1024;
    });
    Client a, b, flood;
    ASSERT_TRUE(a.open(server->url()) && a.login("group1:A") && b.open(server->url()) && b.login("group1:B"));
    ASSERT_TRUE(flood.open(server->url()) && flood.login("group2:flood"));
    // It takes something every 100 ms: it is never stuck for long, but it
    // takes far less than it is sent.
    BareMember slow(server->port(), QHostAddress("127.0.0.2"), "group2:slow");
    ASSERT_TRUE(slow.welcomed);
    slow.read_slowly(16 * 1024, 100);
    ASSERT_TRUE(wait_until([&] { return flood.chats("join").size() == 1; }, kWaitMs));

    size_t honest = 0;
    for (int sent = 0; sent < 200 && flood.chats("bye").empty(); ++sent) {
        chat_line("group2:flood", "#", QString(400 * 1000, u'x')).send(flood.socket);
        chat_line("group1:A", "#", QString("honest %1").arg(sent)).send(a.socket);
        ASSERT_TRUE(wait_until([&] { return lines_of(b) == honest + 1; }, kWaitMs)) << sent;
        honest = lines_of(b);
    }
    ASSERT_EQ(flood.chats("bye").size(), 1u);
    EXPECT_EQ(flood.chats("bye").front().from, "group2:slow");
    ASSERT_EQ(server->log().size(), 1) << server->log().join('\n').toStdString();
    EXPECT_TRUE(server->log().front().startsWith("'group2:slow' dropped: the server holds "))
        << server->log().front().toStdString();
    EXPECT_LE(server->held(), budget);
    for (const Client* member : {&a, &b, &flood}) {
        EXPECT_TRUE(member->socket.is_connected());
    }
}

TEST_F(ServerCostsTest, MembersAreBoundedForEachAddressAndEachGroupAndARefusalSaysWhy) {
    lower([](ChatServer::Limits& limits) {
        limits.membersPerAddressMax = 3;
        limits.membersPerGroupMax = 2;
    });
    Client a, b, c, d;
    ASSERT_TRUE(a.open(server->url()) && a.login("g1:a") && b.open(server->url()) && b.login("g1:b"));
    ASSERT_TRUE(c.open(server->url()) && d.open(server->url()));
    const auto refusal = [](Client& client, const QString& name) {
        const size_t before = client.server_errors().size();
        client.send_login(name);
        if (!wait_until([&] { return client.server_errors().size() > before; }, kWaitMs)) {
            return QString("no refusal");
        }
        return client.server_errors().back().text;
    };
    EXPECT_EQ(refusal(c, "g1:c"), "login refused: the group 'g1' has 2 members, the most the server takes in one");
    ASSERT_TRUE(c.login("g2:c"));
    EXPECT_EQ(refusal(d, "g3:d"),
              "login refused: 3 members are logged in from this address, the most the server takes from one");
    // Another address is not held up by this one.
    BareMember other(server->port(), QHostAddress("127.0.0.2"), "g3:other");
    EXPECT_TRUE(other.welcomed);

    // A member that leaves frees its place in its group and of its address;
    // a refused connection stays open to try again.
    a.socket.close();
    ASSERT_TRUE(wait_until([&] { return server->members("g1").size() == 1; }, kWaitMs));
    EXPECT_TRUE(d.login("g1:d"));
    EXPECT_EQ(server->members("g1"), (QStringList{"g1:b", "g1:d"}));
    EXPECT_EQ(server->log().filter(" refused: ").size(), 2);
}

TEST_F(ServerCostsTest, APairsPlayPassesWholeInAGroupAtItsBound) {
    // The bounds as they are: the group full of members that only listen.
    const ChatServer::Limits limits;
    Client alice, bob;
    ASSERT_TRUE(alice.open(server->url()) && alice.login("table:alice"));
    ASSERT_TRUE(bob.open(server->url()) && bob.login("table:bob"));
    // A batch at a time, which is quicker than one after another: as many
    // as may wait for their login.
    std::vector<std::unique_ptr<Client>> crowd;
    while (crowd.size() + 2 < static_cast<size_t>(limits.membersPerGroupMax)) {
        const size_t first = crowd.size();
        const size_t last = std::min(first + limits.waitingPerAddressMax, limits.membersPerGroupMax - size_t{2});
        for (size_t i = first; i < last; ++i) {
            crowd.emplace_back(std::make_unique<Client>())->socket.open(server->url());
        }
        const auto batch = [&](const std::function<bool(const Client&)>& done) {
            return std::all_of(crowd.begin() + static_cast<long>(first), crowd.end(),
                               [&done](const auto& member) { return done(*member); });
        };
        ASSERT_TRUE(wait_until([&] { return batch([](const Client& c) { return c.socket.is_connected(); }); },
                               kWaitMs));
        for (size_t i = first; i < last; ++i) {
            crowd[i]->send_login(QString("table:idle%1").arg(i));
        }
        ASSERT_TRUE(wait_until([&] { return batch([](const Client& c) { return !c.chats("welcome").empty(); }); },
                               kWaitMs));
    }
    Client late;
    ASSERT_TRUE(late.open(server->url()));
    late.send_login("table:late");
    ASSERT_TRUE(wait_until([&] { return !late.server_errors().empty(); }, kWaitMs));
    EXPECT_EQ(late.server_errors().front().text,
              QString("login refused: the group 'table' has %1 members, the most the server takes in one")
                  .arg(limits.membersPerGroupMax));

    // Two seconds of play at 40 messages a second, the most a rally sends,
    // all at once: what the allowance saves up takes all of them, however
    // many listen.
    constexpr int messages = 80;
    for (int i = 0; i < messages; ++i) {
        vx::net::GPlay play = vx::net::GPlay::from_args("table:alice", "#", "brelk");
        play.set_ball({400.f + static_cast<float>(i), 200.5f}, {123.4567f, -1.f}, 0.1f);
        play.send(alice.socket);
    }
    const auto plays = [](const Client& member) {
        return std::count_if(member.objects.begin(), member.objects.end(), [](const QJsonObject& obj) {
            return obj.value("type").toString() == "PLAY";
        });
    };
    EXPECT_TRUE(wait_until([&] { return plays(bob) == messages; }, kWaitMs)) << plays(bob);
    EXPECT_TRUE(wait_until([&] { return plays(*crowd.back()) == messages; }, kWaitMs));
    settle(100);
    EXPECT_EQ(plays(bob), messages);
    EXPECT_EQ(server->log().filter("dropped").size(), 0) << server->log().join('\n').toStdString();
}

TEST_F(ServerCostsTest, TheLogIsBoundedInRateAndOneLineCountsTheRest) {
    lower([](ChatServer::Limits& limits) { limits.logLinesPerSecond = 5; });
    Client c;
    ASSERT_TRUE(c.open(server->url()));
    constexpr int refused = 20;
    for (int i = 0; i < refused; ++i) {
        c.send_login(QString("groupless%1").arg(i));
    }
    ASSERT_TRUE(wait_until([&] { return c.server_errors().size() == static_cast<size_t>(refused); }, kWaitMs));
    // Each refusal is one line, written or counted by the line at the end of
    // its second.
    const QRegularExpression counted("^(\\d+) more lines in the last second not written: at most 5 are written a "
                                     "second$");
    const auto accounted = [&] {
        int lines = 0;
        for (const QString& line : server->log()) {
            const QRegularExpressionMatch match = counted.match(line);
            lines += match.hasMatch() ? match.captured(1).toInt() : 1;
        }
        return lines;
    };
    ASSERT_TRUE(wait_until([&] { return accounted() == refused; }, 3 * kWaitMs)) << accounted();
    EXPECT_EQ(server->log().front(), "login of 'groupless0' refused: 'groupless0' is not group:name");
    const QStringList sums = server->log().filter(counted);
    ASSERT_GE(sums.size(), 1);
    // At most 5 in each second, the last one perhaps without a line that
    // counts.
    EXPECT_LE(server->log().size() - sums.size(), 5 * (sums.size() + 1));
}
