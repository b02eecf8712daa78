// Two game windows, alice and bob, against the test chat server on
// 127.0.0.1, and a third member on a bare socket: what that member sends
// through the server leaves their match, their points and their connections
// as they were, and no one takes a name over while its holder is away.

#include "server_fixture.h"

#include "kestrun/v5/DialogConnection.h"
#include "vx/net/GErrorMsg.h"
#include "vx/net/GLogin.h"
#include "vx/net/GMessage.h"
#include "vx/qt/GPanel.h"
#include "vx/qt/components/GLineEdit.h"
#include "vx/qt/components/GListView.h"

#include "chatserver/ChatServer.h"
#include "support/ChatPeer.h"
#include "support/test_env.h"

#include <QJsonDocument>

#include <vector>

using namespace kestrun::v5;
using kestrun::v5::test::ServerWindowTest;
using vx::math::ORIENT2D::RIGHT;
using vx::test::ChatServer;
using vx::test::settle;
using vx::test::wait_until;

namespace {

// Fixture-driven tests for the chat server and two game windows. The base fixture's window is
// alice, and `other`, made on demand, is bob. `log_in` posts credentials and waits until the
// server lists the member. `start_match_with_a_point` builds on it to pair both, start play and
// score one point for alice, and `expect_match_as_it_was` checks that state again after a bare
// `Peer` socket has sent `GMessage`s built by `chat_message`.
constexpr int kWaitMs = 5000;

using Peer = vx::test::ChatPeer;

// Fills only the five fields the tests vary; the result is either sent on a peer's socket or
// serialised to measure its frame.
vx::net::GMessage chat_message(const QString& subType, const QString& from, const QString& to, const QString& text,
                               const QString& extraData = QString()) {
    vx::net::GMessage message;
    message.subType = subType;
    message.from = from;
    message.to = to;
    message.text = text;
    message.extraData = extraData;
    return message;
}

}  // namespace

class WindowServerTest : public ServerWindowTest {
protected:
    void TearDown() override {
        // Bob's window is released before the base fixture's teardown, so nothing of his outlives
        // it.
        other.reset();
        ServerWindowTest::TearDown();
    }

    Window& alice() { return *window; }
    // Valid only after `other` has been made, by `start_match_with_a_point` or by the test itself.
    Window& bob() { return *other; }

    /// Logs `w` in as `user`, with the password "pw-<user>", and waits for
    /// the server to hold it as a member.
    bool log_in(Window& w, const QString& user) {
        w.post_after_ini(user, "pw-" + user, "localhost", true);
        return wait_until([&] { return server->members(Window::get_group(user)).contains(user); }, kWaitMs);
    }

    /// Alice and bob play in g1, and alice has won a point.
    bool start_match_with_a_point() {
        other = make_window();
        // Bob must be on the right so that the ball pushed out at the right edge below scores for
        // alice, who then holds the left side.
        if (!log_in(alice(), "g1:alice") || !log_in(bob(), "g1:bob") ||
            !wait_until([&] { return alice().playField->is_state_2_players() && bob().playField->is_state_2_players() &&
                                     bob().playField->sideOwn == RIGHT; },
                        kWaitMs)) {
            return false;
        }
        alice().on_start_stop();
        // Bob's field entering PLAY shows alice's start went through the server, so the point
        // below counts in a running match.
        if (!wait_until([&] { return bob().playField->is_state_PLAY(); }, kWaitMs)) {
            return false;
        }
        // The ball leaves on bob's side.
        PlayField& field = *alice().playField;
        // The ball starts 5 units inside the right edge, heading straight right, and one frame of
        // 0.05 advances it from there.
        field.ball.pos = {field.right() - 5.0f, -150.0f};
        field.ball.dir = {1.0f, 0.0f};
        field.next_frame(0.05f);
        return wait_until([&] { return alice().me.countPoints == 1 && bob().opponent.countPoints == 1; }, kWaitMs);
    }

    void expect_match_as_it_was() {
        // Both windows must still be connected, paired and showing "2" in the indicator.
        for (Window* w : {&alice(), &bob()}) {
            SCOPED_TRACE(w->user.toStdString());
            EXPECT_TRUE(w->is_connected());
            EXPECT_TRUE(w->playField->is_state_2_players());
            EXPECT_EQ(w->indicator->text(), "2");
        }
        EXPECT_EQ(alice().opponent.name, "g1:bob");
        EXPECT_EQ(bob().opponent.name, "g1:alice");
        EXPECT_EQ(alice().me.countPoints, 1u);
        EXPECT_EQ(alice().opponent.countPoints, 0u);
        EXPECT_EQ(bob().me.countPoints, 0u);
        EXPECT_EQ(bob().opponent.countPoints, 1u);
        // Both read "alice:1" on the left, because bob plays on the right, so each field's left
        // side is alice's.
        EXPECT_EQ(alice().playField->text_over(vx::math::ORIENT2D::LEFT), "alice:1");
        EXPECT_EQ(bob().playField->text_over(vx::math::ORIENT2D::LEFT), "alice:1");
    }

    static int chat_rows(Window& w) { return w.listChat->model()->rowCount(); }

    // Needs at least one row, otherwise the index is -1; `carol_listed` checks the count first.
    static QString last_chat_row(Window& w) { return w.listChat->string_at(chat_rows(w) - 1); }

    /// The server's join of carol is the newest chat row.
    static bool carol_listed(Window& w) { return chat_rows(w) > 0 && last_chat_row(w) == "g1:carol:has joined"; }

    // Bob's window; resetting it closes his connection, which is how one test makes bob leave.
    std::unique_ptr<Window> other;
};

TEST_F(WindowServerTest, LinesOfSeveralByteCharactersReachBothPlayersWhoKeepTheirMatch) {
    ASSERT_TRUE(start_match_with_a_point());
    Peer carol;
    ASSERT_TRUE(carol.login(server->url(), "g1:carol"));
    ASSERT_TRUE(wait_until([&] { return carol_listed(alice()) && carol_listed(bob()); }, kWaitMs));
    // A member may send a message of up to the server's bound in one frame.
    carol.socket.setOutgoingFrameSize(ChatServer::messageMax);

    // About 600 kB of three- and four-byte characters, shifted so that the end
    // of a frame of Qt's default 512 KiB would fall inside one.
    constexpr qsizetype qtFrame = 512 * 1024;
    // Seven candidates: shifts 0–2 of 200000 three-byte characters and shifts 0–3 of 150000
    // four-byte ones.
    std::vector<QString> lines;
    for (const QString& character : {QStringLiteral("\u20AC"), QStringLiteral("\U0001F600")}) {
        for (qsizetype shift = 0; shift < character.toUtf8().size(); ++shift) {
            const QString text = QString(shift, u'x') + character.repeated(600'000 / character.toUtf8().size());
            QJsonObject passedOn;
            chat_message("text", "g1:carol", "#", text).to_json(passedOn);
            const QByteArray frame = QJsonDocument(passedOn).toJson(QJsonDocument::Compact);
            // A byte whose top two bits are 10 is a UTF-8 continuation byte, so the 512 KiB
            // boundary falls inside a character; five of the seven candidates meet this.
            if ((static_cast<uchar>(frame.at(qtFrame)) & 0xC0) == 0x80) {
                lines.push_back(text);
            }
        }
    }
    ASSERT_EQ(lines.size(), 5u);

    for (const QString& text : lines) {
        SCOPED_TRACE(text.size());
        // Rows are counted before each send, so each window must gain exactly one row per line.
        const int rows[] = {chat_rows(alice()), chat_rows(bob())};
        chat_message("text", "g1:carol", "#", text).send(carol.socket);
        for (int i : {0, 1}) {
            Window* w = i == 0 ? &alice() : &bob();
            ASSERT_TRUE(wait_until([&] { return chat_rows(*w) == rows[i] + 1; }, kWaitMs)) << w->user.toStdString();
            // Only the first 100 characters are compared, which is enough to tell the lines apart
            // by their shift.
            EXPECT_TRUE(last_chat_row(*w).startsWith("g1:carol:" + text.left(100)));
        }
    }
    settle();
    expect_match_as_it_was();
}

TEST_F(WindowServerTest, TheServersGreetingsSayWhoCameAndWhoLeft) {
    ASSERT_TRUE(log_in(alice(), "g1:alice"));
    // The first row is the server's welcome, which lists who is there.
    ASSERT_TRUE(wait_until([&] { return chat_rows(alice()) == 1; }, kWaitMs));
    EXPECT_EQ(last_chat_row(alice()), "+:welcome g1:alice, here now: g1:alice");

    other = make_window();
    ASSERT_TRUE(log_in(bob(), "g1:bob"));
    // Alice gets one row for bob's join, while bob's first row is his own welcome naming both.
    ASSERT_TRUE(wait_until([&] { return chat_rows(alice()) == 2 && chat_rows(bob()) == 1; }, kWaitMs));
    EXPECT_EQ(last_chat_row(alice()), "g1:bob:has joined");
    EXPECT_EQ(last_chat_row(bob()), "+:welcome g1:bob, here now: g1:alice, g1:bob");

    // Destroying bob's window drops his connection, and alice gets a third row.
    other.reset();
    ASSERT_TRUE(wait_until([&] { return chat_rows(alice()) == 3; }, kWaitMs));
    EXPECT_EQ(last_chat_row(alice()), "g1:bob:has left");
}

TEST_F(WindowServerTest, AJoinFromAnotherGroupLeavesAWaitingPlayerWaiting) {
    ASSERT_TRUE(log_in(alice(), "g1:alice"));
    // Waiting means the dialog is open and showing its waiting panel.
    auto waiting = [&] {
        return alice().diaConn && alice().diaConn->panStacked->current_stacked_widget() == alice().diaConn->panWaiting;
    };
    ASSERT_TRUE(wait_until(waiting, kWaitMs));
    const int rows = chat_rows(alice());

    Peer eve;
    ASSERT_TRUE(eve.login(server->url(), "g2:eve"));
    // A join across groups is refused to eve alone; alice's pairing, indicator and chat rows must
    // stay unchanged.
    chat_message("join", "g2:eve", "*", "", "g1:alice, g2:eve").send(eve.socket);
    EXPECT_TRUE(wait_until([&] { return eve.count("ERROR", "") == 1; }, kWaitMs));
    settle();
    EXPECT_FALSE(alice().playField->is_state_2_players());
    EXPECT_TRUE(alice().opponent.name.isEmpty());
    EXPECT_EQ(alice().indicator->text(), "1");
    EXPECT_TRUE(waiting());
    EXPECT_EQ(chat_rows(alice()), rows);
}

TEST_F(WindowServerTest, AMembersJoinAndByeReachNeitherPlayer) {
    ASSERT_TRUE(start_match_with_a_point());
    Peer carol, eve;
    ASSERT_TRUE(carol.login(server->url(), "g1:carol"));
    ASSERT_TRUE(eve.login(server->url(), "g2:eve"));
    ASSERT_TRUE(wait_until([&] { return carol_listed(alice()) && carol_listed(bob()); }, kWaitMs));
    const int rows[] = {chat_rows(alice()), chat_rows(bob())};
    // The log is cleared so that the warning check at the end sees only what these messages cause.
    log.clear();

    chat_message("join", "g1:carol", "#", "", "g1:alice, g1:carol").send(carol.socket);
    chat_message("bye", "g1:carol", "#", "", "g1:alice, g1:carol").send(carol.socket);
    chat_message("join", "g2:eve", "*", "", "g1:alice, g2:eve").send(eve.socket);
    // Two refusals for carol's join and bye, one for eve's join.
    EXPECT_TRUE(wait_until([&] { return carol.count("ERROR", "") == 2 && eve.count("ERROR", "") == 1; }, kWaitMs));
    // A line sent after them arrives, and nothing before it.
    chat_message("text", "g1:carol", "#", "after").send(carol.socket);
    for (int i : {0, 1}) {
        Window* w = i == 0 ? &alice() : &bob();
        ASSERT_TRUE(wait_until([&] { return chat_rows(*w) == rows[i] + 1; }, kWaitMs)) << w->user.toStdString();
        EXPECT_EQ(last_chat_row(*w), "g1:carol:after");
    }
    EXPECT_TRUE(at(vx::log::LEVEL_WARN).empty());
    expect_match_as_it_was();
}

TEST_F(WindowServerTest, ANameCannotBeTakenWhileItsHolderIsAway) {
    ASSERT_TRUE(start_match_with_a_point());
    Peer eve;
    // Eve's socket opens without a login, so each attempt below is her first.
    eve.socket.open(server->url());
    ASSERT_TRUE(wait_until([&] { return eve.socket.is_connected(); }, kWaitMs));
    // Each attempt must add exactly one ERROR with the given reason and never a welcome.
    auto try_as_bob = [&eve](const QString& why) {
        const int errors = eve.count("ERROR", "");
        vx::net::GLogin login;
        login.from = "g1:bob";
        login.to = "+";
        login.pw = "eve's own";
        login.send(eve.socket);
        ASSERT_TRUE(wait_until([&] { return eve.count("ERROR", "") == errors + 1; }, kWaitMs));
        EXPECT_EQ(eve.objects.back().value("text").toString(), "login refused: 'g1:bob' " + why);
        EXPECT_EQ(eve.count("CHAT", "welcome"), 0);
    };
    // While bob is connected, the name is refused as in use.
    try_as_bob("is logged in already");

    bob().disconnect();
    ASSERT_TRUE(wait_until([&] { return !alice().playField->is_state_2_players(); }, kWaitMs));
    // Once bob is away, the name is still refused, now because eve's password differs from his.
    try_as_bob("belongs to another password");
    settle();
    EXPECT_FALSE(alice().playField->is_state_2_players());
    EXPECT_TRUE(alice().opponent.name.isEmpty());

    // Bob's own game gets its name back at once.
    bob().try_connect_via_cmd();
    ASSERT_TRUE(wait_until(
        [&] { return alice().playField->is_state_2_players() && bob().playField->is_state_2_players(); }, kWaitMs));
    EXPECT_EQ(alice().opponent.name, "g1:bob");
    EXPECT_EQ(bob().opponent.name, "g1:alice");
    // Eve's attempts added no member to g1.
    EXPECT_EQ(server->members("g1"), (QStringList{"g1:alice", "g1:bob"}));
    // No ERROR message reached alice's window as an unknown object.
    EXPECT_FALSE(log.contains(vx::log::LEVEL_ERROR, "Window::on_object, xmsg, type:<<<ERROR>>> ?"));
}
