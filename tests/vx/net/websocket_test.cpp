// The socket against the test chat server over real loopback connections.

#include "vx/net/GErrorMsg.h"
#include "vx/net/GKeepAlive.h"
#include "vx/net/GLogin.h"
#include "vx/net/GMessage.h"
#include "vx/net/GPlay.h"
#include "vx/net/GWebSocket.h"
#include "vx/str/strtools.h"

#include "chat_server_fixture.h"

#include "chatserver/ChatServer.h"
#include "chatserver/TestCertificate.h"
#include "support/test_env.h"

#include <QJsonDocument>
#include <QTcpServer>

using namespace vx::net;
using vx::test::ChatServer;
using vx::test::TestCertificate;
using vx::test::chat_line;
using vx::test::passed_on;
using vx::test::settle;
using vx::test::wait_until;
using Client = vx::test::ChatClient;

namespace {

// A single wait bound is used for every network step in this file.
constexpr int kWaitMs = vx::test::chatWaitMs;

/// A loopback URL on which nothing listens.
QUrl refused_url() {
    // listen() without a port lets the system pick a free one. Closing it right away leaves a
    // loopback port on which connections are refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 closedPort = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("wss://127.0.0.1:%1/ws/chat?sessid=play").arg(closedPort));
}

}  // namespace

// ChatServerTest supplies the running `server` and the captured log.
class SocketTest : public vx::test::ChatServerTest {};

// open() returns before the connection exists, and the bool conversion follows is_connected(). The
// client records "connected" once the socket reports it.
TEST_F(SocketTest, ConnectsAndReportsEachDisconnectionOnce) {
    Client a;
    a.socket.open(server->url());
    EXPECT_FALSE(a.socket.is_connected());
    EXPECT_FALSE(static_cast<bool>(a.socket));
    ASSERT_TRUE(wait_until([&] { return a.socket.is_connected(); }, kWaitMs));
    EXPECT_TRUE(static_cast<bool>(a.socket));
    const IConnectionState& state = a.socket;
    EXPECT_TRUE(state.is_connected());
    EXPECT_EQ(a.events, std::vector<std::string>{"connected"});

    // close() makes is_connected() false at once. The disconnection event arrives later, and
    // close_state then reads 2.
    a.socket.close();
    EXPECT_FALSE(a.socket.is_connected());
    ASSERT_TRUE(wait_until([&] { return a.count("disconnected") == 1; }, kWaitMs));
    EXPECT_EQ(a.socket.close_state, 2);

    // A further disconnection signal of the same connection only logs.
    log.clear();
    // A repeated disconnected signal writes one debug line and is not reported again.
    emit a.socket.disconnected();
    settle();
    EXPECT_EQ(a.count("disconnected"), 1);
    EXPECT_EQ(at(vx::log::LEVEL_DEBUG).size(), 1u);

    // A new connection gets its own report, also when the server drops it
    // (which Qt reports as an error too).
    ASSERT_TRUE(a.open(server->url()));
    EXPECT_EQ(a.socket.close_state, 0);
    server->close();
    ASSERT_TRUE(wait_until([&] { return a.count("disconnected") == 2; }, kWaitMs));
    settle();
    EXPECT_EQ(a.count("connected"), 2);
    EXPECT_EQ(a.count("disconnected"), 2);
    EXPECT_EQ(a.errors, std::vector<QAbstractSocket::SocketError>{QAbstractSocket::RemoteHostClosedError});
}

// Even a socket that never connected reports its first disconnected signal; the second only logs.
// The debug log holds the constructor line, then one line for each signal.
TEST_F(SocketTest, DisconnectionBeforeAnyConnectionIsReportedOnce) {
    log.clear();
    Client a;
    emit a.socket.disconnected();
    emit a.socket.disconnected();
    EXPECT_EQ(a.events, std::vector<std::string>{"disconnected"});
    // "%p" formats the address the same way the socket's log lines print this:.
    const std::string address = vx::str::sprintF("%p", static_cast<void*>(&a.socket));
    const std::string line = "GWebSocket::GWebSocket, SIGNAL, QWebSocket::disconnected, this:" + address;
    EXPECT_EQ(at(vx::log::LEVEL_DEBUG),
              (std::vector<std::string>{"GWebSocket::GWebSocket, this:" + address, line, line}));
}

TEST_F(SocketTest, SignalsWithoutCallbacksOnlyLogAndErrorsLogTheSocketsOwnError) {
    GWebSocket socket;
    const std::string address = vx::str::sprintF("%p", static_cast<void*>(&socket));
    // The log shows the socket's current error, which an unused socket
    // holds as unknown (-1), not the value the signal carries.
    const std::string errorLine =
        vx::str::xprintF(0, "GWebSocket::GWebSocket, SIGNAL, QAbstractSocket::SocketError, error:$",
                         static_cast<int>(socket.error()));
    // Makes sure the emitted error differs from the socket's own, so the log line below can tell
    // the two apart.
    ASSERT_NE(socket.error(), QAbstractSocket::HostNotFoundError);
    log.clear();
    // With no callbacks set, only the error and disconnected signals write log lines. The text
    // message and the SSL errors leave none.
    emit socket.error(QAbstractSocket::HostNotFoundError);
    emit socket.textMessageReceived("{\"type\":\"PING\"}");
    emit socket.sslErrors({QSslError(QSslError::SelfSignedCertificate)});
    emit socket.disconnected();
    const std::string disconnectedLine = "GWebSocket::GWebSocket, SIGNAL, QWebSocket::disconnected, this:" + address;
    EXPECT_EQ(log.texts(), (std::vector<std::string>{errorLine, disconnectedLine}));

    std::vector<QAbstractSocket::SocketError> received;
    // Once a listener is set, the error value carried by the signal reaches it unchanged.
    socket.listener_socket_error += [&received](const QAbstractSocket::SocketError& error) {
        received.push_back(error);
    };
    emit socket.error(QAbstractSocket::HostNotFoundError);
    EXPECT_EQ(received, std::vector<QAbstractSocket::SocketError>{QAbstractSocket::HostNotFoundError});
}

TEST_F(SocketTest, MessageThatWritesNothingIsNotSent) {
    // Silent writes nothing to its JSON object.
    struct Silent : GPing {
        void to_json(QJsonObject&) const override {}
    };
    Client a, b;
    ASSERT_TRUE(a.open(server->url()) && a.login("group1:A"));
    ASSERT_TRUE(b.open(server->url()) && b.login("group1:B"));
    log.clear();
    Silent silent;
    // send refuses an empty object: it logs an error and queues no bytes on the socket.
    silent.send(a.socket);
    EXPECT_EQ(at(vx::log::LEVEL_ERROR), std::vector<std::string>{"GAbstractMessage::send, obj is EMTPY"});
    EXPECT_EQ(a.socket.bytesToWrite(), 0);
}

// While a frame sink is set, the socket counts as connected and valid with no network connection.
// Each send hands one compact JSON text to the sink.
TEST_F(SocketTest, AFrameSinkTakesTheFramesSentAndTheSocketCountsAsConnectedWhileItIsSet) {
    Client a;
    std::vector<QString> sunk;
    a.socket.set_frame_sink([&sunk](const QString& text) { sunk.push_back(text); });
    EXPECT_TRUE(a.socket.is_connected());
    EXPECT_TRUE(a.socket.isValid());
    GPlay play = GPlay::from_args(QStringLiteral("group1:A"), QStringLiteral("#"), QStringLiteral("brelk"));
    play.set_travel(300);
    play.send(a.socket);
    ASSERT_EQ(sunk.size(), 1U);
    const QJsonObject sent = QJsonDocument::fromJson(sunk.front().toUtf8()).object();
    EXPECT_EQ(sent.value(QLatin1String("from")).toString(), QStringLiteral("group1:A"));
    // Re-serializing the parsed frame reproduces it exactly, which shows it was compact JSON.
    EXPECT_EQ(sunk.front(), QString::fromUtf8(QJsonDocument(sent).toJson(QJsonDocument::Compact)));
    // Nothing went to the network, and no event was made up.
    EXPECT_EQ(a.socket.bytesToWrite(), 0);
    EXPECT_TRUE(a.events.empty());
    // A close asked for shows only in close_state; the next sink is a new
    // connection.
    a.socket.close();
    // close() with a sink set only marks close_state 1 and raises no event. Setting a sink again
    // resets close_state to 0.
    EXPECT_EQ(a.socket.close_state, 1);
    EXPECT_TRUE(a.events.empty());
    a.socket.set_frame_sink([&sunk](const QString& text) { sunk.push_back(text); });
    EXPECT_EQ(a.socket.close_state, 0);

    // Clearing the sink makes the socket disconnected and invalid. A send is then refused with a
    // log line and never reaches the old sink.
    a.socket.set_frame_sink(nullptr);
    EXPECT_FALSE(a.socket.is_connected());
    EXPECT_FALSE(a.socket.isValid());
    log.clear();
    play.send(a.socket);
    EXPECT_EQ(sunk.size(), 1U);
    EXPECT_EQ(at(vx::log::LEVEL_ERROR), std::vector<std::string>{"GAbstractMessage::send, !webSock.isValid()"});
}

TEST_F(SocketTest, AWebSocketPingIsAnsweredWithAPongAndGoesToThePingSinkWhileAFrameSinkIsSet) {
    Client a;
    int pongs = 0;
    // Counts the pongs that come back from the server.
    a.socket.listener_pong += [&pongs] { ++pongs; };
    ASSERT_TRUE(a.open(server->url()));
    a.events.clear();
    a.socket.send_ping();
    // The first ping goes over the network, and the server's pong is counted.
    ASSERT_TRUE(wait_until([&] { return pongs == 1; }, kWaitMs));
    // The server's socket answers by itself: no frame reaches the client.
    EXPECT_TRUE(a.events.empty());

    int sunk = 0;
    // With a frame sink but no ping sink, the ping writes no bytes and gets no pong. After
    // set_ping_sink, the next ping goes only to that sink, so sunk is 1 and pongs stays 1.
    a.socket.set_frame_sink([](const QString&) {});
    a.socket.send_ping();
    a.socket.set_ping_sink([&sunk] { ++sunk; });
    a.socket.send_ping();
    EXPECT_EQ(sunk, 1);
    EXPECT_EQ(a.socket.bytesToWrite(), 0);
    settle();
    EXPECT_EQ(pongs, 1);

    // Without a frame sink, pings go over the network again and no longer reach the ping sink.
    a.socket.set_frame_sink(nullptr);
    a.socket.send_ping();
    ASSERT_TRUE(wait_until([&] { return pongs == 2; }, kWaitMs));
    EXPECT_EQ(sunk, 1);
}

TEST_F(SocketTest, LoginWelcomeJoinAndBye) {
    Client a, b, other;
    ASSERT_TRUE(a.open(server->url()));
    ASSERT_TRUE(a.login("group1:A"));
    // welcome's extraData lists the group's members in login order, separated by ", ".
    // get_the_user gives the other member, and "" when the user is alone.
    EXPECT_EQ(a.chats("welcome").front().extraData, "group1:A");
    EXPECT_EQ(a.chats("welcome").front().get_the_user("group1:A"), "");

    ASSERT_TRUE(b.open(server->url()));
    ASSERT_TRUE(b.login("group1:B"));
    const GMessage welcome = b.chats("welcome").front();
    EXPECT_EQ(welcome.extraData, "group1:A, group1:B");
    EXPECT_EQ(welcome.get_the_user("group1:B"), "group1:A");
    // join goes to the members already in the group. bye goes to them once the leaving connection
    // ends, and members of another group see neither.
    ASSERT_TRUE(wait_until([&] { return !a.chats("join").empty(); }, kWaitMs));
    EXPECT_EQ(a.chats("join").front().from, "group1:B");

    ASSERT_TRUE(other.open(server->url()));
    ASSERT_TRUE(other.login("group2:C"));
    EXPECT_EQ(other.chats("welcome").front().extraData, "group2:C");

    b.socket.close();
    ASSERT_TRUE(wait_until([&] { return !a.chats("bye").empty(); }, kWaitMs));
    EXPECT_EQ(a.chats("bye").front().from, "group1:B");
    EXPECT_TRUE(a.chats("bye").front().is_bye());
    settle();
    EXPECT_EQ(a.chats("join").size(), 1u);
    EXPECT_TRUE(other.chats("join").empty());
    EXPECT_TRUE(other.chats("bye").empty());
}

TEST_F(SocketTest, LoginCarriesThePasswordButTheLogNever) {
    Client a;
    ASSERT_TRUE(a.open(server->url()));
    log.clear();
    ASSERT_TRUE(a.login("group1:A"));
    // The login frame carries pw, which the client helper builds as "secret-" followed by the
    // name.
    ASSERT_FALSE(server->to_server().isEmpty());
    EXPECT_EQ(server->to_server().front().value("pw").toString(), "secret-group1:A");
    // The trace line of the send shows the login object without its pw key. The loop then checks
    // that no captured line contains the password text.
    EXPECT_EQ(at(vx::log::LEVEL_TRACE),
              std::vector<std::string>{
                  R"(GAbstractMessage::send, obj: '{"from":"group1:A","ident":0,"subType":"login","to":"+","type":"LOGIN"}')"});
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.text.find("secret"), std::string::npos) << line.text;
    }
}

TEST_F(SocketTest, GroupMessagesReachTheOtherMemberOnlyAsCompactFrames) {
    Client a, b, stranger;
    // log_in_two_groups puts a and b in group1 and stranger in group2.
    ASSERT_TRUE(log_in_two_groups(a, b, stranger));
    const size_t aFrames = a.texts.size();
    b.events.clear();

    GMessage chat;
    chat.subType = "text";
    chat.from = "group1:A";
    chat.to = "#";
    chat.text = "hi \xc3\xa4";
    chat.send(a.socket);
    GPlay play = GPlay::from_args("group1:A", "#", "brelk");
    play.set_start(vx::math::ORIENT2D::RIGHT, 2500);
    play.send(a.socket);

    ASSERT_TRUE(wait_until([&] { return b.count("json") == 2; }, kWaitMs));
    // Each received frame raises a text event first, then a json event.
    EXPECT_EQ(b.events, (std::vector<std::string>{"text", "json", "text", "json"}));
    QJsonObject sent;
    play.to_json(sent);
    // The frame b receives equals the compact serialization of play's own to_json, so the server
    // passes the frame on compactly.
    EXPECT_EQ(b.texts.back(), QString::fromUtf8(QJsonDocument(sent).toJson(QJsonDocument::Compact)));
    const auto received = GAbstractMessage::create_from_json(b.objects.back());
    ASSERT_TRUE(received && received->is_GPlay());
    EXPECT_EQ(static_cast<const GPlay&>(*received).payload, play.payload);
    EXPECT_EQ(b.chats("text").front().text, "hi \xc3\xa4");

    settle();
    // The sender gets no echo of its own frames, and "#" does not reach the other group.
    EXPECT_EQ(a.texts.size(), aFrames);
    EXPECT_TRUE(stranger.chats("text").empty());
}

TEST_F(SocketTest, TheServerPutsTheSendersOwnNameIntoFrom) {
    Client a, b, stranger;
    ASSERT_TRUE(log_in_two_groups(a, b, stranger));
    b.objects.clear();
    b.texts.clear();

    // Each frame claims another sender, or none.
    GMessage asB;
    asB.subType = "text";
    asB.from = "group1:B";
    asB.to = "#";
    asB.text = "as B";
    asB.send(a.socket);
    GPlay asServer = GPlay::from_args("+", "#", "brelk");
    asServer.set_stop();
    asServer.send(a.socket);
    a.socket.send_object(QJsonObject{{"type", "CHAT"}, {"subType", "text"}, {"to", "*"}, {"text", "nobody"}});

    ASSERT_TRUE(wait_until([&] { return b.objects.size() == 3; }, kWaitMs));
    ASSERT_TRUE(wait_until([&] { return stranger.chats("text").size() == 1; }, kWaitMs));
    // Every frame reaches b with from replaced by the login name of a's connection.
    for (const QJsonObject& obj : b.objects) {
        EXPECT_EQ(obj.value("from").toString(), "group1:A");
    }
    EXPECT_EQ(stranger.chats("text").front().from, "group1:A");
    EXPECT_EQ(stranger.chats("text").front().text, "nobody");
    // Still one compact JSON object per frame.
    QJsonObject expected;
    // The second frame is the PLAY: the sender's own object with the server's from inserted, still
    // one compact object.
    asServer.to_json(expected);
    expected.insert("from", "group1:A");
    EXPECT_EQ(b.texts[1], QString::fromUtf8(QJsonDocument(expected).toJson(QJsonDocument::Compact)));
    settle();
    EXPECT_EQ(b.objects.size(), 3u);
}

TEST_F(SocketTest, LoginsUnderABadOrTakenNameAreRefusedWithAnError) {
    Client a, b;
    ASSERT_TRUE(a.open(server->url()) && a.login("group1:A"));
    ASSERT_TRUE(b.open(server->url()));
    // Each case pairs a login name with the reason the refusal gives. Names the server uses itself
    // ("+", "#", "*"), an empty part, a second colon or a list are not group:name.
    const struct {
        const char* name;
        const char* why;
    } refused[] = {
        {"group1:A", "'group1:A' is logged in already"},
        {"groupless", "'groupless' is not group:name"},
        {"+", "'+' is not group:name"},
        {"#", "'#' is not group:name"},
        {"*", "'*' is not group:name"},
        {":name", "':name' is not group:name"},
        {"group1:", "'group1:' is not group:name"},
        {"group1:a:b", "'group1:a:b' is not group:name"},
        {"group1:a, group1:b", "'group1:a, group1:b' is not group:name"},
        {"", "'' is not group:name"},
    };
    size_t count = 0;
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        b.send_login(c.name);
        ++count;
        // Waits for exactly one more error per attempt, so each error can be matched to its own
        // attempt.
        ASSERT_TRUE(wait_until([&] { return b.server_errors().size() == count; }, kWaitMs));
        // The error comes from "+" and is addressed to the name that was tried. Its code is
        // loginRefused, and the server logs the same reason.
        const GErrorMsg error = b.server_errors().back();
        EXPECT_EQ(error.from, "+");
        EXPECT_EQ(error.to, c.name);
        EXPECT_EQ(error.code, ChatServer::loginRefused);
        EXPECT_EQ(error.text, QString("login refused: ") + c.why);
        EXPECT_EQ(server->log().back(), QString("login of '%1' refused: %2").arg(c.name, c.why));
    }
    EXPECT_TRUE(b.chats("welcome").empty());
    // A refused login leaves the connection open and the group unchanged.
    EXPECT_TRUE(b.socket.is_connected());
    EXPECT_EQ(server->members("group1"), QStringList{"group1:A"});

    // The connection may try again; once in, it cannot log in a second time.
    ASSERT_TRUE(b.login("group1:B"));
    // Once logged in, a connection's further login is refused with a reason naming the current
    // login. That refusal is logged too, making count + 1 entries.
    b.send_login("group1:C");
    ASSERT_TRUE(wait_until([&] { return b.server_errors().size() == count + 1; }, kWaitMs));
    EXPECT_EQ(b.server_errors().back().to, "group1:C");
    EXPECT_EQ(b.server_errors().back().text, "login refused: this connection is logged in as 'group1:B'");
    settle();
    EXPECT_EQ(server->members("group1"), (QStringList{"group1:A", "group1:B"}));
    EXPECT_EQ(b.chats("welcome").size(), 1u);
    ASSERT_EQ(a.chats("join").size(), 1u);
    EXPECT_EQ(a.chats("join").front().from, "group1:B");
    EXPECT_EQ(server->log().size(), count + 1);
}

TEST_F(SocketTest, ANameIsHeldWhileItsConnectionLastsAndFreeAgainOnceItEnds) {
    Client watcher;
    ASSERT_TRUE(watcher.open(server->url()) && watcher.login("group1:W"));
    size_t round = 0;
    // Runs once with close() and once with abort(), so that both a clean ending and a dropped
    // connection free the name.
    for (const bool dropped : {false, true}) {
        SCOPED_TRACE(dropped ? "dropped" : "closed");
        ++round;
        Client first, second, again;
        ASSERT_TRUE(first.open(server->url()) && first.login("group1:A"));
        ASSERT_TRUE(second.open(server->url()));
        // While first holds the name, a second connection's login under it is refused.
        second.send_login("group1:A");
        ASSERT_TRUE(wait_until([&] { return second.server_errors().size() == 1; }, kWaitMs));
        EXPECT_TRUE(second.chats("welcome").empty());

        // As a game reconnects: once its connection has ended, on a new one.
        if (dropped) {
            first.socket.abort();
        } else {
            first.socket.close();
        }
        ASSERT_TRUE(wait_until([&] { return first.count("disconnected") == 1; }, kWaitMs));
        ASSERT_TRUE(again.open(server->url()) && again.login("group1:A"));
        EXPECT_EQ(again.chats("welcome").front().extraData, "group1:W, group1:A");
        EXPECT_TRUE(again.server_errors().empty());
        // Every round adds two joins for the watcher, from first and again, and two byes. In round
        // 2 that makes 4 joins and 3 byes before again closes, then 4 byes.
        ASSERT_TRUE(wait_until([&] { return watcher.chats("join").size() == 2 * round; }, kWaitMs));
        EXPECT_EQ(watcher.chats("bye").size(), 2 * round - 1);
        again.socket.close();
        ASSERT_TRUE(wait_until([&] { return watcher.chats("bye").size() == 2 * round; }, kWaitMs));
    }
}

TEST_F(SocketTest, AMessageOverTheBoundDisconnectsItsSenderAndReachesNobody) {
    Client a, b;
    ASSERT_TRUE(a.open(server->url()) && a.login("group1:A"));
    ASSERT_TRUE(b.open(server->url()) && b.login("group1:B"));
    // The limit is messageMax.
    const int bound = static_cast<int>(ChatServer::messageMax);
    auto chat = [](const QString& from, int length) {
        GMessage message;
        message.subType = "text";
        message.from = from;
        message.to = "#";
        message.text = QString(length, u'x');
        return message;
    };
    // Up to the bound a message is passed on.
    chat("group1:A", bound - 200).send(a.socket);
    ASSERT_TRUE(wait_until([&] { return b.chats("text").size() == 1; }, kWaitMs));

    // In Qt's pieces of 512 KiB, or as one frame refused by its header.
    const struct {
        const char* sender;
        quint64 frameSize;
    } cases[] = {{"group1:eve", 512 * 1024}, {"group1:mallory", 4 * ChatServer::messageMax}};
    size_t round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sender);
        ++round;
        Client sender;
        ASSERT_TRUE(sender.open(server->url()) && sender.login(c.sender));
        // a has seen B join and each sender so far, hence round + 1 joins.
        ASSERT_TRUE(wait_until([&] { return a.chats("join").size() == round + 1; }, kWaitMs));
        sender.socket.setOutgoingFrameSize(c.frameSize);
        chat(c.sender, bound).send(sender.socket);
        ASSERT_TRUE(wait_until([&] { return sender.count("disconnected") == 1; }, kWaitMs));
        // The sender is closed with code 1009, too much data. The others get a bye for it, and the
        // oversized text reaches nobody.
        EXPECT_EQ(sender.socket.closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
        ASSERT_TRUE(wait_until([&] { return a.chats("bye").size() == round && b.chats("bye").size() == round; },
                               kWaitMs));
        EXPECT_EQ(a.chats("bye").back().from, c.sender);
        settle();
        EXPECT_TRUE(a.chats("text").empty());
        EXPECT_EQ(b.chats("text").size(), 1u);
        // Only one server log line is written per round, for the disconnection.
        ASSERT_EQ(server->log().size(), round);
        EXPECT_TRUE(server->log().back().startsWith(QString("'%1' disconnected with close code 1009 (too much data): ")
                                                        .arg(c.sender)))
            << server->log().back().toStdString();
    }
}

TEST_F(SocketTest, EveryMessageIsPassedOnInOneFrameAlsoWhereQtsFramesWouldSplitACharacter) {
    Client a, b, sender;
    ASSERT_TRUE(a.open(server->url()) && a.login("group1:A"));
    ASSERT_TRUE(b.open(server->url()) && b.login("group1:B"));
    ASSERT_TRUE(sender.open(server->url()) && sender.login("group1:S"));
    ASSERT_TRUE(wait_until([&] { return a.chats("join").size() == 2 && b.chats("join").size() == 1; }, kWaitMs));

    // Lines of about 600 kB of three- and four-byte characters, shifted so
    // that the end of Qt's default frame of 512 KiB falls inside one.
    constexpr qsizetype qtFrame = 512 * 1024;
    std::vector<QString> lines;
    for (const QString& character : {QStringLiteral("\u20AC"), QStringLiteral("\U0001F600")}) {
        // Tries every offset within one character: three for the three-byte € and four for the
        // four-byte emoji.
        for (qsizetype shift = 0; shift < character.toUtf8().size(); ++shift) {
            const QString text = QString(shift, u'x') + character.repeated(600'000 / character.toUtf8().size());
            const QByteArray frame = passed_on(chat_line("group1:S", "#", text), "group1:S");
            // Keeps a line only when the byte at offset 512 KiB of the passed-on frame is a UTF-8
            // continuation byte (10xxxxxx), so a cut there would fall inside a character. Five of
            // the seven lines qualify.
            if ((static_cast<uchar>(frame.at(qtFrame)) & 0xC0) == 0x80) {
                lines.push_back(text);
            }
        }
    }
    ASSERT_EQ(lines.size(), 5u);
    for (Client* receiver : {&a, &b}) {
        receiver->frames = 0;
        receiver->lastFrames = 0;
    }
    // The server's own socket refuses such a split as well: a member sends in one frame.
    sender.socket.setOutgoingFrameSize(ChatServer::messageMax);
    for (const QString& text : lines) {
        chat_line("group1:S", "#", text).send(sender.socket);
    }

    for (Client* receiver : {&a, &b}) {
        ASSERT_TRUE(wait_until([&] { return receiver->chats("text").size() == lines.size(); }, 4 * kWaitMs));
        EXPECT_TRUE(receiver->socket.is_connected());
        EXPECT_EQ(receiver->count("disconnected"), 0);
        // Both counters equal the number of lines, so each message arrived in one frame and
        // nothing was split.
        EXPECT_EQ(receiver->frames, static_cast<int>(lines.size()));
        EXPECT_EQ(receiver->lastFrames, static_cast<int>(lines.size()));
        const std::vector<GMessage> received = receiver->chats("text");
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(received[i].text, lines[i]) << i;
        }
    }
    EXPECT_TRUE(sender.socket.is_connected());
}

TEST_F(SocketTest, AMessageThatGrowsAsTheServerWritesItAgainStillGoesInOneFrame) {
    // Most growth: a text of control characters, which Qt's parser takes
    // unescaped and the server writes as "\u0001", from the longest name a
    // login takes, of the characters widest in UTF-8.
    Client a, b, sender;
    ASSERT_TRUE(a.open(server->url()) && a.login("group1:A"));
    ASSERT_TRUE(b.open(server->url()) && b.login("group1:B"));
    // The name is made of nameMax copies of a four-byte character, the longest name in bytes that
    // a login takes.
    const QString name = "group1:" + QString::fromUtf8("\U00020000").repeated(ChatServer::nameMax);
    ASSERT_TRUE(sender.open(server->url()) && sender.login(name));
    ASSERT_TRUE(wait_until([&] { return a.chats("join").size() == 2 && b.chats("join").size() == 1; }, kWaitMs));
    for (Client* receiver : {&a, &b}) {
        receiver->frames = 0;
        receiver->lastFrames = 0;
    }
    const QString text(ChatServer::messageMax - 100, QChar(1));
    sender.socket.sendTextMessage(R"({"type":"CHAT","subType":"text","to":"#","text":")" + text + R"("})");

    for (Client* receiver : {&a, &b}) {
        ASSERT_TRUE(wait_until([&] { return receiver->chats("text").size() == 1; }, 4 * kWaitMs));
        EXPECT_EQ(receiver->frames, 1);
        EXPECT_EQ(receiver->lastFrames, 1);
        // The frame grows past 6 × messageMax - 1000 bytes, yet stays within frameMax and arrives
        // in one frame.
        EXPECT_GT(static_cast<quint64>(receiver->texts.back().size()), 6 * ChatServer::messageMax - 1000);
        EXPECT_LE(static_cast<quint64>(receiver->texts.back().size()), ChatServer::frameMax);
        EXPECT_EQ(receiver->chats("text").front().text, text);
        EXPECT_EQ(receiver->chats("text").front().from, name);
    }
}

TEST_F(SocketTest, AMessageThatDoesNotFitIntoOneFrameIsNotPassedOn) {
    Client a, b, stranger;
    ASSERT_TRUE(log_in_two_groups(a, b, stranger));
    constexpr int frame = 64 * 1024;
    // Outgoing frames of the server are cut down to 64 KiB.
    server->set_outgoing_frame_size(frame);
    b.frames = 0;
    stranger.frames = 0;

    const GMessage tooLarge = chat_line("group1:A", "*", QString(frame, u'x'));
    tooLarge.send(a.socket);
    const GMessage fits = chat_line("group1:A", "*", QString(frame - 200, u'y'));
    // passed_on gives the bytes the server would write for a message from that sender. It proves
    // that the smaller message fits into one 64 KiB frame.
    ASSERT_LE(passed_on(fits, "group1:A").size(), frame);
    fits.send(a.socket);

    // Addressed to "*", the message that fits reaches both b and the member of the other group in
    // one frame each. The larger one reaches neither.
    for (Client* receiver : {&b, &stranger}) {
        ASSERT_TRUE(wait_until([&] { return !receiver->chats("text").empty(); }, kWaitMs));
        settle();
        ASSERT_EQ(receiver->chats("text").size(), 1u);
        EXPECT_EQ(receiver->chats("text").front().text, fits.text);
        EXPECT_EQ(receiver->frames, 1);
    }
    // The refusal is logged with the passed-on size in bytes. The sender gets no error and stays
    // connected.
    const QString refused = QString("a message of %1 bytes from 'group1:A' to '*' not passed on: it does not fit "
                                    "into one frame of 65536 bytes")
                                .arg(passed_on(tooLarge, "group1:A").size());
    EXPECT_EQ(server->log(), QStringList{refused});
    EXPECT_TRUE(a.socket.is_connected());
    EXPECT_TRUE(a.server_errors().empty());
}

TEST_F(SocketTest, WelcomeJoinAndByeFromAMemberGoNowhereAndItsSenderGetsAnError) {
    Client a, b, stranger;
    ASSERT_TRUE(log_in_two_groups(a, b, stranger));
    const std::vector<GMessage> aBefore = a.chats("join");
    const struct {
        Client* sender;
        const char* name;
        const char* subType;
        const char* to;
    } cases[] = {
        {&stranger, "group2:S", "join", "*"}, {&b, "group1:B", "join", "#"},     {&b, "group1:B", "bye", "#"},
        {&a, "group1:A", "bye", "*"},         {&a, "group1:A", "welcome", "#"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.subType + " to " + c.to);
        const size_t errors = c.sender->server_errors().size();
        GMessage greeting;
        greeting.subType = c.subType;
        greeting.from = c.subType == std::string("welcome") ? "+" : c.name;
        greeting.to = c.to;
        greeting.extraData = "group1:A, group1:B, group2:S";
        greeting.send(c.sender->socket);
        ASSERT_TRUE(wait_until([&] { return c.sender->server_errors().size() == errors + 1; }, kWaitMs));
        const GErrorMsg error = c.sender->server_errors().back();
        // The error text names the subtype and target. The server's log line adds the sender.
        const QString why = QString("CHAT '%1' to '%2' not passed on: \"welcome\", \"join\" and \"bye\" are the "
                                    "server's own")
                                .arg(c.subType, c.to);
        EXPECT_EQ(error.from, "+");
        EXPECT_EQ(error.to, c.name);
        EXPECT_EQ(error.code, ChatServer::greetingRefused);
        EXPECT_EQ(error.text, why);
        EXPECT_EQ(server->log().back(), why + QString(" from '%1'").arg(c.name));
    }
    // One log line is written for each refused greeting.
    EXPECT_EQ(server->log().size(), std::size(cases));

    // A chat line sent after them reaches everybody, and nothing before it.
    chat_line("group2:S", "*", "after").send(stranger.socket);
    ASSERT_TRUE(wait_until([&] { return a.chats("text").size() == 1 && b.chats("text").size() == 1; }, kWaitMs));
    EXPECT_EQ(a.chats("join").size(), aBefore.size());
    EXPECT_TRUE(b.chats("join").empty());
    for (const Client* member : {&a, &b, &stranger}) {
        EXPECT_TRUE(member->chats("bye").empty());
        EXPECT_EQ(member->chats("welcome").size(), 1u);
        EXPECT_TRUE(member->socket.is_connected());
    }
    // The refused greetings change no membership.
    EXPECT_EQ(server->members("group1"), (QStringList{"group1:A", "group1:B"}));
}

TEST_F(SocketTest, TheServerKeepsOnlyTheLoginOfAStrangerAndTheNewestFramesOfAMember) {
    Client a;
    ASSERT_TRUE(a.open(server->url()));
    // What they hold does not matter, only that none of them is kept: small
    // frames keep the test quick on a busy machine.
    const QString pad(64 * 1024, u'x');
    for (int i = 0; i < 64; ++i) {
        a.socket.send_object(QJsonObject{
            {"type", "PLAY"}, {"subType", ""}, {"from", "group1:A"}, {"to", "+"}, {"ident", i}, {"pad", pad}});
    }
    // The LOGIN after them is the only frame kept.
    ASSERT_TRUE(a.login("group1:A"));
    ASSERT_EQ(server->to_server().size(), 1);
    EXPECT_EQ(server->to_server().front().value("type").toString(), "LOGIN");

    // Sends five more frames than the server keeps.
    const int sent = ChatServer::toServerKept + 5;
    for (int i = 0; i < sent; ++i) {
        a.socket.send_object(
            QJsonObject{{"type", "BRELK"}, {"subType", ""}, {"from", "group1:A"}, {"to", "+"}, {"ident", i}});
    }
    ASSERT_TRUE(
        wait_until([&] { return server->to_server().back().value("ident").toInt() == sent - 1; }, kWaitMs));
    // The server keeps only the newest toServerKept frames in order, so the LOGIN and the first
    // five BRELKs are dropped. Entry i holds ident 5 + i.
    ASSERT_EQ(server->to_server().size(), ChatServer::toServerKept);
    for (int i = 0; i < ChatServer::toServerKept; ++i) {
        EXPECT_EQ(server->to_server()[i].value("type").toString(), "BRELK");
        EXPECT_EQ(server->to_server()[i].value("ident").toInt(), sent - ChatServer::toServerKept + i);
    }
}

TEST_F(SocketTest, PingIsAnsweredWithBrelkWithoutTrace) {
    Client a;
    ASSERT_TRUE(a.open(server->url()) && a.login("group1:A"));
    // Answer the way the game window does.
    a.socket.listener_json += [&a](const QJsonObject& obj) {
        const auto message = GAbstractMessage::create_from_json(obj);
        if (message && message->is_GPing()) {
            GBrelk reply;
            reply.from = "group1:A";
            reply.to = "+";
            reply.send(a.socket);
        }
    };
    log.clear();
    server->send_ping();
    // to_server then holds the LOGIN and the BRELK.
    ASSERT_TRUE(wait_until([&] { return server->to_server().size() == 2; }, kWaitMs));
    const QJsonObject brelk = server->to_server().back();
    EXPECT_EQ(brelk.value("type").toString(), "BRELK");
    EXPECT_EQ(brelk.value("from").toString(), "group1:A");
    // A PING is just as quiet when the client is the one that sends it.
    GPing ping;
    ping.to = "+";
    ping.send(a.socket);
    // The client's own PING is kept as a third frame. Neither the BRELK nor the PING writes a
    // trace line, unlike the LOGIN send.
    ASSERT_TRUE(wait_until([&] { return server->to_server().size() == 3; }, kWaitMs));
    EXPECT_EQ(server->to_server().back().value("type").toString(), "PING");
    EXPECT_TRUE(at(vx::log::LEVEL_TRACE).empty());
}

TEST_F(SocketTest, FramesThatAreNoObjectReachJsonAsEmptyObjects) {
    Client a;
    ASSERT_TRUE(a.open(server->url()) && a.login("group1:A"));
    a.events.clear();
    a.texts.clear();
    a.objects.clear();
    for (const char* text : {"[1,2]", "hello", "{\"type\":", "3"}) {
        ASSERT_TRUE(server->send_text("group1:A", text));
    }
    ASSERT_TRUE(wait_until([&] { return a.objects.size() == 4; }, kWaitMs));
    // Texts arrive unchanged. Frames that are arrays, bare text, broken JSON or a number reach the
    // json listener as empty objects, each text event followed by its json event.
    EXPECT_EQ(a.texts, (std::vector<QString>{"[1,2]", "hello", "{\"type\":", "3"}));
    for (const QJsonObject& obj : a.objects) {
        EXPECT_TRUE(obj.isEmpty());
    }
    EXPECT_EQ(a.events, (std::vector<std::string>{"text", "json", "text", "json", "text", "json", "text", "json"}));

    // Closing from the text callback still lets the same frame reach JSON.
    a.socket.listener_text += [&a](const QString&) { a.socket.close(); };
    ASSERT_TRUE(server->send_text("group1:A", R"({"type":"PING"})"));
    ASSERT_TRUE(wait_until([&] { return a.objects.size() == 5; }, kWaitMs));
    EXPECT_EQ(a.objects.back().value("type").toString(), "PING");
    ASSERT_TRUE(wait_until([&] { return a.count("disconnected") == 1; }, kWaitMs));
}

TEST_F(SocketTest, RefusedConnectionIsReportedOnce) {
    Client a;
    log.clear();
    a.socket.open(refused_url());
    ASSERT_TRUE(wait_until([&] { return !a.errors.empty(); }, kWaitMs));
    // The extra wait lets a late duplicate report show up before the counts are checked.
    settle(300);
    EXPECT_EQ(a.errors, std::vector<QAbstractSocket::SocketError>{QAbstractSocket::ConnectionRefusedError});
    EXPECT_EQ(a.count("connected"), 0);
    EXPECT_EQ(a.count("disconnected"), 1);
    // The log shows error 0, which is ConnectionRefusedError in Qt's enum.
    EXPECT_TRUE(log.contains(vx::log::LEVEL_DEBUG,
                             "GWebSocket::GWebSocket, SIGNAL, QAbstractSocket::SocketError, error:0"));
}

TEST_F(SocketTest, UntrustedCertificateIsReportedAndTheConnectionAbandoned) {
    // A newly generated certificate and key, unlike the fixture server's, so the handshake fails.
    const TestCertificate stranger = TestCertificate::generate();
    ASSERT_TRUE(stranger.is_valid());
    ChatServer untrusted(stranger.certificate, stranger.key);
    ASSERT_TRUE(untrusted.listen(0));

    Client a;
    a.socket.open(untrusted.url());
    ASSERT_TRUE(wait_until([&] { return !a.errors.empty(); }, kWaitMs));
    settle(300);
    // The SSL errors are reported once, with at least one error. The handshake failure follows,
    // with one disconnection and no connection; the server never counts the connection.
    ASSERT_EQ(a.sslErrorCounts.size(), 1u);
    EXPECT_GE(a.sslErrorCounts.front(), 1);
    EXPECT_EQ(a.errors, std::vector<QAbstractSocket::SocketError>{QAbstractSocket::SslHandshakeFailedError});
    EXPECT_EQ(a.count("connected"), 0);
    EXPECT_EQ(a.count("disconnected"), 1);
    EXPECT_FALSE(a.socket.is_connected());
    EXPECT_EQ(untrusted.connection_count(), 0);
}

TEST_F(SocketTest, AttemptsThatFailAfterAReportedDisconnectionAreReportedToo) {
    const TestCertificate stranger = TestCertificate::generate();
    ASSERT_TRUE(stranger.is_valid());
    ChatServer untrusted(stranger.certificate, stranger.key);
    ASSERT_TRUE(untrusted.listen(0));

    Client a;
    ASSERT_TRUE(a.open(server->url()));
    a.socket.close();
    // After one clean disconnection, each later failed attempt still reports its own
    // disconnection: 2, then 3.
    ASSERT_TRUE(wait_until([&] { return a.count("disconnected") == 1; }, kWaitMs));

    a.socket.open(refused_url());
    ASSERT_TRUE(wait_until([&] { return a.errors.size() == 1; }, kWaitMs));
    settle(300);
    EXPECT_EQ(a.count("disconnected"), 2);

    a.socket.open(untrusted.url());
    ASSERT_TRUE(wait_until([&] { return a.errors.size() == 2; }, kWaitMs));
    settle(300);
    EXPECT_EQ(a.count("disconnected"), 3);
    EXPECT_EQ(a.errors, (std::vector<QAbstractSocket::SocketError>{QAbstractSocket::ConnectionRefusedError,
                                                                    QAbstractSocket::SslHandshakeFailedError}));
    // Only the first attempt ever connected. close_state reads 2 after the last failed attempt.
    EXPECT_EQ(a.count("connected"), 1);
    EXPECT_EQ(a.socket.close_state, 2);
}

TEST_F(SocketTest, DestroyingAConnectedSocketDeliversNothing) {
    auto socket = std::make_unique<GWebSocket>();
    bool delivered = false;
    // Both listeners set the same flag, so a call from either one would show.
    socket->listener_disconnected += [&delivered] { delivered = true; };
    socket->listener_socket_error += [&delivered](const QAbstractSocket::SocketError&) { delivered = true; };
    socket->open(server->url());
    ASSERT_TRUE(wait_until([&] { return socket->is_connected(); }, kWaitMs));
    // Qt's own destructor closes the connection and emits disconnected; by
    // then the listeners are gone, so no handler of the socket may run.
    log.clear();
    // Destroying the socket while connected calls none of its listeners and writes no signal log
    // line. The server still sees the connection end.
    socket.reset();
    settle();
    EXPECT_FALSE(delivered);
    for (const auto& line : log.texts()) {
        EXPECT_EQ(line.find("GWebSocket::GWebSocket, SIGNAL"), std::string::npos) << line;
    }
    EXPECT_TRUE(wait_until([&] { return server->connection_count() == 0; }, kWaitMs));
}
