// The fourth game window: built from a fresh store, a rally played by frame
// steps, the server's chat messages, the swap, the menus, the theme's
// indicator colour, and one session against the test chat server.

#include "kestrun/v4/Window.h"

#include "kestrun/v4/PlayField.h"
#include "vx/net/GPlay.h"
#include "vx/qt/GPanel.h"
#include "vx/qt/components/GAction.h"
#include "vx/qt/components/GButton.h"
#include "vx/qt/components/GButtonGroup.h"
#include "vx/qt/components/GCheckBox.h"
#include "vx/qt/components/GLabel.h"
#include "vx/qt/components/GLineEdit.h"
#include "vx/qt/components/GListView.h"
#include "vx/qt/components/GMenu.h"
#include "vx/qt/components/GRadioButton.h"
#include "vx/qt/guitools/GGui.h"
#include "vx/tools/GSettings.h"

#include "chatserver/ChatServer.h"
#include "chatserver/TestCertificate.h"
#include "support/ChatPeer.h"
#include "support/LoggedTest.h"
#include "support/image_checks.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QTest>

#include <memory>

using kestrun::v4::PlayField;
using kestrun::v4::Window;
using vx::log::LEVEL_DEBUG;
using vx::log::LEVEL_ERROR;
using vx::log::LEVEL_INFO;
using vx::math::ORIENT2D::LEFT;
using vx::math::ORIENT2D::RIGHT;
using vx::test::ChatPeer;
using vx::test::has_colour;
using vx::test::wait_until;

namespace {

// Tests the v4 Window end to end through its public members. Each test starts from a cleared
// settings store with a window that is freshly built, set up and shown. It then drives the window
// by calling handlers directly, clicking widgets, triggering shortcut actions, or passing JSON
// objects shaped like server messages to on_object, and checks widget texts, play-field state and
// log lines. The network fixture starts a local chat server before the window is built, so the
// window finds the server's port in the environment. kWaitMs bounds every wait_until poll of the
// event loop.
constexpr int kWaitMs = 5000;

// Builds a CHAT message broadcast to "#" with ident 0 and text "hi". For a welcome, extraData
// holds the comma-separated user list. The chat list later shows such a message as from + ":" +
// text, e.g. "g:ann:hi".
QJsonObject chat(const QString& subType, const QString& from, const QString& extraData = QString()) {
    return {{"type", "CHAT"}, {"subType", subType}, {"from", from},          {"to", "#"},
            {"ident", 0},     {"text", "hi"},       {"extraData", extraData}};
}

/// A play message as the server passes it on.
QJsonObject play(const QString& from, const QJsonObject& payload) {
    // The payload is the command object, either a key-event payload from GPlay or an object with a
    // "cmd" field such as "out_of_field" or "orientation".
    return {{"type", "PLAY"}, {"subType", ""}, {"from", from}, {"to", "#"}, {"ident", 0}, {"game", "brelk"},
            {"payload", payload}};
}

// Returns the first action whose text matches exactly, or nullptr when the menu has none.
QAction* entry(vx::qt::GMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

}  // namespace

class V4Window : public vx::test::LoggedTest {
protected:
    // Runs once per suite: base logging setup first, then the resource prefix, so it is in place
    // before any window is built.
    static void SetUpTestSuite() {
        vx::test::LoggedTest::SetUpTestSuite();
        vx::qt::set_res_prefix(QStringLiteral(":/zr/shared-res"));
    }

    // The store is cleared before construction so every test begins from the defaults checked in
    // the first test. Within one test, settings the window writes stay in the store, which lets a
    // second window read them back.
    void SetUp() override {
        vx::qt::GSettings::instance().clear_config();
        window = std::make_unique<Window>();
        window->setup();
        window->show();
    }

    PlayField& field() { return *window->playField; }

    // Parses keys with QKeySequence (e.g. "Ctrl+Up"), triggers the first GAction child with that
    // shortcut and returns. FAIL only returns from this helper, so the calling test records a
    // failure and goes on.
    void trigger_hot_key(const char* keys) {
        for (auto* action : window->findChildren<vx::qt::GAction*>()) {
            if (action->shortcut() == QKeySequence(QString::fromLatin1(keys))) {
                action->trigger();
                return;
            }
        }
        FAIL() << "no hot key " << keys;
    }

    // Calls the given Window slot through the member pointer, then takes the last GMenu child.
    // This relies on the menu that the slot creates being last in findChildren order; returns
    // nullptr if the window has no menus.
    vx::qt::GMenu* open_menu(void (Window::*open)()) {
        ((*window).*open)();
        const QList<vx::qt::GMenu*> menus = window->findChildren<vx::qt::GMenu*>();
        return menus.isEmpty() ? nullptr : menus.last();
    }

    /// Welcomes the window as "g:me" into a group where "g:bob" waits.
    void welcome_with_bob() {
        // The user name must be set before the welcome, so the window can tell itself apart from
        // "g:bob" in the list. ASSERT_EQ here ends only this helper, not the test.
        window->user = "g:me";
        window->on_object(chat("welcome", "+", "g:bob, g:me"));
        ASSERT_EQ(window->opponent.name, "g:bob");
    }

    std::unique_ptr<Window> window;
};

TEST_F(V4Window, FreshStoreSetsUpOfflinePlaysARallyDrawsAndCloses) {
    EXPECT_EQ(window->windowTitle(), "kestrun/v4");
    EXPECT_TRUE(window->get_object_name().startsWith("DurIdud2_")) << window->get_object_name().toStdString();
    EXPECT_TRUE(window->panControl->isHidden());
    EXPECT_EQ(window->typeURL, 0);
    EXPECT_FALSE(window->buttonConnect->isEnabled());
    EXPECT_FALSE(window->buttonSend->isEnabled());
    EXPECT_TRUE(window->editPassword->text().isEmpty());
    EXPECT_EQ(window->editLogin->text(), "PGROUP:Varnok");
    // 16 ms is the default refresh delay; the refresh menu later shows "16" as the checked entry.
    EXPECT_EQ(field().timer.interval(), 16);
    window->try_connect();
    // With no server type chosen (typeURL 0), connecting only logs an error.
    EXPECT_TRUE(log.contains(LEVEL_ERROR, "Window::try_connect, typeUrl == TYPE_URL::NO_TYPE"));

    // Offline one player serves, and the ball leaving on the left is
    // reported, applied and counted as a point for the player on the right.
    window->on_start_stop();
    ASSERT_TRUE(field().is_state_RUN());
    EXPECT_EQ(window->buttonStart->text(), "stop");
    EXPECT_FALSE(window->buttonSwap->isEnabled());
    // The left paddle is moved away so the ball passes it. At most 400 frames of 0.05 are stepped,
    // and the loop stops as soon as the field leaves RUN.
    field().paddleLeft.pos.y = 150.0f;  // out of the way of the return
    for (int i = 0; i < 400 && field().is_state_RUN(); ++i) {
        field().next_frame(0.05f);
    }
    ASSERT_FALSE(field().is_state_RUN());
    EXPECT_TRUE(log.contains(LEVEL_DEBUG, "*CONFIRMED*. ball out of field:LEFT"));
    EXPECT_TRUE(log.contains(LEVEL_INFO, "point for opponent"));
    EXPECT_EQ(window->opponent.countPoints, 1);
    EXPECT_EQ(window->buttonStart->text(), "start");
    EXPECT_TRUE(window->buttonSwap->isEnabled());
    // The star marks the local player's side. The name is empty offline, so the label is just "
    // *".
    EXPECT_EQ(window->labelLeft->text(), " *");
    EXPECT_EQ(window->editPointsLeft->text(), "0");
    EXPECT_EQ(window->editPointsRight->text(), "1");

    // Filling with red first means any black or white found afterwards was painted by render.
    QImage image(field().size(), QImage::Format_ARGB32);
    image.fill(Qt::red);
    field().render(&image);
    EXPECT_TRUE(has_colour(image, Qt::black));
    EXPECT_TRUE(has_colour(image, Qt::white));
    EXPECT_TRUE(window->close());
}

TEST_F(V4Window, CheckBoxesAndServerChoiceAreStoredAndReadBack) {
    const QList<vx::qt::GCheckBox*> boxes = window->findChildren<vx::qt::GCheckBox*>();
    // Exactly two check boxes exist, sound and control panel. Both start unchecked in a fresh
    // store, and each click is written to window->node.
    ASSERT_EQ(boxes.size(), 2) << "sound and control";
    for (auto* box : boxes) {
        EXPECT_FALSE(box->isChecked()) << box->text().toStdString();
        box->click();
    }
    EXPECT_TRUE(window->node.get<bool>("sound", false));
    EXPECT_TRUE(window->node.get<bool>("controlPanel", false));
    EXPECT_FALSE(window->panControl->isHidden());

    QTest::mouseClick(window->radioRemote, Qt::LeftButton);
    EXPECT_TRUE(log.contains(LEVEL_DEBUG, "toggled button:remote, flagON:true"));
    // Choosing remote sets typeURL to 2, and a server type enables connect.
    EXPECT_EQ(window->typeURL, 2);
    EXPECT_TRUE(window->buttonConnect->isEnabled());
    const QString name = window->get_object_name();
    // The first window is destroyed and a second one is built without clearing the store, so every
    // value checked below comes from the store.
    window.reset();

    Window again;
    again.setup();
    ASSERT_EQ(again.get_object_name(), name);
    EXPECT_EQ(again.typeURL, 2);
    EXPECT_TRUE(again.radioRemote->isChecked());
    EXPECT_TRUE(again.buttonConnect->isEnabled());
    EXPECT_FALSE(again.panControl->isHidden());
    for (auto* box : again.findChildren<vx::qt::GCheckBox*>()) {
        EXPECT_TRUE(box->isChecked()) << box->text().toStdString();
    }
}

TEST_F(V4Window, WelcomeJoinAndByeFromTheServer) {
    window->user = "g:me";
    window->on_object(chat("welcome", "+", "g:me"));
    EXPECT_TRUE(log.contains(LEVEL_DEBUG, "WELCOME: 'g:me'"));
    EXPECT_TRUE(log.contains(LEVEL_INFO, "USER: 'g:me'"));
    // A welcome listing only this user leaves the field short of CONNECTED2.
    EXPECT_FALSE(field().is_state_CONNECTED2());

    window->on_object(chat("welcome", "+", "g:bob, g:me"));
    // With two users the opponent is the other name and gets the side opposite this user's LEFT.
    EXPECT_TRUE(field().is_state_CONNECTED2());
    EXPECT_EQ(window->opponent.name, "g:bob");
    EXPECT_EQ(window->opponent.side, RIGHT);
    EXPECT_TRUE(log.contains(LEVEL_INFO, "me: {g:me, LEFT, countPoints:0}, opponent{g:bob, RIGHT, countPoints:0}"));
    EXPECT_EQ(window->labelLeft->text(), "g:me *");
    EXPECT_EQ(window->labelRight->text(), "g:bob");

    // A later join replaces the opponent; a bye only reaches the chat list.
    window->on_object(chat("join", "g:ann"));
    EXPECT_EQ(window->opponent.name, "g:ann");
    window->on_object(chat("bye", "g:ann"));
    EXPECT_EQ(window->opponent.name, "g:ann");
    EXPECT_TRUE(field().is_state_CONNECTED2());
    const QAbstractItemModel* lines = window->listChat->model();
    // Four rows, one per CHAT message handled so far: two welcomes, the join and the bye. The bye
    // row has no check state.
    ASSERT_EQ(lines->rowCount(), 4);
    EXPECT_EQ(lines->index(3, 0).data().toString(), "g:ann:hi");
    EXPECT_FALSE(lines->index(3, 0).data(Qt::CheckStateRole).isValid());

    window->on_object(QJsonObject{{"type", "nonsense"}});
    // An unknown message type yields no message object and is only logged.
    EXPECT_TRUE(log.contains(LEVEL_ERROR, "Window::on_object, xmsg == nullptr"));
    window->send_message("offline");
    EXPECT_TRUE(log.contains(LEVEL_ERROR, "Window::send_message, webSocket not valid !"));
    // Neither the bad message nor the failed send adds a chat row.
    EXPECT_EQ(lines->rowCount(), 4);
}

TEST_F(V4Window, PlayMessagesOfTheOpponentOnlyAreApplied) {
    welcome_with_bob();
    vx::net::GPlay keys;
    const QKeyEvent press(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    keys.set_key_event(&press);
    // The payload comes from a real Key_Up press, so it is in the form the window expects from
    // GPlay.
    const QJsonObject up = keys.payload.toObject();
    window->on_object(play("g:eve", up));
    window->on_object(play("g:me", up));
    // Messages from an unknown user and from this user's own name are both ignored.
    EXPECT_EQ(field().paddleRight.pos.y, 0.0f) << "a stranger and an echo steer nothing";
    window->on_object(play("g:bob", up));
    // One Up key from the opponent moves his paddle by 25.
    EXPECT_EQ(field().paddleRight.pos.y, 25.0f) << "the opponent's key moves the opponent's paddle";
    EXPECT_TRUE(log.contains(LEVEL_DEBUG, "PLAY message"));

    // The opponent's out on his own side is a point for me.
    window->on_object(play("g:bob", {{"cmd", "out_of_field"}, {"orient", "RIGHT"}}));
    // The opponent reports the ball out on his own RIGHT side, so the point is credited to me and
    // shown on the left score.
    EXPECT_TRUE(log.contains(LEVEL_INFO, "point for me"));
    EXPECT_EQ(window->me.countPoints, 1);
    EXPECT_EQ(window->editPointsLeft->text(), "1");
}

TEST_F(V4Window, SwapIsRefusedDuringARallyWhileThePeersOrientationIsNot) {
    window->buttonSwap->click();
    EXPECT_EQ(field().sideOwn, RIGHT);
    EXPECT_EQ(window->me.side, RIGHT);
    // Offline, a swap exchanges both sides at once: me moves to RIGHT and the opponent to LEFT.
    EXPECT_TRUE(log.contains(LEVEL_INFO, "orient changed, me: {, RIGHT, countPoints:0}, opponent{, LEFT, countPoints:0}"));
    EXPECT_EQ(window->labelRight->text(), " *");

    window->on_start_stop();
    ASSERT_TRUE(field().is_state_RUN());
    EXPECT_FALSE(window->buttonSwap->isEnabled());
    // The disabled button aside, the swap itself refuses to run.
    window->buttonSwap->listener_clicked.fire_event(vx::NO_PAYLOAD{}, vx::FIRE_EVENT::DIRECT);
    EXPECT_EQ(field().sideOwn, RIGHT) << "no swap during a rally";

    welcome_with_bob();
    // The peer's orientation message is applied even in RUN: he claims RIGHT, so this side becomes
    // LEFT, and the window logs an error.
    window->on_object(play("g:bob", {{"cmd", "orientation"}, {"orient", "RIGHT"}}));
    EXPECT_EQ(field().sideOwn, LEFT);
    EXPECT_TRUE(log.contains(LEVEL_ERROR, "SHOULD NEVER SWAP DURING RUN!"));

    // Offline the second player's paddle follows Ctrl+Up.
    const float other = field().paddleRight.pos.y;
    // Without a live connection, Ctrl+Up moves the second paddle by the same 25 as a key from the
    // opponent.
    trigger_hot_key("Ctrl+Up");
    EXPECT_EQ(field().paddleRight.pos.y, other + 25.0f);
    trigger_hot_key("Space");
    EXPECT_FALSE(field().is_state_RUN());
    // Space stops the rally exactly once, as a stop by the user.
    EXPECT_EQ(log.count(LEVEL_DEBUG, "STOPPED by user"), 1);
}

TEST_F(V4Window, MenusThemesAndFocusIndicator) {
    vx::qt::GMenu* refresh = open_menu(&Window::on_delay_refresh_set);
    ASSERT_NE(refresh, nullptr);
    // The refresh menu has 14 delays, and the checked one matches the current timer interval.
    EXPECT_EQ(refresh->actions().size(), 14);
    ASSERT_NE(entry(refresh, "16"), nullptr);
    EXPECT_TRUE(entry(refresh, "16")->isChecked());
    entry(refresh, "300")->trigger();
    EXPECT_EQ(field().timer.interval(), 300);
    EXPECT_TRUE(log.contains(LEVEL_DEBUG, "Window::on_delay_refresh_set, val:300"));

    vx::qt::GMenu* travel = open_menu(&Window::on_time_devider_speed_set);
    ASSERT_NE(travel, nullptr);
    // The travel-time menu has 16 entries, and 5000 ms is checked by default.
    EXPECT_EQ(travel->actions().size(), 16);
    EXPECT_TRUE(entry(travel, "5000")->isChecked());
    entry(travel, "700")->trigger();
    EXPECT_EQ(field().tm_travel(), 700);
    EXPECT_TRUE(log.contains(LEVEL_INFO, "tmTravel, ms:700"));
    // Without a connection the new travel time is applied locally only.
    EXPECT_FALSE(log.contains(LEVEL_INFO, "TRY TO SEND:700 msTravel")) << "offline nothing is sent";

    // The window hears of a new theme from the event loop.
    window->set_theme(1);
    // The theme change arrives through the event loop, so the test polls the log instead of
    // checking at once.
    ASSERT_TRUE(wait_until([&] { return log.contains(LEVEL_DEBUG, "Window, theme DARK"); }, kWaitMs));
    EXPECT_EQ(window->colorIndicator, QColor(Qt::green).darker(200));
    window->listener_activation.fire_event(true, vx::FIRE_EVENT::DIRECT);
    EXPECT_EQ(window->editFocus->text(), "focus");
    // Activation paints the focus field with the theme's indicator colour; deactivation later
    // paints it transparent.
    EXPECT_EQ(window->editFocus->palette().color(QPalette::Base), QColor(Qt::green).darker(200));
    window->set_theme(2);
    ASSERT_TRUE(wait_until([&] { return log.contains(LEVEL_DEBUG, "Window, theme GREEN"); }, kWaitMs));
    EXPECT_EQ(window->colorIndicator, QColor(Qt::darkBlue));
    window->listener_activation.fire_event(false, vx::FIRE_EVENT::DIRECT);
    EXPECT_EQ(window->editFocus->text(), "no focus");
    EXPECT_EQ(window->editFocus->palette().color(QPalette::Base), QColor(Qt::transparent));
}

// Adds a real local chat server, built from a test certificate, for the session test.
class V4WindowNet : public V4Window {
protected:
    void SetUp() override {
        const vx::test::TestCertificate& cert = vx::test::TestCertificate::trusted();
        ASSERT_TRUE(cert.is_valid());
        server = std::make_unique<vx::test::ChatServer>(cert.certificate, cert.key);
        // Port 0 lets the system choose a free port, which is then handed to the window through
        // KESTRUN_LOCAL_PORT.
        ASSERT_TRUE(server->listen(0));
        // The window takes the local server's URL when it is built.
        qputenv("KESTRUN_LOCAL_PORT", QByteArray::number(server->port()));
        V4Window::SetUp();
    }

    void TearDown() override {
        // The window is destroyed first, while the server still exists, and only then is the port
        // variable removed.
        window.reset();
        qunsetenv("KESTRUN_LOCAL_PORT");
    }

    std::unique_ptr<vx::test::ChatServer> server;
};

TEST_F(V4WindowNet, LogsInWithThePasswordFieldAndPlaysAgainstAPeer) {
    QTest::mouseClick(window->radioLocal, Qt::LeftButton);
    window->editLogin->setText("g1:alice");
    window->editPassword->setText("secret-4711");
    window->buttonConnect->click();
    // The first message the server receives must be the login, carrying the password taken from
    // the password field.
    ASSERT_TRUE(wait_until([&] { return !server->to_server().isEmpty(); }, kWaitMs));
    const QJsonObject login = server->to_server().front();
    EXPECT_EQ(login.value("type").toString(), "LOGIN");
    EXPECT_EQ(login.value("from").toString(), "g1:alice");
    EXPECT_EQ(login.value("pw").toString(), "secret-4711");
    EXPECT_EQ(window->windowTitle(), "g1:alice");
    // While connected, the login field is locked and the connect button reads "disconnect".
    EXPECT_FALSE(window->editLogin->isEnabled());
    EXPECT_EQ(window->buttonConnect->text(), "disconnect");
    ASSERT_TRUE(wait_until([&] { return log.contains(LEVEL_INFO, "USER: 'g1:alice'"); }, kWaitMs));
    // Start stays disabled until a second user joins.
    EXPECT_FALSE(window->buttonStart->isEnabled()) << "alone on the server";

    // The password stays in its field: neither the log nor the store holds it.
    QSettings store;
    // sync flushes pending settings to disk, so the file read next shows everything the window
    // stored.
    store.sync();
    QFile file(store.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("secret-4711"));
    for (const std::string& line : log.texts()) {
        EXPECT_EQ(line.find("secret-4711"), std::string::npos) << line;
    }

    ChatPeer bob;
    ASSERT_TRUE(bob.login(server->url(), "g1:bob"));
    // Once bob joins, the window sends exactly one orientation PLAY message to him.
    ASSERT_TRUE(wait_until([&] { return bob.count("PLAY", "orientation") == 1; }, kWaitMs));
    EXPECT_TRUE(field().is_state_CONNECTED2());
    EXPECT_TRUE(window->buttonStart->isEnabled());

    // Steering the other paddle is for the game on one machine only.
    const float right = field().paddleRight.pos.y;
    trigger_hot_key("Ctrl+Up");
    // With a live connection, the second paddle's shortcut has no effect.
    EXPECT_EQ(field().paddleRight.pos.y, right);

    window->buttonStart->click();
    ASSERT_TRUE(wait_until([&] { return bob.count("PLAY", "start") == 1; }, kWaitMs));
    vx::test::settle();
    // After the event loop settles the count is checked again, which catches a duplicate start
    // message.
    EXPECT_EQ(bob.count("PLAY", "start"), 1);
    EXPECT_TRUE(field().is_state_RUN());

    // Losing the connection during a rally stops the ball without statistics.
    window->buttonConnect->click();
    // Disconnecting leaves CONNECTED1. The rally stops, the opponent is cleared and the controls
    // return to their offline state, and none of this goes through the user-stop path.
    ASSERT_TRUE(wait_until([&] { return !field().is_state_CONNECTED1(); }, kWaitMs));
    EXPECT_FALSE(field().is_state_RUN());
    EXPECT_FALSE(field().is_state_CONNECTED2());
    EXPECT_EQ(window->buttonStart->text(), "start");
    EXPECT_EQ(window->buttonConnect->text(), "connect");
    EXPECT_TRUE(window->editLogin->isEnabled());
    EXPECT_TRUE(window->opponent.name.isEmpty());
    EXPECT_FALSE(log.contains(LEVEL_DEBUG, "STOPPED by user"));
}
