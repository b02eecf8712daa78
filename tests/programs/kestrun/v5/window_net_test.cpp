// The game window against the test chat server on 127.0.0.1: login, keep-
// alive, join and bye, the frames a rally sends, the connection dialog's
// network paths, closing while connected, and a match of two windows; and
// the chat frames a hostile group member sends.

#include "server_fixture.h"

#include "kestrun/v5/DialogConnection.h"
#include "vx/net/GAbstractMessage.h"
#include "vx/net/GLogin.h"
#include "vx/net/GMessage.h"
#include "vx/net/GWebSocket.h"
#include "vx/qt/GPanel.h"
#include "vx/qt/components/GAction.h"
#include "vx/qt/components/GButton.h"
#include "vx/qt/components/GLabel.h"
#include "vx/qt/components/GLineEdit.h"
#include "vx/qt/components/GListView.h"
#include "vx/qt/components/GRadioButton.h"
#include "vx/qt/dialogs/GMessageBox.h"
#include "vx/qt/guitools/ShownLine.h"

#include "chatserver/ChatServer.h"
#include "chatserver/TestCertificate.h"
#include "support/ChatPeer.h"
#include "support/test_env.h"

#include <QAbstractSocket>
#include <QFile>
#include <QSettings>

#include <glm/geometric.hpp>

#include <algorithm>
#include <string>
#include <vector>

using namespace kestrun::v5;
using kestrun::v5::test::ServerWindowTest;
using kestrun::v5::test::WindowTest;
using vx::log::LEVEL_DEBUG;
using vx::log::LEVEL_ERROR;
using vx::log::LEVEL_INFO;
using vx::log::LEVEL_WARN;
using vx::math::ORIENT2D::LEFT;
using vx::math::ORIENT2D::RIGHT;
using vx::test::ChatServer;
using vx::test::TestCertificate;
using vx::test::settle;
using vx::test::wait_until;

namespace {

constexpr int kWaitMs = 5000;

using Peer = vx::test::ChatPeer;

}  // namespace

class WindowNetTest : public ServerWindowTest {
protected:
    static bool connect_via_cmd(Window& w, const QString& user) {
        w.post_after_ini(user, "pw-" + user, "localhost", true);
        return wait_until([&] { return w.playField->is_state_CONNECTED1(); }, kWaitMs);
    }

    /// The window logs in as alice and plays `bob`, a bare member.
    bool play_against(Peer& bob) {
        return connect_via_cmd(*window, "g1:alice") && bob.login(server->url(), "g1:bob") &&
               wait_until([&] { return field().is_state_2_players(); }, kWaitMs);
    }

    /// The objects the server received to "+" whose type is `type` and, for
    /// play messages, whose command is `cmd`.
    QList<QJsonObject> to_server(const QString& type, const QString& cmd = QString()) const {
        QList<QJsonObject> found;
        for (const QJsonObject& obj : server->to_server()) {
            if (obj.value("type").toString() == type && (cmd.isEmpty() || Peer::payload_cmd(obj) == cmd)) {
                found.append(obj);
            }
        }
        return found;
    }
};

TEST_F(WindowNetTest, CommandLineLoginLogsInAndWaitsOnTheDialogsWaitingPage) {
    ASSERT_TRUE(connect_via_cmd(*window, "g1:alice"));
    ASSERT_TRUE(wait_until([&] { return !to_server("LOGIN").isEmpty(); }, kWaitMs));
    const QJsonObject login = to_server("LOGIN").front();
    EXPECT_EQ(login.value("from").toString(), "g1:alice");
    EXPECT_EQ(login.value("to").toString(), "+");
    EXPECT_EQ(login.value("pw").toString(), "pw-g1:alice");
    EXPECT_EQ(window->windowTitle(), "g1:alice");
    EXPECT_EQ(window->indicator->text(), "1");
    EXPECT_EQ(window->indicator->palette().color(QPalette::Base), QColor(Qt::darkGreen));
    EXPECT_TRUE(window->buttonSend->isEnabled());

    ASSERT_TRUE(wait_until([&] { return window->diaConn && window->diaConn->isVisible(); }, kWaitMs));
    EXPECT_EQ(window->diaConn->panStacked->current_stacked_widget(), window->diaConn->panWaiting);

    // The password stays in memory: neither the log nor the settings hold it.
    QSettings store;
    store.sync();
    QFile file(store.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("pw-g1:alice"));
    for (const std::string& line : log.texts()) {
        EXPECT_EQ(line.find("pw-g1:alice"), std::string::npos) << line;
    }

    // "Stop waiting" disconnects: indicator, colour and title go back.
    click(*window->diaConn, "Stop waiting");
    ASSERT_TRUE(wait_until([&] { return !field().is_state_CONNECTED1(); }, kWaitMs));
    EXPECT_EQ(window->indicator->text(), "0");
    EXPECT_EQ(window->indicator->palette().color(QPalette::Base), QColor(Qt::transparent));
    EXPECT_EQ(window->windowTitle(), "kestrun/v5");
    EXPECT_TRUE(wait_until([&] { return !window->diaConn; }, kWaitMs));
}

TEST_F(WindowNetTest, PingIsAnsweredWithExactlyOneBrelk) {
    ASSERT_TRUE(connect_via_cmd(*window, "g1:alice"));
    ASSERT_TRUE(wait_until([&] { return !to_server("LOGIN").isEmpty(); }, kWaitMs));
    server->send_ping();
    ASSERT_TRUE(wait_until([&] { return !to_server("BRELK").isEmpty(); }, kWaitMs));
    settle();
    ASSERT_EQ(to_server("BRELK").size(), 1);
    EXPECT_EQ(to_server("BRELK").front().value("from").toString(), "g1:alice");
    for (const std::string& line : at(LEVEL_DEBUG)) {
        EXPECT_EQ(line.find("Window::on_object, xmsg, 'PING"), std::string::npos) << line;
    }
}

TEST_F(WindowNetTest, RallyAgainstAPeerSendsEachActionOnce) {
    ASSERT_TRUE(connect_via_cmd(*window, "g1:alice"));
    Peer bob;
    ASSERT_TRUE(bob.login(server->url(), "g1:bob"));
    ASSERT_TRUE(wait_until([&] { return bob.count("PLAY", "orientation") == 1; }, kWaitMs));
    EXPECT_TRUE(field().is_state_2_players());
    EXPECT_EQ(window->opponent.name, "g1:bob");
    EXPECT_EQ(window->indicator->text(), "2");

    // Steering the other paddle is for the offline game only.
    const float right = field().paddleRight.pos.y;
    for (auto* action : window->findChildren<vx::qt::GAction*>()) {
        if (action->shortcut() == QKeySequence("Ctrl+Up")) {
            action->trigger();
        }
    }
    EXPECT_EQ(field().paddleRight.pos.y, right);
    const auto lines = log.texts();
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& line) { return line == "Ctrl+Up"; }));

    window->on_start_stop();
    ASSERT_TRUE(wait_until([&] { return bob.count("PLAY", "start") == 1; }, kWaitMs));
    EXPECT_TRUE(field().is_state_PLAY());
    window->on_start_stop();
    ASSERT_TRUE(wait_until([&] { return bob.count("PLAY", "stop") == 1; }, kWaitMs));

    // The ball leaving on the far side is the own point: one "points" to "+".
    window->on_start_stop();
    ASSERT_TRUE(wait_until([&] { return bob.count("PLAY", "start") == 2; }, kWaitMs));
    window->on_confirmed_out_of_field(RIGHT);
    ASSERT_TRUE(wait_until([&] { return !to_server("PLAY", "points").isEmpty(); }, kWaitMs));
    window->on_confirmed_out_of_field(LEFT);  // the opponent's point sends nothing
    settle();
    const auto points = to_server("PLAY", "points");
    ASSERT_EQ(points.size(), 1);
    EXPECT_EQ(points.front().value("to").toString(), "+");
    EXPECT_EQ(points.front().value("payload").toObject().value("countPointsMe").toInt(), 1);
    EXPECT_EQ(field().text_over(LEFT), "alice:1");
    EXPECT_EQ(field().text_over(RIGHT), "bob:1");
    EXPECT_EQ(bob.count("PLAY", "stop"), 1);

    // Bob leaves during a rally.
    window->on_start_stop();
    ASSERT_TRUE(wait_until([&] { return bob.count("PLAY", "start") == 3; }, kWaitMs));
    bob.socket.close();
    ASSERT_TRUE(wait_until([&] { return !field().is_state_CONNECTED2(); }, kWaitMs));
    EXPECT_FALSE(field().is_state_PLAY());
    EXPECT_EQ(window->buttonStart->text(), "start");
    EXPECT_EQ(window->indicator->text(), "1");
    EXPECT_EQ(window->me.countPoints, 0u);
}

TEST_F(WindowNetTest, AChatLineLongerThanTheSocketsReadSliceStillArrives) {
    // The socket reads a burst a slice at a time; a frame larger than one
    // slice must still come through whole.
    Peer bob;
    ASSERT_TRUE(play_against(bob));

    vx::net::GMessage chat;
    chat.subType = "text";
    chat.from = "g1:bob";
    chat.to = "#";
    chat.text = QString(600 * 1024, u'x');
    chat.send(bob.socket);
    const QString expected = vx::qt::kept_text("g1:bob:" + chat.text, Window::chatRowKeptMax);
    vx::qt::GListView& list = *window->listChat;
    EXPECT_TRUE(wait_until(
        [&] { return list.model()->rowCount() > 0 && list.string_at(list.model()->rowCount() - 1) == expected; },
        kWaitMs));
    // Read a slice at a time again once the large frame is through.
    EXPECT_GT(window->webSocket.readBufferSize(), 0);
    EXPECT_LT(window->webSocket.readBufferSize(), chat.text.size());
}

TEST_F(WindowNetTest, DialogLogsInWithItsFormAndAJoinClosesItWhileTheSocketStays) {
    window->post_after_ini("g1:x", "", "localhost", false);
    window->on_dialog_connect();
    ASSERT_TRUE(window->diaConn);
    window->diaConn->editUser->setText("alice");
    window->diaConn->editGroup->setText("g2");
    window->diaConn->editPassword->setText("abc");
    click(*window->diaConn, "OK");
    ASSERT_TRUE(wait_until([&] { return !to_server("LOGIN").isEmpty(); }, kWaitMs));
    EXPECT_EQ(to_server("LOGIN").front().value("from").toString(), "g2:alice");
    EXPECT_EQ(to_server("LOGIN").front().value("pw").toString(), "abc");
    EXPECT_EQ(window->user, "g2:alice");
    ASSERT_TRUE(wait_until(
        [&] { return window->diaConn && window->diaConn->panStacked->current_stacked_widget() == window->diaConn->panWaiting; },
        kWaitMs));

    Peer bob;
    ASSERT_TRUE(bob.login(server->url(), "g2:bob"));
    EXPECT_TRUE(wait_until([&] { return !window->diaConn; }, kWaitMs));
    settle();
    EXPECT_TRUE(window->is_connected());
    EXPECT_TRUE(field().is_state_2_players());
}

TEST_F(WindowNetTest, AnsweringYesToTheDisconnectQuestionClosesNormally) {
    Peer bob;
    ASSERT_TRUE(play_against(bob));
    window->on_dialog_connect();
    auto boxes = window->findChildren<vx::qt::GMessageBox*>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.front()->text(), "Do you want to disconnect from Server/Player");
    boxes.front()->button(QMessageBox::No)->click();
    settle();
    EXPECT_TRUE(window->is_connected());

    window->on_dialog_connect();
    window->findChildren<vx::qt::GMessageBox*>().last()->button(QMessageBox::Yes)->click();
    ASSERT_TRUE(wait_until([&] { return !field().is_state_CONNECTED1(); }, kWaitMs));
    EXPECT_EQ(window->webSocket.closeCode(), QWebSocketProtocol::CloseCodeNormal);
    EXPECT_TRUE(wait_until([&] { return bob.count("CHAT", "bye") == 1; }, kWaitMs));
}

TEST_F(WindowNetTest, FailedConnectionsKeepTheDialogOnItsForm) {
    // Nobody listens: refused.
    const quint16 port = server->port();
    server->close();
    server.reset();
    qputenv("KESTRUN_LOCAL_PORT", QByteArray::number(port));
    window->on_dialog_connect();
    ASSERT_TRUE(window->diaConn);
    window->diaConn->editPassword->setText("abc");
    click(*window->diaConn, "OK");
    ASSERT_TRUE(wait_until(
        [&] {
            const auto errors = at(LEVEL_ERROR);
            return std::any_of(errors.begin(), errors.end(),
                               [](const std::string& line) { return line.rfind("GWebSocket error", 0) == 0; });
        },
        kWaitMs));
    settle();
    ASSERT_TRUE(window->diaConn);
    EXPECT_EQ(window->diaConn->panStacked->current_stacked_widget(), window->diaConn->panForm);

    // A server whose certificate nobody trusts: the handshake is abandoned.
    const TestCertificate stranger = TestCertificate::generate();
    ASSERT_TRUE(stranger.is_valid());
    ChatServer untrusted(stranger.certificate, stranger.key);
    ASSERT_TRUE(untrusted.listen(port));
    click(*window->diaConn, "OK");
    ASSERT_TRUE(wait_until(
        [&] {
            const auto traces = at(vx::log::LEVEL_TRACE);
            return std::any_of(traces.begin(), traces.end(),
                               [](const std::string& line) { return line.rfind("SSL Errors: ", 0) == 0; });
        },
        kWaitMs));
    settle();
    EXPECT_FALSE(field().is_state_CONNECTED1());
    EXPECT_TRUE(window->diaConn);
}

TEST_F(WindowNetTest, ClosingOrDestroyingAConnectedWindowIsSafe) {
    ASSERT_TRUE(connect_via_cmd(*window, "g1:alice"));
    ASSERT_TRUE(wait_until([&] { return window->diaConn; }, kWaitMs));
    window->close();
    window.reset();
    ASSERT_TRUE(wait_until([&] { return server->connection_count() == 0; }, kWaitMs));

    window = make_window();
    ASSERT_TRUE(connect_via_cmd(*window, "g1:alice"));
    window.reset();
    EXPECT_TRUE(wait_until([&] { return server->connection_count() == 0; }, kWaitMs));
}

TEST_F(WindowNetTest, TwoWindowsPlayARallyToAPoint) {
    std::unique_ptr<Window> other = make_window();
    Window& alice = *window;
    Window& bob = *other;
    ASSERT_TRUE(connect_via_cmd(alice, "g1:alice"));
    ASSERT_TRUE(connect_via_cmd(bob, "g1:bob"));
    ASSERT_TRUE(wait_until([&] { return alice.playField->is_state_2_players() && bob.playField->is_state_2_players(); },
                           kWaitMs));
    // Alice was there first: her orientation puts bob on the other side.
    ASSERT_TRUE(wait_until([&] { return bob.playField->sideOwn == RIGHT; }, kWaitMs));
    EXPECT_EQ(alice.playField->sideOwn, LEFT);

    alice.set_travel_time(1000);
    ASSERT_TRUE(wait_until([&] { return bob.playField->tm_travel() == 1000; }, kWaitMs));
    alice.on_start_stop();
    ASSERT_TRUE(wait_until([&] { return bob.playField->is_state_PLAY(); }, kWaitMs));
    EXPECT_TRUE(alice.playField->is_master());
    EXPECT_FALSE(bob.playField->is_master());

    // Bob moves his paddle out of the ball's way; alice's field follows.
    const float before = alice.playField->paddleRight.pos.y;
    for (int i = 0; i < 8; ++i) {
        bob.send_key_event(QKeyEvent(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier));
    }
    ASSERT_TRUE(wait_until([&] { return alice.playField->paddleRight.pos.y > before; }, kWaitMs));

    ASSERT_TRUE(wait_until([&] { return alice.me.countPoints == 1 && bob.opponent.countPoints == 1; }, 15000));
    EXPECT_FALSE(alice.playField->is_state_PLAY());
    EXPECT_FALSE(bob.playField->is_state_PLAY());
    ASSERT_TRUE(wait_until([&] { return !to_server("PLAY", "points").isEmpty(); }, kWaitMs));
    const QJsonObject points = to_server("PLAY", "points").front();
    EXPECT_EQ(points.value("from").toString(), "g1:alice");
    EXPECT_EQ(points.value("payload").toObject().value("countPointsMe").toInt(), 1);
    EXPECT_EQ(points.value("payload").toObject().value("countPointsOpponent").toInt(), 0);
    EXPECT_EQ(alice.playField->text_over(LEFT), "alice:1");
    EXPECT_EQ(bob.playField->text_over(LEFT), "alice:1");

    other.reset();
    EXPECT_TRUE(wait_until([&] { return !alice.playField->is_state_CONNECTED2(); }, kWaitMs));
}

TEST_F(WindowNetTest, AThirdMemberCannotSpeakInAnotherMembersName) {
    Peer bob, eve;
    ASSERT_TRUE(play_against(bob));
    ASSERT_TRUE(eve.login(server->url(), "g1:eve"));
    const std::string listed = "Window::on_XMessage, join from 'g1:eve' only listed: the group's first two play";
    ASSERT_TRUE(wait_until([&] { return log.contains(LEVEL_WARN, listed); }, kWaitMs));
    // Without frame ticks the ball never leaves: only a message ends the rally.
    field().timer.stop();
    window->on_start_stop();
    ASSERT_TRUE(field().is_state_PLAY());

    // The server passes no greeting on from a member (its sender gets an
    // error): no refusal reaches the window.
    const struct {
        const char* what;
        QJsonObject frame;
        std::string refusal;
    } forgeries[] = {
        {"a welcome from the server", chat("welcome", "+", "g1:alice, g1:eve"), ""},
        {"bob's bye", chat("bye", "g1:bob", "g1:alice, g1:eve"), ""},
        {"the server's bye naming bob", chat("bye", "+", "g1:bob"), ""},
        {"bob's stop", play("g1:bob", QJsonObject{{"cmd", "stop"}}),
         "Window::on_object, play message from 'g1:eve' ignored, opponent 'g1:bob'"},
    };
    for (const auto& f : forgeries) {
        SCOPED_TRACE(f.what);
        log.clear();
        const int errors = eve.count("ERROR", "");
        eve.socket.send_object(f.frame);
        if (f.refusal.empty()) {
            ASSERT_TRUE(wait_until([&] { return eve.count("ERROR", "") == errors + 1; }, kWaitMs));
            settle();
            EXPECT_TRUE(at(LEVEL_WARN).empty());
        } else {
            ASSERT_TRUE(wait_until([&] { return log.contains(LEVEL_WARN, f.refusal); }, kWaitMs));
            EXPECT_EQ(at(LEVEL_WARN), std::vector<std::string>{f.refusal});
        }
        EXPECT_TRUE(field().is_state_2_players());
        EXPECT_TRUE(field().is_state_PLAY());
        EXPECT_EQ(window->opponent.name, "g1:bob");
        EXPECT_EQ(window->indicator->text(), "2");
    }
}

TEST_F(WindowNetTest, ARefusedLoginIsShownWithTheServersTextAndItsConnectionClosed) {
    Peer bob;
    ASSERT_TRUE(bob.login(server->url(), "g1:bob"));
    const QString because = "login refused: 'g1:bob' is logged in already";
    // The refusal box, once it shows.
    const auto refusal = [](QWidget& parent) -> vx::qt::GMessageBox* {
        for (auto* box : parent.findChildren<vx::qt::GMessageBox*>()) {
            if (box->isVisible() && box->windowTitle() == "Login refused") {
                return box;
            }
        }
        return nullptr;
    };
    // Nothing may say the player is online.
    const auto online = [&] {
        return window->diaConn && (window->diaConn->panStacked->current_stacked_widget() == window->diaConn->panWaiting ||
                                   window->diaConn->labelWaiting->text().contains("You are online"));
    };

    // From the command line: a box over the window says why; the game closes
    // the connection and opens no waiting page.
    window->post_after_ini("g1:bob", "pw-g1:bob", "localhost", true);
    vx::qt::GMessageBox* box = nullptr;
    ASSERT_TRUE(wait_until([&] { return (box = refusal(*window)) != nullptr; }, kWaitMs));
    // The box names the server with its port, and says what to do.
    EXPECT_EQ(box->text(), QStringLiteral("localhost:%1 refused the login of 'g1:bob':\n").arg(server->port()) +
                               because +
                               "\nChoose another name or group, or give the name's own password; then try again.");
    EXPECT_EQ(box->parentWidget(), window.get());
    ASSERT_TRUE(wait_until([&] { return !field().is_state_CONNECTED1(); }, kWaitMs));
    settle();
    EXPECT_FALSE(window->diaConn);
    EXPECT_EQ(window->indicator->text(), "0");
    EXPECT_TRUE(log.contains(LEVEL_WARN, "Window::on_error_message, login of 'g1:bob' refused: " + because.toStdString()));
    EXPECT_FALSE(log.contains(LEVEL_DEBUG, "Window::on_login"));
    EXPECT_EQ(bob.count("CHAT", "join"), 0);
    EXPECT_EQ(server->members("g1"), QStringList{"g1:bob"});
    box->accept();

    // From the dialog: the box comes over it, and the dialog stays on its
    // form, where another name logs in.
    window->on_dialog_connect();
    ASSERT_TRUE(window->diaConn);
    DialogConnection* dialog = window->diaConn;
    dialog->editPassword->setText("pw-g1:bob");
    click(*dialog, "OK");
    bool saidOnline = false;
    ASSERT_TRUE(wait_until(
        [&] {
            saidOnline = saidOnline || online();
            return (box = refusal(*dialog)) != nullptr;
        },
        kWaitMs));
    ASSERT_TRUE(wait_until(
        [&] {
            saidOnline = saidOnline || online();
            return !field().is_state_CONNECTED1();
        },
        kWaitMs));
    settle();
    EXPECT_FALSE(saidOnline);
    ASSERT_EQ(window->diaConn, dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->panStacked->current_stacked_widget(), dialog->panForm);
    box->accept();

    // Welcomed under another name, the window meets bob, who is waiting.
    dialog->editUser->setText("carol");
    click(*dialog, "OK");
    ASSERT_TRUE(wait_until([&] { return field().is_state_2_players(); }, kWaitMs));
    EXPECT_EQ(window->opponent.name, "g1:bob");
    EXPECT_EQ(server->members("g1"), (QStringList{"g1:bob", "g1:carol"}));
}

TEST_F(WindowNetTest, AThirdMembersLargeFramesCostNoMoreThanTheirSummary) {
    Peer bob, eve;
    ASSERT_TRUE(play_against(bob));
    ASSERT_TRUE(eve.login(server->url(), "g1:eve"));
    // Under the server's bound on one message.
    const QString large(1000 * 1000, u'x');

    // A play frame of someone else's is dropped before anything is made of it.
    log.clear();
    vx::net::GPlay travel = vx::net::GPlay::from_args("g1:eve", "#", "brelk");
    travel.set_travel(700);
    QJsonObject payload = travel.payload.toObject();
    payload.insert("filler", large);
    travel.payload = payload;
    travel.send(eve.socket);
    const std::string ignored = "Window::on_object, play message from 'g1:eve' ignored, opponent 'g1:bob'";
    ASSERT_TRUE(wait_until([&] { return log.contains(LEVEL_WARN, ignored); }, 20000));
    EXPECT_TRUE(log.texts_starting("Window::on_object, xmsg, '").empty());
    EXPECT_FALSE(log.contains(LEVEL_DEBUG, "PLAY message"));
    EXPECT_NE(field().tm_travel(), 700);

    // A chat line is listed, and logged as its frame's first characters.
    log.clear();
    vx::net::GMessage line;
    line.subType = "text";
    line.from = "g1:eve";
    line.to = "#";
    line.text = large;
    line.send(eve.socket);
    ASSERT_TRUE(wait_until([&] { return !log.texts_starting("Window::on_object, xmsg, '").empty(); }, 20000));
    const std::vector<std::string> logged = log.texts_starting("Window::on_object, xmsg, '");
    ASSERT_EQ(logged.size(), 1u);
    const QString summary = QString::fromStdString(logged[0]);
    EXPECT_TRUE(summary.startsWith("Window::on_object, xmsg, '{")) << logged[0].substr(0, 80);
    EXPECT_TRUE(summary.endsWith(" characters")) << summary.right(40).toStdString();
    EXPECT_LT(summary.size(), Window::receivedShownMax + 100);
    EXPECT_EQ(window->listChat->string_at(window->listChat->model()->rowCount() - 1).size(), Window::chatRowKeptMax);
    EXPECT_TRUE(field().is_state_2_players());
}

TEST_F(WindowNetTest, ARunningGameThatReconnectsGetsItsNameBackAtOnce) {
    Peer bob;
    ASSERT_TRUE(play_against(bob));

    // Nobody else gets the name while the game holds it.
    Peer eve;
    eve.socket.open(server->url());
    ASSERT_TRUE(wait_until([&] { return eve.socket.is_connected(); }, kWaitMs));
    vx::net::GLogin login;
    login.from = "g1:alice";
    login.to = "+";
    login.send(eve.socket);
    ASSERT_TRUE(wait_until([&] { return eve.count("ERROR", "") == 1; }, kWaitMs));
    EXPECT_EQ(eve.count("CHAT", "welcome"), 0);

    // Closed by the player or dropped, the connection's successor logs in at once.
    int round = 0;
    for (const bool dropped : {false, true}) {
        SCOPED_TRACE(dropped ? "dropped" : "closed");
        ++round;
        if (dropped) {
            window->webSocket.abort();
        } else {
            window->disconnect();
        }
        ASSERT_TRUE(wait_until([&] { return !field().is_state_CONNECTED1(); }, kWaitMs));
        window->try_connect_via_cmd();
        ASSERT_TRUE(wait_until([&] { return field().is_state_2_players(); }, kWaitMs));
        EXPECT_EQ(window->opponent.name, "g1:bob");
        EXPECT_TRUE(wait_until([&] { return bob.count("CHAT", "join") == round; }, kWaitMs));
        EXPECT_EQ(bob.count("CHAT", "bye"), round);
    }
    EXPECT_FALSE(log.contains(LEVEL_ERROR, "Window::on_object, xmsg, type:<<<ERROR>>> ?"));
}

TEST_F(WindowNetTest, AMessageOverTheSocketsBoundClosesTheConnection) {
    ASSERT_TRUE(connect_via_cmd(*window, "g1:alice"));
    ASSERT_TRUE(wait_until([&] { return server->members("g1") == QStringList{"g1:alice"}; }, kWaitMs));
    // The read buffer's size at each read, after the window's own handler.
    auto* transport = window->webSocket.findChild<QAbstractSocket*>();
    ASSERT_NE(transport, nullptr);
    qint64 largest = 0;
    QObject watch;
    QObject::connect(transport, &QIODevice::readyRead, &watch,
                     [&] { largest = std::max(largest, window->webSocket.readBufferSize()); });
    constexpr int bound = 16 * 1024 * 1024;
    constexpr qint64 oneFrame = bound + 14;
    server->set_outgoing_frame_size(2 * bound);

    // One frame of the largest message still comes through.
    log.clear();
    ASSERT_TRUE(server->send_text("g1:alice", QString(bound, u'x')));
    ASSERT_TRUE(wait_until([&] { return log.contains(LEVEL_ERROR, "Window::on_object, xmsg == nullptr"); }, 20000));
    EXPECT_TRUE(window->is_connected());
    EXPECT_GE(largest, bound);
    EXPECT_LE(largest, oneFrame);

    // A byte more closes the connection with the code for too much data.
    log.clear();
    ASSERT_TRUE(server->send_text("g1:alice", QString(bound + 1, u'x')));
    ASSERT_TRUE(wait_until([&] { return !field().is_state_CONNECTED1(); }, 20000));
    EXPECT_EQ(window->webSocket.closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
    EXPECT_EQ(at(LEVEL_WARN), std::vector<std::string>{"Window::on_disconnected, the connection closed with code "
                                                       "1009 <Maximum framesize exceeded.>"});
    EXPECT_LE(largest, oneFrame);
    EXPECT_FALSE(log.contains(LEVEL_ERROR, "Window::on_object, xmsg == nullptr"));
}

TEST_F(WindowNetTest, APeersStartCannotStealAnOutOfARallyThisSideComputes) {
    Peer bob;
    ASSERT_TRUE(play_against(bob));
    window->on_start_stop();
    ASSERT_TRUE(field().is_master());
    // Past the first moments of the rally, in which a start could have crossed it.
    settle(2 * static_cast<int>(PlayField::RACE_MS));

    vx::net::GPlay start = vx::net::GPlay::from_args("g1:bob", "#", "brelk");
    start.set_start(LEFT, 1000);
    start.send(bob.socket);
    vx::net::GPlay out = vx::net::GPlay::from_args("g1:bob", "#", "brelk");
    out.set_ball_out_of_field(LEFT);
    out.send(bob.socket);
    ASSERT_TRUE(wait_until(
        [&] {
            return !at(LEVEL_WARN).empty() &&
                   at(LEVEL_WARN).back() ==
                       "PlayField::on_play_message, out_of_field LEFT refused: this side finds the outs itself";
        },
        kWaitMs));
    EXPECT_TRUE(field().is_master());
    EXPECT_TRUE(field().is_state_PLAY());
    EXPECT_EQ(field().sideServe, LEFT);
    EXPECT_EQ(window->opponent.countPoints, 0u);
    EXPECT_EQ(field().text_over(RIGHT), "bob:0");
}

// Two players whose serves or stops cross on their way through the server:
// both screens end with the same side computing the ball, and the points a
// rally gives agree.
class ServeRace : public WindowNetTest {
protected:
    void SetUp() override {
        WindowNetTest::SetUp();
        other = make_window();
        ASSERT_TRUE(connect_via_cmd(alice(), "g1:alice"));
        ASSERT_TRUE(connect_via_cmd(bob(), "g1:bob"));
        ASSERT_TRUE(wait_until([&] { return alice().playField->is_state_2_players() && bob().playField->is_state_2_players() &&
                                            bob().playField->sideOwn == RIGHT; },
                               kWaitMs));
        alice().set_travel_time(1000);
        ASSERT_TRUE(wait_until([&] { return bob().playField->tm_travel() == 1000; }, kWaitMs));
    }

    void TearDown() override {
        other.reset();
        WindowNetTest::TearDown();
    }

    Window& alice() { return *window; }
    Window& bob() { return *other; }

    /// Frames cross when both sides act before either hears of the other;
    /// the rallies stay young meanwhile, as within one round trip.
    static void hold_frames(Window& a, Window& b, bool hold) {
        for (Window* w : {&a, &b}) {
            if (hold) {
                w->playField->timer.stop();
            } else {
                w->playField->timer.start();
            }
        }
    }

    /// The rally runs on both screens, computed by `master` alone and served from its side.
    static void expect_one_rally(Window& master, Window& follower) {
        EXPECT_TRUE(master.playField->is_state_PLAY());
        EXPECT_TRUE(follower.playField->is_state_PLAY());
        EXPECT_TRUE(master.playField->is_master());
        EXPECT_FALSE(follower.playField->is_master());
        EXPECT_EQ(master.playField->sideServe, master.playField->sideOwn);
        EXPECT_EQ(follower.playField->sideServe, master.playField->sideOwn);
    }

    /// The follower moves its paddle out of the served ball's way; the
    /// master's point arrives on both screens.
    static void play_to_masters_point(Window& master, Window& follower) {
        const unsigned int points = master.me.countPoints;
        const float y = master.playField->is_left_side() ? follower.playField->paddleRight.pos.y
                                                         : follower.playField->paddleLeft.pos.y;
        for (int i = 0; i < 8; ++i) {
            follower.send_key_event(QKeyEvent(QEvent::KeyPress, y >= 0.0f ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier));
        }
        ASSERT_TRUE(wait_until([&] { return master.me.countPoints == points + 1 && follower.opponent.countPoints == points + 1; },
                               15000));
        EXPECT_FALSE(master.playField->is_state_PLAY());
        EXPECT_FALSE(follower.playField->is_state_PLAY());
    }

    std::unique_ptr<Window> other;
};

TEST_F(ServeRace, TwoServesThatCrossLeaveTheServeFromTheLeftOnBothScreens) {
    // Each start says that it had seen none of the other's: they crossed,
    // also after a long way, when both rallies are past 250 ms of play.
    const struct {
        bool aliceLeft;
        float played;
    } cases[] = {{true, 0.0f}, {false, 0.0f}, {true, 0.4f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.aliceLeft ? "alice on the left" : "alice on the right") + ", played " +
                     std::to_string(c.played) + " s");
        if (c.aliceLeft != alice().playField->is_left_side()) {
            alice().on_switch_side();
            ASSERT_TRUE(wait_until([&] { return bob().playField->is_left_side() != c.aliceLeft; }, kWaitMs));
        }
        Window& left = c.aliceLeft ? alice() : bob();
        Window& right = c.aliceLeft ? bob() : alice();
        log.clear();
        hold_frames(left, right, true);
        left.on_start_stop();
        right.on_start_stop();
        if (c.played > 0.0f) {
            left.playField->next_frame(c.played);
            right.playField->next_frame(c.played);
        }
        ASSERT_TRUE(left.playField->is_master() && right.playField->is_master());
        ASSERT_TRUE(wait_until([&] { return log.contains(LEVEL_WARN,
                                                   "PlayField::on_play_message, start RIGHT refused: it crossed this "
                                                   "side's serve from LEFT, which stays") &&
                                            !right.playField->is_master(); },
                               kWaitMs));
        hold_frames(left, right, false);
        expect_one_rally(left, right);
        play_to_masters_point(left, right);
    }
}

TEST_F(ServeRace, AServeThatCrossesAStopStaysOnBothScreens) {
    alice().on_start_stop();
    ASSERT_TRUE(wait_until([&] { return bob().playField->is_state_PLAY(); }, kWaitMs));
    const struct {
        bool aliceServesAgain;
        float played;
    } cases[] = {{true, 0.0f}, {true, 0.4f}, {false, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.aliceServesAgain ? "alice serves again" : "bob serves") + ", played " +
                     std::to_string(c.played) + " s");
        Window& server = c.aliceServesAgain ? alice() : bob();
        Window& stopper = c.aliceServesAgain ? bob() : alice();
        // The rally runs past the race window before anyone presses.
        settle(2 * static_cast<int>(PlayField::RACE_MS));
        log.clear();
        hold_frames(server, stopper, true);
        stopper.on_start_stop();
        server.on_start_stop();
        server.on_start_stop();
        // The stop said it had not seen the new serve, however long that
        // serve has run when the stop reaches it.
        if (c.played > 0.0f) {
            server.playField->next_frame(c.played);
        }
        ASSERT_TRUE(server.playField->is_master() && server.playField->is_state_PLAY());
        ASSERT_FALSE(stopper.playField->is_state_PLAY());
        const std::string refused = "PlayField::on_play_message, stop refused: it crossed this side's serve from " +
                                    vx::math::ORIENT2D::to_string(server.playField->sideOwn);
        ASSERT_TRUE(wait_until([&] { return log.contains(LEVEL_WARN, refused) && stopper.playField->is_state_PLAY(); },
                               kWaitMs));
        hold_frames(server, stopper, false);
        expect_one_rally(server, stopper);
    }
    play_to_masters_point(bob(), alice());
}

TEST_F(ServeRace, AStopAfterTheServeArrivedStopsItOnBothScreens) {
    // Bob presses as alice's serve arrives: his stop says he had seen it, so
    // alice's rally stops too, young as it is.
    hold_frames(alice(), bob(), true);
    alice().on_start_stop();
    ASSERT_TRUE(wait_until([&] { return bob().playField->is_state_PLAY(); }, kWaitMs));
    bob().on_start_stop();
    ASSERT_TRUE(wait_until([&] { return !alice().playField->is_state_PLAY(); }, kWaitMs));
    settle(100);
    EXPECT_FALSE(bob().playField->is_state_PLAY());
    EXPECT_FALSE(log.contains(LEVEL_WARN, "PlayField::on_play_message, stop refused: it crossed this side's serve "
                                          "from LEFT"));
    hold_frames(alice(), bob(), false);
    bob().on_start_stop();
    ASSERT_TRUE(wait_until([&] { return alice().playField->is_state_PLAY(); }, kWaitMs));
    expect_one_rally(bob(), alice());
    play_to_masters_point(bob(), alice());
}

TEST_F(WindowNetTest, AnOlderPeersStopJustAfterTheServeArrivedIsAnsweredWithTheServe) {
    // Bob's game sends no "servesSeen": his stop within the first 250 ms of
    // alice's rally may have crossed her serve or come as it arrived, so her
    // serve stays and goes to him once more, where its ball is by then.
    Peer bob;
    ASSERT_TRUE(play_against(bob));
    field().timer.stop();
    window->on_start_stop();
    ASSERT_TRUE(wait_until([&] { return bob.count("PLAY", "start") == 1; }, kWaitMs));
    vx::net::GPlay stop = vx::net::GPlay::from_args("g1:bob", "#", "brelk");
    stop.set_stop();
    stop.send(bob.socket);
    ASSERT_TRUE(wait_until([&] { return bob.count("PLAY", "start") == 2 && bob.count("PLAY", "setBall") == 1; },
                           kWaitMs));
    EXPECT_TRUE(field().is_state_PLAY());
    EXPECT_TRUE(field().is_master());
    EXPECT_TRUE(log.contains(LEVEL_WARN, "PlayField::on_play_message, stop refused: it crossed this side's serve "
                                         "from LEFT"));
    // Each start says that alice had received none of bob's.
    for (const QJsonObject& obj : bob.objects) {
        if (Peer::payload_cmd(obj) == "start") {
            EXPECT_EQ(obj.value("payload").toObject().value("servesSeen"), QJsonValue(0));
        }
    }
    EXPECT_EQ(field().rallies.startsSent, 2);

    // Once a rally: a second stop is refused without a serve.
    stop.send(bob.socket);
    ASSERT_TRUE(wait_until([&] { return at(LEVEL_WARN).size() == 2; }, kWaitMs));
    settle(100);
    EXPECT_EQ(bob.count("PLAY", "start"), 2);
    EXPECT_TRUE(field().is_state_PLAY());
}

TEST_F(ServeRace, AnOutThatCrossesAStopCountsOnBothScreens) {
    alice().on_start_stop();
    ASSERT_TRUE(wait_until([&] { return bob().playField->is_state_PLAY(); }, kWaitMs));
    // Alice sees the ball leave on bob's side while bob stops the rally.
    PlayField& field = *alice().playField;
    field.ball.pos = {field.right() - 5.0f, -150.0f};
    field.ball.dir = {1.0f, 0.0f};
    field.next_frame(0.05f);
    bob().on_start_stop();
    EXPECT_EQ(alice().me.countPoints, 1u);
    EXPECT_FALSE(bob().playField->is_state_PLAY());
    ASSERT_TRUE(wait_until([&] { return bob().opponent.countPoints == 1; }, kWaitMs));
    settle(100);
    EXPECT_EQ(alice().me.countPoints, 1u);
    EXPECT_EQ(bob().me.countPoints, 0u);
    EXPECT_FALSE(alice().playField->is_state_PLAY());
}

// A group member that puts hostile chat frames on the wire, as the server
// passes them on: only the server welcomes, only the opponent's leaving ends
// the match, and nobody takes over a running one.
class HostileMember : public WindowTest {
protected:
    /// Alice plays bob, and a rally runs.
    void start_match() {
        window->user = "g1:alice";
        field().set_state_CONNECTED1(true);
        pair_with("g1:alice", "g1:bob");
        if (!field().is_state_PLAY()) {
            window->on_start_stop();
        }
        window->me.countPoints = 3;
        window->opponent.countPoints = 2;
    }

    void expect_match_runs() {
        EXPECT_TRUE(field().is_state_2_players());
        EXPECT_TRUE(field().is_state_PLAY());
        EXPECT_EQ(window->opponent.name, "g1:bob");
        EXPECT_EQ(window->me.countPoints, 3u);
        EXPECT_EQ(window->opponent.countPoints, 2u);
        EXPECT_EQ(window->indicator->text(), "2");
    }

    int chat_rows() const { return window->listChat->model()->rowCount(); }
};

TEST_F(HostileMember, OnlyTheServersWelcomeToThisUserCounts) {
    window->user = "g1:alice";
    field().set_state_CONNECTED1(true);
    window->on_object(welcome("g1:alice", "g1:alice"));
    const std::string fromOnly = "' refused: only the server '+' welcomes";
    const std::string toOnly = "' refused: it is not addressed to this user 'g1:alice'";
    const struct {
        const char* from;
        const char* to;
        std::string warning;
    } refused[] = {
        {"g1:eve", "g1:alice", "Window::on_XMessage, welcome from 'g1:eve" + fromOnly},
        {"g1:alice", "g1:alice", "Window::on_XMessage, welcome from 'g1:alice" + fromOnly},
        {"", "g1:alice", "Window::on_XMessage, welcome from '" + fromOnly},
        {"+", "#", "Window::on_XMessage, welcome to '#" + toOnly},
        {"+", "*", "Window::on_XMessage, welcome to '*" + toOnly},
        {"+", "g1:eve", "Window::on_XMessage, welcome to 'g1:eve" + toOnly},
        {"+", "", "Window::on_XMessage, welcome to '" + toOnly},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        log.clear();
        const int rows = chat_rows();
        QJsonObject frame = chat("welcome", c.from, "g1:alice, g1:eve");
        frame.insert("to", c.to);
        window->on_object(frame);
        EXPECT_FALSE(field().is_state_CONNECTED2());
        EXPECT_TRUE(window->opponent.name.isEmpty());
        EXPECT_EQ(chat_rows(), rows + 1);
        EXPECT_EQ(at(LEVEL_WARN), std::vector<std::string>{c.warning});
    }
}

TEST_F(HostileMember, AByeAboutAnyoneButTheOpponentIsOnlyListed) {
    start_match();
    const struct {
        const char* from;
        const char* extraData;
    } listed[] = {
        {"g1:eve", "g1:alice, g1:bob"},
        {"g1:alice", "g1:bob"},
        {"+", "g1:eve"},
        {"", ""},
    };
    for (const auto& c : listed) {
        SCOPED_TRACE(c.from);
        log.clear();
        const int rows = chat_rows();
        window->on_object(chat("bye", c.from, c.extraData));
        expect_match_runs();
        EXPECT_EQ(chat_rows(), rows + 1);
        EXPECT_EQ(at(LEVEL_WARN),
                  std::vector<std::string>{"Window::on_XMessage, bye from '" + std::string(c.from) +
                                           "' only listed: it is not about the opponent 'g1:bob'"});
    }

    // The server passes on the opponent's own bye, or names the opponent.
    const struct {
        const char* from;
        const char* extraData;
    } ending[] = {
        {"g1:bob", "g1:alice"},
        {"+", "g1:bob"},
    };
    for (const auto& c : ending) {
        SCOPED_TRACE(c.from);
        start_match();
        ASSERT_TRUE(field().is_state_PLAY());
        log.clear();
        window->on_object(chat("bye", c.from, c.extraData));
        EXPECT_FALSE(field().is_state_PLAY());
        EXPECT_FALSE(field().is_state_CONNECTED2());
        EXPECT_EQ(window->me.countPoints, 0u);
        EXPECT_TRUE(window->opponent.name.isEmpty());
        EXPECT_EQ(log.count(LEVEL_INFO, "BYE"), 1);
        EXPECT_TRUE(at(LEVEL_WARN).empty());
    }
}

TEST_F(HostileMember, AJoinWhileAnOpponentIsPresentTakesNothingOver) {
    start_match();
    for (const char* sender : {"g1:eve", "g1:carol"}) {
        SCOPED_TRACE(sender);
        log.clear();
        window->on_object(chat("join", sender, "g1:alice, g1:bob, g1:eve"));
        expect_match_runs();
        EXPECT_EQ(at(LEVEL_WARN), std::vector<std::string>{"Window::on_XMessage, join from '" + std::string(sender) +
                                                           "' only listed: the group's first two play"});
    }
    // The real opponent still steers the field, the newcomer does not.
    window->on_object(play("g1:eve", QJsonObject{{"cmd", "travel"}, {"msTravel", 700}}));
    EXPECT_NE(field().tm_travel(), 700);
    window->on_object(play("g1:bob", QJsonObject{{"cmd", "travel"}, {"msTravel", 700}}));
    EXPECT_EQ(field().tm_travel(), 700);

    // Once the opponent leaves, the next of the group's list plays alice, and
    // a join naming no other member is refused.
    window->on_object(chat("bye", "g1:bob", "g1:alice"));
    EXPECT_EQ(window->opponent.name, "g1:eve");
    for (const char* sender : {"g1:alice", "+", ""}) {
        SCOPED_TRACE(sender);
        log.clear();
        window->on_object(chat("join", sender, "g1:alice"));
        EXPECT_TRUE(field().is_state_2_players());
        EXPECT_EQ(window->opponent.name, "g1:eve");
        EXPECT_EQ(at(LEVEL_WARN), std::vector<std::string>{"Window::on_XMessage, join from '" + std::string(sender) +
                                                           "' refused: it names no other member"});
    }
}

TEST_F(HostileMember, TheQueuedWaitingDialogOpensOnlyWhileStillAlone) {
    const std::string refused =
        "Window::on_dialog_already_connected, waiting dialog not opened: the window is no longer connected alone";
    // Bob's bye queues the dialog; carol joins in the same pass.
    start_match();
    window->on_object(chat("bye", "g1:bob", "g1:alice"));
    window->on_object(chat("join", "g1:carol", "g1:alice, g1:carol"));
    settle();
    EXPECT_FALSE(window->diaConn);
    EXPECT_TRUE(field().is_state_2_players());
    EXPECT_EQ(window->opponent.name, "g1:carol");
    // Nothing is wrong: the join only came first.
    EXPECT_TRUE(log.contains(LEVEL_DEBUG, refused));
    EXPECT_TRUE(at(LEVEL_WARN).empty());

    // Left alone for good, the dialog waits for the next member.
    window->on_object(chat("bye", "g1:carol", "g1:alice"));
    settle();
    ASSERT_TRUE(window->diaConn);
    EXPECT_EQ(window->diaConn->panStacked->current_stacked_widget(), window->diaConn->panWaiting);
}

TEST_F(HostileMember, AJoinFromAnotherGroupIsOnlyListedWhateverItsAddress) {
    window->user = "g1:alice";
    field().set_state_CONNECTED1(true);
    window->on_object(welcome("g1:alice", "g1:alice"));
    for (const char* sender : {"g2:eve", "g10:eve", "g:eve", "eve", ":eve"}) {
        for (const char* to : {"*", "#", "g1:alice"}) {
            SCOPED_TRACE(std::string(sender) + " to " + to);
            log.clear();
            const int rows = chat_rows();
            QJsonObject frame = chat("join", sender, "g1:alice");
            frame.insert("to", to);
            window->on_object(frame);
            EXPECT_FALSE(field().is_state_CONNECTED2());
            EXPECT_TRUE(window->opponent.name.isEmpty());
            EXPECT_EQ(chat_rows(), rows + 1);
            EXPECT_EQ(at(LEVEL_WARN), std::vector<std::string>{"Window::on_XMessage, join from '" + std::string(sender) +
                                                               "' only listed: it is not of this user's group 'g1'"});
        }
    }
    // A server may address its join to the group or to everyone: a member of
    // the own group becomes the opponent either way.
    for (const char* to : {"*", "#"}) {
        SCOPED_TRACE(to);
        QJsonObject frame = chat("join", "g1:bob", "g1:alice, g1:bob");
        frame.insert("to", to);
        window->on_object(frame);
        EXPECT_TRUE(field().is_state_2_players());
        EXPECT_EQ(window->opponent.name, "g1:bob");
        window->on_object(chat("bye", "g1:bob", "g1:alice"));
        EXPECT_FALSE(field().is_state_CONNECTED2());
    }
}
