// Network play of the game window: what arrives on the socket, chat out,
// every local game action as a play message (applied here first, then sent
// to the group when connected), the players' texts and the state display.

#include "kestrun/v5/DialogConnection.h"
#include "kestrun/v5/InfoTexts.h"
#include "kestrun/v5/NameBounds.h"
#include "kestrun/v5/PlayField.h"
#include "kestrun/v5/Sounds.h"
#include "kestrun/v5/Window.h"
#include "vx/log/fatal.h"
#include "vx/log/pp.h"
#include "vx/net/GErrorMsg.h"
#include "vx/net/GKeepAlive.h"
#include "vx/net/GMessage.h"
#include "vx/net/GPlay.h"
#include "vx/net/PlayMessage.h"
#include "vx/net/json_dump.h"
#include "vx/qt/components/GButton.h"
#include "vx/qt/components/GLineEdit.h"
#include "vx/qt/components/GListView.h"
#include "vx/qt/GPanel.h"
#include "vx/qt/event/Event.h"
#include "vx/qt/guitools/ShownLine.h"

#include <QJsonDocument>

#include <memory>
#include <utility>

namespace kestrun::v5 {

using vx::math::ORIENT2D::get_opposite;
using vx::net::CONTROL_OWNER;
using vx::net::GAbstractMessage;
using vx::net::GErrorMsg;
using vx::net::GMessage;
using vx::net::GPlay;

namespace {

GPlay new_play(const QString& user) {
    return GPlay::from_args(user, QStringLiteral("#"), QStringLiteral("brelk"));
}

/// The server's own address; any member can put any other "from" on the wire.
const QLatin1String SERVER("+");

/// The server greets the member who has just logged in, in a welcome to that
/// member alone; any other welcome would pick the opponent.
bool accepts_welcome(const GMessage& message, const QString& user) {
    if (message.from != SERVER) {
        vx::pp_warn("Window::on_XMessage, welcome from '$' refused: only the server '+' welcomes",
                    shown_name(message.from));
        return false;
    }
    if (message.to != user) {
        vx::pp_warn("Window::on_XMessage, welcome to '$' refused: it is not addressed to this user '$'",
                    shown_name(message.to), shown_name(user));
        return false;
    }
    return true;
}

/// The group of a "group:name"; empty when the name has no group.
QStringView group_of(const QString& member) {
    const qsizetype colon = member.indexOf(u':');
    return colon < 0 ? QStringView() : QStringView(member).left(colon);
}

/// A join names the member who came: another member of this user's group.
/// A server announces a join to the newcomer's own group alone, so a join
/// from another group's member is no newcomer of ours.
bool accepts_join(const GMessage& message, const QString& user) {
    if (message.from.isEmpty() || message.from == SERVER || message.from == user) {
        vx::pp_warn("Window::on_XMessage, join from '$' refused: it names no other member", shown_name(message.from));
        return false;
    }
    if (group_of(message.from).isEmpty() || group_of(message.from) != group_of(user)) {
        vx::pp_warn("Window::on_XMessage, join from '$' only listed: it is not of this user's group '$'",
                    shown_name(message.from), shown_name(group_of(user).toString()));
        return false;
    }
    return true;
}

/// The member a bye is about: the server passes on a leaver's bye in the
/// leaver's name, or names the leaver in its own.
QString leaver_of(const GMessage& message, const QString& user) {
    return message.from == SERVER ? message.get_the_user(user) : message.from;
}

}  // namespace

void Window::on_object(const QJsonObject& object) {
    const QString frame = std::exchange(frameText, QString());
    const std::unique_ptr<GAbstractMessage> xmsg = GAbstractMessage::create_from_json(object);
    if (!xmsg) {
        vx::pp_error("Window::on_object, xmsg == nullptr");
        return;
    }
    const auto* msgPlay = dynamic_cast<const GPlay*>(xmsg.get());
    // Who sent a play frame comes first: a third member's costs no more than
    // its parse, whatever its size.
    if (msgPlay != nullptr && (!is_from_opponent(*msgPlay) || !admits_to_match(*msgPlay))) {
        return;
    }
    if (xmsg->is_show_msg()) {
        log_received(frame, object);
    }
    if (xmsg->is_GPing()) {
        vx::net::GBrelk reply;
        reply.from = user;
        reply.to = QStringLiteral("+");
        reply.send(webSocket);
    } else if (xmsg->is_GMessage()) {
        const auto* msg = dynamic_cast<const GMessage*>(xmsg.get());
        if (msg == nullptr) {
            vx::nullPointerHandling("v5/Window", __LINE__, QStringLiteral("msg == NULL"));
        }
        on_XMessage(*msg);
    } else if (xmsg->is_GPlay()) {
        if (msgPlay == nullptr) {
            vx::nullPointerHandling("v5/Window", __LINE__, QStringLiteral("msgPlay == NULL"));
        }
        vx::pp("PLAY message");
        playField->on_play_message(*msgPlay, CONTROL_OWNER::REMOTE);
    } else if (xmsg->type == QLatin1String("ERROR")) {
        on_error_message(dynamic_cast<const GErrorMsg&>(*xmsg));
    } else {
        vx::pp_error("Window::on_object, xmsg, type:<<<$>>> ?", xmsg->type);
    }
}

void Window::log_received(const QString& frame, const QJsonObject& object) const {
    if (!vx::log::should_log(vx::log::LEVEL_DEBUG)) {
        return;
    }
    // Handed an object without its frame (by a test), the window writes the
    // frame it stands for.
    const QString text = frame.isEmpty() ? vx::net::json::to_json_string(object, QJsonDocument::Compact) : frame;
    vx::pp("Window::on_object, xmsg, '$', $ characters", vx::qt::shown_line(text, receivedShownMax), text.size());
}

bool Window::is_from_opponent(const GPlay& play) const {
    // A server that echoes or a third member of the group must not steer
    // this field: only the current opponent's actions apply.
    if (play.from == user) {
        vx::pp_warn("Window::on_object, own play message ignored, from '$'", shown_name(play.from));
        return false;
    }
    if (opponent.name.isEmpty() || play.from != opponent.name) {
        vx::pp_warn("Window::on_object, play message from '$' ignored, opponent '$'", shown_name(play.from),
                    shown_name(opponent.name));
        return false;
    }
    return true;
}

bool Window::admits_to_match(const GPlay& play) {
    const QJsonObject payload = play.payload.toObject();
    switch (match.judge(payload, user)) {
        case MatchIdentity::Verdict::Take:
            return true;
        case MatchIdentity::Verdict::Opens:
            on_opening(payload);
            return true;
        case MatchIdentity::Verdict::Refuse:
            break;
    }
    // Cut like any text a peer chooses.
    vx::pp_warn("Window::on_object, play message of match '$' ignored: this match is '$'$",
                shown_name(payload.value(QLatin1String("match")).toVariant().toString()), shown_name(match.token()),
                match.get() == MatchIdentity::State::Awaiting ? ", not open yet" : "");
    return false;
}

void Window::on_opening(const QJsonObject& payload) {
    QJsonObject opening = payload;
    const vx::math::ORIENT2D::Type side = vx::net::PlayMessage(opening).get_orient();
    vx::pp_info("Window::on_opening, '$' opens match '$'", shown_name(opponent.name),
                shown_name(payload.value(QLatin1String("match")).toString()));
    // Whatever ran under an older opening is none of this match's.
    if (playField->is_state_PLAY()) {
        playField->set_state_RUN(false);
        buttonStart->setText(QStringLiteral("start"));
    }
    playField->rallies.reset();
    playField->sides.on_pair(false);
    me.countPoints = 0;
    opponent.countPoints = 0;
    match.adopt(payload);
    // Our paddle is the one opposite the opener's side, which the opening
    // gives us next.
    playField->tell_paddle(get_opposite(side));
    update_player_info();
}

void Window::on_XMessage(const GMessage& message) {
    // A sender's name is shown as any name is, cut to the server's bound.
    add_chat_row(shown_name(message.from), message.text);
    const QString& subType = message.subType;
    if (subType == QLatin1String("welcome") && accepts_welcome(message, user)) {
        on_login(message);
        playField->play_sound(sounds::ENTER_ROOM);
    } else if (subType == QLatin1String("join") && flagLoggedIn && accepts_join(message, user)) {
        roster.on_join(message.from);
        if (opponent.name.isEmpty() && roster.opponent_of(user) == message.from) {
            on_login_friend(message);
            playField->play_sound(sounds::ENTER_ROOM);
        } else {
            vx::pp_warn("Window::on_XMessage, join from '$' only listed: the group's first two play",
                        shown_name(message.from));
            playField->play_sound(sounds::CHAT);
            show_waiting_pages();
        }
    } else if (subType == QLatin1String("bye")) {
        const QString leaver = leaver_of(message, user);
        // Nobody says this user left while its connection lasts.
        if (leaver != user) {
            roster.on_bye(leaver);
        }
        if (!opponent.name.isEmpty() && leaver == opponent.name) {
            vx::pp_info("BYE");
            on_bye();
            playField->play_sound(sounds::LEFT_ROOM);
        } else {
            vx::pp_warn("Window::on_XMessage, bye from '$' only listed: it is not about the opponent '$'",
                        shown_name(message.from), shown_name(opponent.name));
            playField->play_sound(sounds::CHAT);
        }
        // Whoever left, the first two of the list play.
        update_pair();
        show_waiting_pages();
    } else {
        playField->play_sound(sounds::CHAT);
    }
}

void Window::on_bye() {
    playField->set_state_CONNECTED2(false);
    playField->set_state_RUN(false);
    // The rally ends here as on every other stop path.
    buttonStart->setText(QStringLiteral("start"));
}

void Window::update_pair() {
    const QString other = roster.opponent_of(user);
    if (other == opponent.name) {
        return;
    }
    if (!opponent.name.isEmpty()) {
        vx::pp_info("Window::update_pair, '$' no longer plays this user", shown_name(opponent.name));
        on_bye();
    }
    if (!other.isEmpty()) {
        start_match(other);
        panStacked->show_stacked_widget(panPlay);
        update_player_info();
    }
}

void Window::start_match(const QString& other) {
    me.name = user;
    opponent.name = other;
    const bool tellsSides = roster.tells_sides(user);
    if (tellsSides) {
        match.open_own();
        tell_side(other);
    } else {
        match.await_opening();
    }
    playField->set_state_CONNECTED2(true);
    playField->sides.on_pair(tellsSides);
    log_players("me");
}

void Window::on_login(const GMessage& message) {
    vx::pp("Window::on_login");
    flagLoggedIn = true;
    vx::pp("WELCOME: '$'", vx::qt::shown_line(message.extraData, receivedShownMax));
    me.name = user;
    // The welcome ends the wait for an answer to the login.
    end_attempt();
    roster.on_welcome(user, message.get_user_from_extra_data());
    update_pair();
    if (opponent.name.isEmpty()) {
        vx::pp_info("USER: '$'", user);
    }
    if (diaConn) {
        diaConn->open_waiting_page(roster.ahead_of(user));
    } else if (playField->is_state_CONNECTED1() && !playField->is_state_CONNECTED2()) {
        queue_call(&Window::on_dialog_already_connected);
    }
    update_player_info();
}

void Window::show_waiting_pages() {
    if (!flagLoggedIn || playField->is_state_CONNECTED2()) {
        return;
    }
    if (diaConn && diaConn->panStacked->current_stacked_widget() == diaConn->panWaiting) {
        diaConn->refresh_waiting_page(roster.ahead_of(user));
    }
    if (panStacked->current_stacked_widget() == panInvitation) {
        on_show_invitation();
    }
}

void Window::on_login_friend(const GMessage& message) {
    vx::pp("Window::on_login_friend");
    start_match(message.from);
    panStacked->show_stacked_widget(panPlay);
    update_player_info();
}

void Window::send_message(const QString& text) {
    if (!webSocket) {
        vx::pp_error("Window::send_message, webSocket not valid !");
        return;
    }
    GMessage chat;
    chat.subType = QStringLiteral("text");
    chat.from = user;
    chat.to = QStringLiteral("#");
    chat.text = text;
    chat.send(webSocket);
    add_chat_row(QStringLiteral("me"), text);
}

void Window::add_chat_row(const QString& from, const QString& text) {
    // Only what the row keeps is copied, however long the line.
    const qsizetype max = chatRowKeptMax;
    QString line = from.left(max + 1);
    if (line.size() <= max) {
        line += u':';
        line += QStringView(text).left(max + 1 - line.size());
    }
    listChat->gen_item(vx::qt::kept_text(line, chatRowKeptMax));
    listChat->scroll_to_end_later(QAbstractItemView::PositionAtBottom);
}

void Window::apply_and_send(const GPlay& play) {
    playField->on_play_message(play, CONTROL_OWNER::LOCAL);
    if (webSocket) {
        send_play(play);
    }
}

void Window::send_play(GPlay play) {
    if (!match.may_send()) {
        vx::pp("Window::send_play, '$' not sent: no match is open", play.to_string());
        return;
    }
    if (!match.token().isEmpty()) {
        play.set_match(match.token());
    }
    play.send(webSocket);
}

void Window::on_start_stop() {
    vx::pp("Window::on_start_stop");
    // Offline play and an attempt to connect never mix: the attempt may
    // bring a match at any moment, which must find no ball of the offline game.
    if (playField->is_state_offline() && attemptStep != AttemptStep::None) {
        vx::pp_info("Window::on_start_stop, nothing started: the game is $", texts::attempt_step(attemptStep));
        show_attempt_on_field();
        return;
    }
    if (playField->is_state_offline() && flagSeeOfflineHintAgain) {
        show_offline_player_mode();
        return;
    }
    if (playField->is_state_CONNECTED1() && !playField->is_state_CONNECTED2()) {
        if (panStacked->current_stacked_widget() != panInvitation) {
            on_show_invitation();
        } else {
            panStacked->show_stacked_widget(panPlay);
        }
        return;
    }
    // Before the sides are settled a serve could come from the wrong side:
    // the press waits for them.
    if (!playField->is_state_PLAY() && playField->is_state_2_players() && !playField->sides.may_serve()) {
        vx::pp_info("Window::on_start_stop, the serve waits for the opponent's side");
        flagServeHeld = true;
        show_field_hint(texts::sides_hint());
        return;
    }
    // Each start and stop tells the opponent which of its serves this side
    // had seen, so that it can tell one that crossed its serve.
    GPlay play = new_play(user);
    if (playField->is_state_PLAY()) {
        play.set_stop(playField->serves_seen());
    } else {
        vx::pp("Window::on_start_stop");
        play.set_start(playField->sideOwn, static_cast<quint64>(playField->tm_travel()), playField->serves_seen());
    }
    apply_and_send(play);
}

void Window::stop_offline_rally() {
    if (!playField->is_state_PLAY()) {
        return;
    }
    vx::pp_info("Window::stop_offline_rally, the rally stops: the game connects");
    GPlay stop = new_play(user);
    stop.set_stop(playField->serves_seen());
    playField->on_play_message(stop, CONTROL_OWNER::LOCAL);
}

void Window::set_travel_time(int ms) {
    vx::pp("Window::set_travel_time, val:$", ms);
    GPlay play = new_play(user);
    play.set_travel(static_cast<quint64>(ms));
    playField->on_play_message(play, CONTROL_OWNER::LOCAL);
    if (webSocket) {
        vx::pp_info("TRY TO SEND:$ msTravel", ms);
        send_play(play);
    }
}

void Window::send_key_event(const QKeyEvent* event) {
    if (event == nullptr) {
        vx::pp_error("Window::send_key_event, ev == nullptr");
        return;
    }
    vx::pp("Window::send_key_pressed, key press:$", vx::qt::event::key::to_string(event));
    GPlay play = new_play(user);
    play.set_key_event(event);
    playField->on_play_message(play, CONTROL_OWNER::LOCAL);
    // A step travels as where it left the paddle.
    const QKeySequence keys = vx::qt::event::key::to_key_sequence(event);
    if (keys == QKeySequence(Qt::Key_Up) || keys == QKeySequence(Qt::Key_Down)) {
        play.set_paddle(playField->sideOwn, playField->paddle_of(playField->sideOwn).pos);
    }
    if (webSocket) {
        send_play(play);
    }
}

void Window::send_key_event(const QKeyEvent& event) {
    send_key_event(&event);
}

void Window::on_switch_side() {
    vx::pp("Window::on_switch_side");
    if (playField->is_state_PLAY()) {
        return;
    }
    // One switch at a time in a match, so that two that cross settle alike.
    const bool paired = playField->is_state_2_players();
    if (paired && !playField->sides.may_switch()) {
        vx::pp_info("Window::on_switch_side, refused: the opponent has not taken the other side yet");
        return;
    }
    const auto side = playField->sideOwn == vx::math::ORIENT2D::LEFT ? vx::math::ORIENT2D::RIGHT
                                                                      : vx::math::ORIENT2D::LEFT;
    playField->sideOwn = side;
    playField->listener_orient.fire_event(side, vx::FIRE_EVENT::DIRECT);
    update_player_info();
    if (webSocket) {
        GPlay play = new_play(user);
        play.set_orient(side, paired);
        send_play(play);
        playField->tell_paddle(side);
        if (paired) {
            playField->on_own_switch();
        }
    }
    playField->update();
}

void Window::on_confirmed_out_of_field(vx::math::ORIENT2D::Type side) {
    vx::pp_warn("CONFIRMED- ball out of field:$", vx::math::ORIENT2D::to_string(side));
    if (playField->outEndsRally) {
        playField->set_state_RUN(false);
        buttonStart->setText(QStringLiteral("start"));
    }
    // An out of a rally this side stopped may arrive after it switched sides.
    if (side == playField->sideOwnOfOut.value_or(playField->sideOwn)) {
        playField->play_sound(sounds::POINT_LOST);
        vx::pp_info("point for opponent");
        ++opponent.countPoints;
    } else {
        playField->play_sound(sounds::POINT_WON);
        vx::pp_info("point for me");
        ++me.countPoints;
        if (webSocket) {
            GPlay points = new_play(user);
            points.to = QStringLiteral("+");
            points.set_points(static_cast<qint32>(me.countPoints), static_cast<qint32>(opponent.countPoints));
            send_play(points);
        }
    }
    update_player_info();
}

void Window::log_players(const char* start) const {
    const vx::math::ORIENT2D::Type side = playField->sideOwn;
    vx::pp_info("$: {$}, opponent{$}", start, me.to_string(side), opponent.to_string(get_opposite(side)));
}

void Window::update_player_info() {
    playField->textOwnPlayer = me.get_display_name_points();
    playField->textOtherPlayer = opponent.get_display_name_points();
    playField->update();
}

void Window::on_play_state_changed() {
    vx::pp_info("STATE CHANGED, states {$}", PLAY_STATE::to_string(playField->playState));
    const bool connected1 = playField->is_state_CONNECTED1();
    const bool connected2 = playField->is_state_CONNECTED2();
    buttonStart->setEnabled(!connected1 || connected2);
    buttonSend->setEnabled(connected2);
    editChat->setEnabled(connected2);
    if (connected1 && connected2) {
        indicator->setText(QStringLiteral("2"));
        if (diaConn) {
            diaConn->close_programmatic();
        }
    } else if (connected1) {
        match.close();
        drop_held_press();
        me.countPoints = 0;
        opponent.countPoints = 0;
        opponent.name.clear();
        indicator->setText(QStringLiteral("1"));
        queue_call(&Window::on_dialog_already_connected);
    } else if (connected2) {
        vx::pp("CONNECTED2 only ???");
    } else {
        match.close();
        drop_held_press();
        indicator->setText(QStringLiteral("0"));
    }
    update_player_info();
}

void Window::on_side_changed() {
    if (playField->is_state_PLAY()) {
        vx::pp_error("SHOULD NEVER SWAP DURING RUN!");
    }
    log_players("orient changed, me");
    update_player_info();
    serve_held_press();
}

void Window::serve_held_press() {
    if (!flagServeHeld || !playField->sides.may_serve()) {
        return;
    }
    drop_held_press();
    // The opponent's side has just come: nothing of its can run yet.
    if (playField->is_state_2_players() && !playField->is_state_PLAY()) {
        vx::pp_info("Window::serve_held_press, the sides are settled: serving");
        on_start_stop();
    }
}

void Window::drop_held_press() {
    flagServeHeld = false;
    clear_field_hint(texts::sides_hint());
}

void Window::show_field_hint(const QString& hint) {
    attemptOnField = false;
    playField->textMessage = hint;
    playField->update();
}

void Window::clear_field_hint(const QString& hint) {
    if (playField->textMessage == hint) {
        playField->textMessage.clear();
        playField->update();
    }
}

void Window::clear_lost_connection_hint() {
    clear_field_hint(texts::server_silent());
    clear_field_hint(texts::server_closed());
}

void Window::tell_side(const QString& opensWith) {
    // Sent without a connection test: the send reports a missing socket.
    GPlay orientation = new_play(user);
    orientation.set_orient(playField->sideOwn);
    if (!opensWith.isEmpty()) {
        orientation.set_opens(opensWith);
    }
    send_play(orientation);
    playField->tell_paddle(playField->sideOwn);
}

void Window::on_point_taken_back(bool mine) {
    Player& scorer = mine ? me : opponent;
    if (scorer.countPoints > 0) {
        --scorer.countPoints;
    }
    vx::pp_info("point taken back from $: a crossing serve beat the serve it was won in", mine ? "me" : "opponent");
    update_player_info();
}

void Window::on_ball_out_local(vx::math::ORIENT2D::Type side) {
    vx::pp_warn("Window::ini, * ball out of field:$", vx::math::ORIENT2D::to_string(side));
    GPlay play = new_play(user);
    play.set_ball_out_of_field(side, playField->rallies.startsSentAtServe);
    apply_and_send(play);
}

void Window::on_paddle_moved(const GPlay& paddle) {
    GPlay play = paddle;
    vx::pp_trace("paddle pos:$", play.to_string());
    play.from = user;
    apply_and_send(play);
}

void Window::on_one_hit() {
    vx::pp_info("BALL:$", playField->ball.to_string());
    if (!playField->is_master()) {
        return;
    }
    if (!webSocket) {
        vx::pp_error("cannot be slave and no connection!");
        return;
    }
    send_ball_sync();
}

void Window::on_serve_again() {
    if (!webSocket) {
        return;
    }
    vx::pp_info("Window::on_serve_again, serve from $ sent once more",
                vx::math::ORIENT2D::to_string(playField->sideServe));
    GPlay serve = new_play(user);
    serve.set_start(playField->sideServe, static_cast<quint64>(playField->tm_travel()), playField->serves_seen());
    send_play(serve);
    send_ball_sync();
}

void Window::send_ball_sync() {
    GPlay sync = new_play(user);
    sync.set_ball(playField->ball.pos, playField->ball.dir, playField->ball.velocity);
    send_play(sync);
}

}  // namespace kestrun::v5
