// The fourth game window's network play: connecting, what arrives on the
// socket, chat out, every local game action as a play message (applied
// here first, then sent to the group) and the players' row.

#include "kestrun/v1/ServerLink.h"
#include "kestrun/v4/PlayField.h"
#include "kestrun/v4/Window.h"
#include "vx/log/fatal.h"
#include "vx/log/pp.h"
#include "vx/net/GKeepAlive.h"
#include "vx/net/GLogin.h"
#include "vx/net/GMessage.h"
#include "vx/net/GPlay.h"
#include "vx/qt/GApp.h"
#include "vx/qt/components/GButton.h"
#include "vx/qt/components/GLabel.h"
#include "vx/qt/components/GLineEdit.h"
#include "vx/qt/components/GListView.h"
#include "vx/qt/event/Event.h"
#include "vx/qt/guitools/GGui.h"
#include "vx/str/xprint.h"

#include <memory>

namespace kestrun::v4 {

using vx::math::ORIENT2D::get_opposite;
using vx::net::GAbstractMessage;
using vx::net::GMessage;
using vx::net::GPlay;
using vx::str::qprintF;
namespace ORIENT2D = vx::math::ORIENT2D;

// Validity of the socket decides whether the window counts as connected.
bool Window::is_connected() const { return webSocket.isValid(); }

void Window::on_connect_clicked() {
    // kestrun::v1::toggle_connection decides between closing and opening; try_connect is passed in
    // as the opening step.
    kestrun::v1::toggle_connection(webSocket, [this]() { try_connect(); });
}

// typeURL picks the address; ini and on_server_toggled keep the connect button disabled while it
// is 0.
void Window::try_connect() { kestrun::v1::open_server(webSocket, typeURL, urlLocal, urlRemote); }

void Window::on_connected() {
    vx::pp("Window::on_connected **");
    // With CONNECTED1 set and no opponent yet, the state listener disables the start button.
    playField->set_state_CONNECTED1(true);
    buttonSend->setEnabled(true);
    editLogin->setEnabled(false);
    editPassword->setEnabled(false);
    buttonConnect->setText(QStringLiteral("disconnect"));
    // From here on user is the sender of every chat and play message and the name that own play
    // messages are matched against.
    user = editLogin->text();
    vx::qt::GApp::sync_app_settings(true);
    vx::net::GLogin login;
    login.from = user;
    login.to = QStringLiteral("+");
    // The password is read from its field only to build the login message.
    login.pw = editPassword->text();
    login.send(webSocket);
    setWindowTitle(user);
}

void Window::on_disconnected() {
    vx::pp("disconnected");
    editLogin->setEnabled(true);
    editPassword->setEnabled(true);
    buttonSwap->setEnabled(true);
    buttonConnect->setText(QStringLiteral("connect"));
    vx::qt::flash(buttonConnect, Qt::red, 1000);
    buttonSend->setEnabled(false);
    // Both players go back to an empty name, zero points and the left side, the same values a
    // fresh Player holds.
    for (Player* player : {&me, &opponent}) {
        player->name.clear();
        player->countPoints = 0;
        player->side = ORIENT2D::LEFT;
    }
    playField->set_state_CONNECTED1(false);
    playField->set_state_CONNECTED2(false);
    playField->set_state_RUN(false);
    // The rally ends here as on every other stop path.
    buttonStart->setText(QStringLiteral("start"));
    update_player_info();
}

void Window::update_player_info() {
    // The own name is marked with " *". For example, with me on the right as "g:a" with 3 points
    // and the opponent "g:b" with 1, the left shows "g:b" 1 and the right "g:a *" 3.
    const QString mine = qprintF("$ *", me.name);
    const QString theirs = qprintF("$", opponent.name);
    const bool meRight = me.side == ORIENT2D::RIGHT;
    labelLeft->setText(meRight ? theirs : mine);
    editPointsLeft->setText(qprintF("$", meRight ? opponent.countPoints : me.countPoints));
    labelRight->setText(meRight ? mine : theirs);
    editPointsRight->setText(qprintF("$", meRight ? me.countPoints : opponent.countPoints));
}

void Window::on_object(const QJsonObject& object) {
    // Returns null for JSON it cannot parse into a message; that case is logged and dropped.
    const std::unique_ptr<GAbstractMessage> xmsg = GAbstractMessage::create_from_json(object);
    if (!xmsg) {
        vx::pp_error("Window::on_object, xmsg == nullptr");
        return;
    }
    if (xmsg->is_show_msg()) {
        vx::pp("Window::on_object, xmsg, '$'", xmsg->to_string());
    }
    if (xmsg->is_GPing()) {
        // A ping is answered with a GBrelk from this user to "+".
        vx::net::GBrelk reply;
        reply.from = user;
        reply.to = QStringLiteral("+");
        reply.send(webSocket);
    } else if (xmsg->is_GMessage()) {
        // The type was already checked above; the cast only gives the concrete message.
        const auto* msg = dynamic_cast<const GMessage*>(xmsg.get());
        if (msg == nullptr) {
            vx::nullPointerHandling("v4/Window", 661, QStringLiteral("msg == NULL"));
        }
        on_XMessage(*msg);
    } else if (xmsg->is_GPlay()) {
        const auto* msgPlay = dynamic_cast<const GPlay*>(xmsg.get());
        if (msgPlay == nullptr) {
            vx::nullPointerHandling("v4/Window", 669, QStringLiteral("msgPlay == NULL"));
        }
        vx::pp("PLAY message");
        vx::pp("$", msgPlay->to_string());
        // Play messages that pass the opponent check are applied as REMOTE commands; our own
        // actions are applied as LOCAL in apply_and_send.
        if (is_from_opponent(*msgPlay)) {
            playField->on_play_message(*msgPlay, vx::net::REMOTE);
        }
    } else {
        vx::pp_error("Window::on_object, xmsg, type:<<<$>>> ?", xmsg->type);
    }
}

bool Window::is_from_opponent(const GPlay& play) const {
    // A server that echoes or a third member of the group must not steer
    // this field: only the current opponent's actions apply.
    if (play.from == user) {
        vx::pp_warn("Window::on_object, own play message ignored, from '$'", play.from);
        return false;
    }
    // With no opponent set yet, every play message is dropped. For example, with user "g:a" and
    // opponent "g:b", a message from "g:c" is ignored.
    if (opponent.name.isEmpty() || play.from != opponent.name) {
        vx::pp_warn("Window::on_object, play message from '$' ignored, opponent '$'", play.from, opponent.name);
        return false;
    }
    return true;
}

void Window::on_XMessage(const GMessage& message) {
    // Every GMessage, not just text, is shown in the chat list as "from:text".
    listChat->gen_item(message.from + u':' + message.text);
    listChat->scroll_to_end(QAbstractItemView::PositionAtBottom);
    if (message.subType == QLatin1String("welcome")) {
        vx::pp("WELCOME: '$'", message.extraData);
        const QString other = message.get_the_user(user);
        // An empty name means no other user was found in the welcome, so no opponent is set.
        if (other.isEmpty()) {
            vx::pp_info("USER: '$'", user);
        } else {
            set_opponent(other);
        }
        update_player_info();
    } else if (message.subType == QLatin1String("join")) {
        // The newcomer takes the side opposite ours.
        GPlay orientation = new_play();
        // Tells the newcomer our side before taking it as the opponent.
        orientation.set_orient(playField->sideOwn);
        orientation.send(webSocket);
        set_opponent(message.from);
        update_player_info();
    }
}

void Window::set_opponent(const QString& name) {
    // Sets me.name too, since the own name shown in the row comes from user only from here on;
    // me.side is left to on_side_changed.
    me.name = user;
    opponent.name = name;
    // CONNECTED2 re-enables the start button through the state listener.
    playField->set_state_CONNECTED2(true);
    opponent.side = get_opposite(playField->sideOwn);
    vx::pp_info("me: {$}, opponent{$}", me.to_string(), opponent.to_string());
}

void Window::send_message(const QString& text) {
    // When not connected the text is neither sent nor echoed, and it stays in the chat field.
    if (!webSocket.is_connected()) {
        vx::pp_error("Window::send_message, webSocket not valid !");
        return;
    }
    GMessage chat;
    chat.subType = QStringLiteral("text");
    chat.from = user;
    chat.to = QStringLiteral("#");
    chat.text = text;
    chat.send(webSocket);
    // The own line is echoed locally with "me:" in place of the sender.
    listChat->gen_item(QStringLiteral("me:") + text);
    listChat->scroll_to_end(QAbstractItemView::PositionAtBottom);
}

GPlay Window::new_play() const { return GPlay::from_args(user, QStringLiteral("#"), QStringLiteral("brelk")); }

void Window::apply_and_send(const GPlay& play) {
    // The own field applies the action first, so play works offline; it is sent only while the
    // socket is connected.
    playField->on_play_message(play, vx::net::LOCAL);
    if (webSocket.is_connected()) {
        play.send(webSocket);
    }
}

void Window::on_ball_out_local(ORIENT2D::Type side) {
    GPlay play = new_play();
    play.set_ball_out_of_field(side);
    apply_and_send(play);
}

void Window::on_paddle_moved(const GPlay& paddle) {
    // Copied so the sender can be set to this user before the message is applied and sent.
    GPlay play = paddle;
    vx::pp_trace("paddle pos:$", play.to_string());
    play.from = user;
    apply_and_send(play);
}

void Window::set_travel_time(unsigned int ms) {
    GPlay play = new_play();
    play.set_travel(ms);
    // The field applies the travel time offline too; only sending needs a connection.
    playField->on_play_message(play, vx::net::LOCAL);
    if (webSocket.is_connected()) {
        vx::pp_info("TRY TO SEND:$ msTravel", ms);
        play.send(webSocket);
    }
}

void Window::send_key_event(const QKeyEvent* event) {
    if (event == nullptr) {
        vx::pp_error("Window::send_key_event, ev == nullptr");
        return;
    }
    vx::pp("Window::send_key_pressed, key press:$", vx::qt::event::key::to_string(event));
    GPlay play = new_play();
    play.set_key_event(event);
    apply_and_send(play);
}

void Window::send_key_event(const QKeyEvent& event) { send_key_event(&event); }

void Window::on_start_stop() {
    vx::pp("Window::on_start_stop");
    GPlay play = new_play();
    // While running it sends stop; otherwise start with our side and the field's current travel
    // time. The field's started and stopped listeners then relabel the start button.
    if (playField->is_state_RUN()) {
        play.set_stop();
    } else {
        vx::pp("Window::on_start_stop");
        play.set_start(playField->sideOwn, static_cast<quint64>(playField->tm_travel()));
    }
    apply_and_send(play);
}

void Window::on_swap() {
    // Sides cannot change during a rally.
    if (playField->is_state_RUN()) {
        return;
    }
    playField->sideOwn = get_opposite(playField->sideOwn);
    // Firing the field's listener_orient runs on_side_changed, which updates me, opponent and the
    // players' row.
    playField->listener_orient.fire_event(playField->sideOwn, vx::FIRE_EVENT::DIRECT);
    update_player_info();
    if (webSocket.is_connected()) {
        // The peer takes the side opposite the one named.
        GPlay orientation = new_play();
        orientation.set_orient(playField->sideOwn);
        orientation.send(webSocket);
    }
}

void Window::on_side_changed(ORIENT2D::Type side) {
    if (playField->is_state_RUN()) {
        // Only logged; the sides are still updated.
        vx::pp_error("SHOULD NEVER SWAP DURING RUN!");
    }
    me.side = side;
    opponent.side = get_opposite(side);
    vx::pp_info("orient changed, me: {$}, opponent{$}", me.to_string(), opponent.to_string());
    update_player_info();
}

void Window::on_out_of_field(ORIENT2D::Type side) {
    vx::pp("*CONFIRMED*. ball out of field:$", ORIENT2D::to_string(side));
    playField->set_state_RUN(false);
    buttonStart->setText(QStringLiteral("start"));
    buttonSwap->setEnabled(true);
    // The ball leaving on our own side scores for the opponent. For example, with sideOwn LEFT and
    // the ball out on LEFT, opponent.countPoints rises by 1.
    if (side == playField->sideOwn) {
        vx::pp_info("point for opponent");
        ++opponent.countPoints;
    } else {
        vx::pp_info("point for me");
        ++me.countPoints;
    }
    update_player_info();
}

}  // namespace kestrun::v4
