// The play field's commands and input: play messages from this side (LOCAL)
// and from the other player (REMOTE), key steps and the mouse.
//
// A REMOTE command comes from the network and is checked before it is
// applied: whatever the other side sends, it must not freeze the ball, move
// this player's own paddle, put a paddle outside the field, report an out
// of a rally it does not compute, swap sides during a rally, or take a rally
// this side computes over with a start of its own. Each refusal is one
// warning line. Which serve, stop, out and side stands where two honest
// players' presses cross is the rule of MatchRules.h.

#include "kestrun/v5/PlayField.h"
#include "kestrun/v5/Sounds.h"
#include "vx/log/pp.h"
#include "vx/net/json_dump.h"
#include "vx/qt/guitools/ShownLine.h"
#include "vx/qt/event/Event.h"
#include "vx/qt/event/Event_to_string.h"

#include <QJsonObject>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

namespace kestrun::v5 {

using vx::net::CONTROL_OWNER;
using vx::str::xprintF;
namespace ORIENT2D = vx::math::ORIENT2D;

namespace {

/// One key step of a paddle, in field units.
constexpr float PADDLE_STEP = 25.0f;
/// The travel times a command may set, in milliseconds. Our own keys and
/// menu may use the whole range; a peer only what the game offers, as a
/// shorter time makes the ball cross the field many times a frame.
constexpr int TRAVEL_MS_MIN = 1;
constexpr int TRAVEL_MS_MIN_PEER = 100;
constexpr int TRAVEL_MS_MAX = 10000;

int travel_ms_min(CONTROL_OWNER owner) { return owner == vx::net::LOCAL ? TRAVEL_MS_MIN : TRAVEL_MS_MIN_PEER; }

const char* owner_text(CONTROL_OWNER owner) { return owner == vx::net::LOCAL ? "LOCAL" : "REMOTE"; }

bool is_finite(const glm::vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

/// In double, so that huge and tiny finite components keep their direction.
glm::vec2 normalised(const glm::vec2& v) { return glm::vec2(glm::normalize(glm::dvec2(v))); }

void refuse(const std::string& what) { vx::pp_warn("PlayField::on_play_message, " + what); }

/// The side "orient" names, written exactly as every game writes it. Any
/// other text is no side: judged against our serve, one taken as the left
/// (the parser's fallback) or as the top would beat it as a serve from the
/// left does. A missing "orient" logs its error line once here.
std::optional<ORIENT2D::Type> side_named(const vx::net::PlayMessage& msg, QString& text) {
    text = msg.get_string(QStringLiteral("orient"));
    if (text == QLatin1String("LEFT")) {
        return ORIENT2D::LEFT;
    }
    if (text == QLatin1String("RIGHT")) {
        return ORIENT2D::RIGHT;
    }
    return std::nullopt;
}

/// Refuses the `cmd` of a peer whose "orient" `text` is no side; the text
/// cut on one line.
void refuse_no_side(const char* cmd, const QString& text) {
    refuse(xprintF(0, "$ refused: orient '$' is no side", cmd,
                   vx::qt::shown_line(text, vx::net::json::dumpShownMax).toStdString()));
}

const char* cmd_text(const vx::net::PlayMessage& msg) {
    return msg.is_cmd_start() ? "start" : msg.is_cmd_stop() ? "stop" : "out_of_field";
}

}  // namespace

void PlayField::on_play_message(const vx::net::GPlay& play, CONTROL_OWNER owner) {
    if (!play.payload.isObject()) {
        vx::pp_error("PlayField::on_play_message, !play.payload.isObject()");
        return;
    }
    QJsonObject obj = play.payload.toObject();
    const vx::net::PlayMessage msg(obj);
    const bool remote = owner == vx::net::REMOTE;
    const std::optional<int> seen = remote && (msg.is_cmd_start() || msg.is_cmd_stop())
                                        ? count_of(msg, QStringLiteral("servesSeen"))
                                        : std::nullopt;
    if (seen) {
        // No later message of the other player's crosses a serve it had seen.
        rallies.on_peer_saw(*seen);
    }

    if (msg.is_cmd_key_pressed() && remote && msg.has(QStringLiteral("pos"))) {
        // The step's result travels, not the step: both screens show the
        // paddle where its player sees it.
        set_peer_paddle(msg);
    } else if (msg.is_cmd_key_pressed()) {
        on_key_sequence(msg.get_key_sequence(), true, owner);
    } else if (msg.is_cmd_setPos()) {
        on_set_pos(msg, owner);
    } else if (msg.is_cmd_orient()) {
        on_orientation(msg, owner);
    } else if (msg.is_cmd_start()) {
        // Every start counts, whatever becomes of it: the sender counted it.
        rallies.count_start(remote);
        QString orient;
        const std::optional<ORIENT2D::Type> side = side_named(msg, orient);
        const int msTravel = msg.get_int(QStringLiteral("msTravel"), 5000);
        const int msMin = travel_ms_min(owner);
        if (msTravel < msMin || msTravel > TRAVEL_MS_MAX) {
            refuse(xprintF(0, "start refused: msTravel:$ outside $..$", msTravel, msMin, TRAVEL_MS_MAX));
        } else if (!side) {
            refuse_no_side("start", orient);
        } else if (!remote || accepts_peer_start(*side, seen)) {
            flagMaster = !remote;
            if (remote) {
                rallies.on_peer_serve(sideOwn);
            } else {
                rallies.on_own_serve(*side);
            }
            listener_master.fire_event(flagMaster, vx::FIRE_EVENT::DIRECT);
            on_play(*side, static_cast<unsigned long long>(msTravel));
            listener_started.fire_event(owner, vx::FIRE_EVENT::DIRECT);
            play_sound(sounds::SERVE);
        }
    } else if (msg.is_cmd_stop() && remote && crossed_own_serve(seen)) {
        // The peer stopped before our serve reached it: it follows the serve
        // when it arrives. An older peer may also have pressed just as the
        // serve arrived, so it hears of the serve once more, whichever it
        // was; once a rally, so that stops cannot make this side send
        // without end.
        refuse(xprintF(0, "stop refused: it crossed this side's serve from $", ORIENT2D::to_string(sideServe)));
        if (!seen && !flagServedAgain) {
            flagServedAgain = true;
            rallies.count_start(false);
            rallies.startsSentAtServe = rallies.startsSent;
            listener_serve_again.fire_event(vx::NO_PAYLOAD{}, vx::FIRE_EVENT::DIRECT);
        }
    } else if (msg.is_cmd_stop()) {
        // Our stop of the peer's rally can cross the out the peer found in it.
        rallies.peerOutPending = !remote && !flagMaster && is_state_PLAY();
        flagMaster = false;
        listener_master.fire_event(flagMaster, vx::FIRE_EVENT::DIRECT);
        on_stop();
        listener_stopped.fire_event(owner, vx::FIRE_EVENT::DIRECT);
    } else if (msg.is_cmd_out_of_field()) {
        on_out_of_field(msg, owner);
    } else if (msg.is_cmd_travel()) {
        const int msTravel = msg.get_int(QStringLiteral("msTravel"), 0);
        vx::pp_info("tmTravel, ms:$", msTravel);
        const int msMin = travel_ms_min(owner);
        if (msTravel >= msMin && msTravel <= TRAVEL_MS_MAX) {
            set_tm_travel(static_cast<unsigned long long>(msTravel));
        } else {
            refuse(xprintF(0, "travel refused: msTravel:$ outside $..$", msTravel, msMin, TRAVEL_MS_MAX));
        }
        listener_travel_time.fire_event(msTravel, vx::FIRE_EVENT::DIRECT);
    } else if (msg.is_cmd_setBall()) {
        vx::pp_warn("GET BALL SYNC");
        const glm::vec2 pos = msg.get_vector2(QStringLiteral("pos"), {0.0f, 0.0f});
        const glm::vec2 dir = msg.get_vector2(QStringLiteral("dir"), {0.0f, 0.0f});
        const float velocity = msg.get_float(QStringLiteral("velocity"), 0.0f);
        // The ball may overlap the edge by its size before the master sees it out.
        const float reach = ball.radius();
        // The speed of the shortest travel time the game offers.
        const float fastest = fieldWidth / (static_cast<float>(TRAVEL_MS_MIN_PEER) / 1000.0f);
        if (flagMaster) {
            // The ball is computed here; a synchronisation would only disturb it.
            refuse("setBall refused: this side computes the ball");
        } else if (!(std::abs(pos.x) <= right() + reach && std::abs(pos.y) <= top() + reach)) {
            refuse(xprintF(0, "setBall refused: pos:$ lies outside the field", pos));
        } else if (!is_finite(dir) || dir == glm::vec2(0.0f)) {
            refuse(xprintF(0, "setBall refused: dir:$ is no direction", dir));
        } else if (!(velocity > 0.0f && velocity <= fastest)) {
            refuse(xprintF(0, "setBall refused: velocity:$ is not above 0 and up to $", velocity, fastest));
        } else {
            ball.pos = pos;
            ball.dir = normalised(dir);
            ball.velocity = velocity;
            ballAtRest = false;
        }
    }
    update();
}

void PlayField::on_orientation(const vx::net::PlayMessage& msg, CONTROL_OWNER owner) {
    // The payload names the sender's side; this player takes the other one.
    const ORIENT2D::Type sender = msg.get_orient();
    const bool remote = owner == vx::net::REMOTE;
    const bool isSwitch = remote && msg.has(QStringLiteral("switch")) && msg.get_bool(QStringLiteral("switch"), false);
    if (sender != ORIENT2D::LEFT && sender != ORIENT2D::RIGHT) {
        vx::pp_error("PlayField::on_play_message, orient <<<$>>> not supported", ORIENT2D::to_string(sender));
        return;
    }
    const ORIENT2D::Type taken = ORIENT2D::get_opposite(sender);
    if (remote && !isSwitch && !sides.on_answer()) {
        refuse(xprintF(0, "orientation $ ignored: it answers an earlier switch of this side's",
                       ORIENT2D::to_string(sender)));
        return;
    }
    if (remote && is_state_PLAY() && taken != sideOwn) {
        refuse("orientation refused: sides do not change during a rally");
    } else if (remote && is_state_PLAY()) {
        // The other player's side agrees with ours: nothing moves, and the
        // sides are settled.
        sides.on_settled();
    } else {
        // An answer that moves us (our switch refused, or taken after a
        // serve crossed it) leaves us at a paddle the other screen may show
        // elsewhere; a switch is answered with our paddle anyway.
        const bool moved = remote && !isSwitch && taken != sideOwn;
        sideOwn = taken;
        if (remote) {
            sides.on_settled();
        }
        listener_orient.fire_event(sideOwn, vx::FIRE_EVENT::DIRECT);
        if (moved) {
            tell_paddle(sideOwn);
        }
    }
    // A switch is answered either way: the switching side learns which side
    // this one plays.
    if (isSwitch) {
        listener_tell_side.fire_event(vx::NO_PAYLOAD{}, vx::FIRE_EVENT::DIRECT);
    }
}

bool PlayField::accepts_peer_start(ORIENT2D::Type side, std::optional<int> servesSeen) {
    const bool running = flagMaster && is_state_PLAY();
    if (side == sideOwn) {
        return accepts_start_from_own_side(side, servesSeen, running);
    }
    if (!servesSeen) {
        return !running || takes_crossing_serve(side) || refuse_into_own_rally(side);
    }
    if (rallies.crossed_own_serve(*servesSeen)) {
        // It must beat every serve of ours it crossed that still stands, as
        // each of them was judged against it on the other screen.
        if (const auto stays = rallies.crossed_serve_that_beats(*servesSeen, side)) {
            refuse(xprintF(0, "start $ refused: it crossed this side's serve from $, which stays",
                           ORIENT2D::to_string(side), ORIENT2D::to_string(*stays)));
            return false;
        }
        vx::pp_info("PlayField::on_play_message, start $ crossed this side's serve from $ and wins: the other side "
                    "computes",
                    ORIENT2D::to_string(side), ORIENT2D::to_string(rallies.ownServes.back().side));
        take_back_points_after(*servesSeen);
        return true;
    }
    return !running || refuse_into_own_rally(side);
}

bool PlayField::refuse_into_own_rally(ORIENT2D::Type side) const {
    refuse(xprintF(0, "start $ refused: this side computes the rally it served from $", ORIENT2D::to_string(side),
                   ORIENT2D::to_string(sideServe)));
    return false;
}

bool PlayField::accepts_start_from_own_side(ORIENT2D::Type side, std::optional<int> servesSeen, bool running) {
    const bool crossedSwitch = sides.serve_crossed_own_switch();
    // Only a serve sent before our switch reached the peer, or before the
    // peer's side reached us, comes from our own side: its sender played
    // the other side then.
    if (!crossedSwitch && sides.may_serve()) {
        refuse(xprintF(0, "start $ refused: it is this side's own side", ORIENT2D::to_string(side)));
        return false;
    }
    if (crossedSwitch && servesSeen) {
        // The peer refuses our switch during its rally, and every serve we
        // sent after the switch comes from its own side there: its serve
        // wins over them all, unless it also crossed a serve of ours from
        // before the switch that beats it.
        if (const auto stays = rallies.crossed_serve_that_beats(*servesSeen, side, rallies.startsSentAtSwitch)) {
            refuse(xprintF(0, "start $ refused: it crossed this side's serve from $ before its switch, which stays",
                           ORIENT2D::to_string(side), ORIENT2D::to_string(*stays)));
            return false;
        }
        take_back_points_after(*servesSeen);
    } else if (running) {
        return refuse_into_own_rally(side);
    }
    vx::pp_info("PlayField::on_play_message, start $ crossed this side's switch: this side plays $ again",
                ORIENT2D::to_string(side), ORIENT2D::to_string(ORIENT2D::get_opposite(side)));
    // The side changes before the sides' state does: a press held for them
    // gives way to this serve rather than crossing it.
    sideOwn = ORIENT2D::get_opposite(side);
    listener_orient.fire_event(sideOwn, vx::FIRE_EVENT::DIRECT);
    // The paddle this side takes back may show the other player's last
    // position of it here, and ours there.
    tell_paddle(sideOwn);
    if (crossedSwitch && servesSeen) {
        // Whether the peer took our switch after all only its answer tells;
        // an earlier version, which sends no count, answers no switch.
        sides.on_switch_crossed();
    } else {
        sides.on_settled();
    }
    return true;
}

void PlayField::take_back_points_after(int servesSeen) {
    // The rallies of the serves it beat count for nothing on either screen.
    for (const RallyLedger::OwnServe& beaten : rallies.take_back_after(servesSeen)) {
        if (beaten.wonByUs) {
            vx::pp_info("PlayField::on_play_message, the point of serve $ it beat is taken back", beaten.serve);
            listener_point_taken_back.fire_event(*beaten.wonByUs, vx::FIRE_EVENT::DIRECT);
        }
    }
}

void PlayField::on_out_of_field(const vx::net::PlayMessage& msg, CONTROL_OWNER owner) {
    QString orient;
    const std::optional<ORIENT2D::Type> named = side_named(msg, orient);
    if (!named) {
        refuse_no_side("out_of_field", orient);
        return;
    }
    const ORIENT2D::Type side = *named;
    const bool running = flagMaster && is_state_PLAY();
    if (owner == vx::net::LOCAL) {
        // This side's own rally: its point counts here at once, and is taken
        // back only should a crossing serve beat the serve.
        rallies.on_own_point(side != sideOwn);
        outEndsRally = true;
        report_out(side, sideOwn);
        return;
    }
    if (const std::optional<int> serve = count_of(msg, QStringLiteral("serve"))) {
        if (!rallies.takes_peer_out(*serve)) {
            refuse(xprintF(0, "out_of_field $ refused: serve $ is no rally of the other player's that this side owes "
                              "an out",
                           ORIENT2D::to_string(side), *serve));
            return;
        }
        // An owed out of a rally this side stopped counts also while this
        // side's own serve runs, which it leaves running.
        outEndsRally = !running;
        report_out(side, rallies.sideOwnAtPeerServe);
        return;
    }
    if (!is_state_PLAY() && !rallies.peerOutPending) {
        refuse(xprintF(0, "out_of_field $ refused: no rally is running", ORIENT2D::to_string(side)));
    } else if (flagMaster) {
        // The side that computes the ball sees the outs itself.
        refuse(xprintF(0, "out_of_field $ refused: this side finds the outs itself", ORIENT2D::to_string(side)));
    } else {
        rallies.peerOutPending = false;
        rallies.peerOutOwed = false;
        outEndsRally = true;
        report_out(side, sideOwn);
    }
}

void PlayField::report_out(ORIENT2D::Type side, ORIENT2D::Type sideOwnInRally) {
    sideOwnOfOut = sideOwnInRally;
    listener_out_of_field.fire_event(side, vx::FIRE_EVENT::DIRECT);
    sideOwnOfOut.reset();
}

std::optional<int> PlayField::count_of(const vx::net::PlayMessage& msg, const QString& key) {
    const std::optional<int> count = msg.get_count(key);
    if (!count && msg.has(key)) {
        refuse(xprintF(0, "$: $ is no count of 0..2147483647, judged as an older peer's", cmd_text(msg), key));
    }
    return count;
}

bool PlayField::crossed_own_serve(std::optional<int> servesSeen) const {
    if (!flagMaster || !is_state_PLAY()) {
        return false;
    }
    // A count above the starts we sent is no honest peer's; taking it as
    // seen gives a lying peer nothing it could not get by waiting.
    return servesSeen ? rallies.crossed_own_serve(*servesSeen) : is_serve_in_race();
}

bool PlayField::takes_crossing_serve(ORIENT2D::Type side) const {
    // Both sides apply the same rule, so exactly one of two crossing serves
    // stays: the one from the left.
    if (!is_serve_in_race() || !RallyLedger::wins_crossing(side, sideServe)) {
        return false;
    }
    vx::pp_info("PlayField::on_play_message, start LEFT crossed this side's serve from $ and wins: the other side "
                "computes",
                ORIENT2D::to_string(sideServe));
    return true;
}

void PlayField::on_key_sequence(const QKeySequence& keys, bool pressed, CONTROL_OWNER owner) {
    vx::pp("PlayField::on_key_sequence, <<<$>>>, $, $", keys.toString(QKeySequence::PortableText),
           pressed ? "PRESSED" : "RELEASED", owner_text(owner));
    const bool local = owner == vx::net::LOCAL;
    const ORIENT2D::Type own = sideOwn;
    const ORIENT2D::Type other = ORIENT2D::get_opposite(sideOwn);
    const bool ctrlUp = keys == QKeySequence(Qt::CTRL | Qt::Key_Up);
    const bool ctrlDown = keys == QKeySequence(Qt::CTRL | Qt::Key_Down);
    // With Ctrl one player steers the second paddle, on one machine only; a
    // received Ctrl key would steer this player's own.
    if ((ctrlUp || ctrlDown) && !local) {
        vx::pp_warn("PlayField::on_key_sequence, $ refused: a received key never moves this player's paddle",
                    keys.toString(QKeySequence::PortableText));
    } else if (!connection.is_connected()) {
        if (ctrlUp) {
            vx::pp("ctrl+up, LOCAL ONLY !");
            step_paddle(paddle_on(other), PADDLE_STEP);
        } else if (ctrlDown) {
            vx::pp("ctrl+down, LOCAL ONLY !");
            step_paddle(paddle_on(other), -PADDLE_STEP);
        }
    }
    // A remote player's key moves that player's paddle: the one opposite ours.
    if (keys == QKeySequence(Qt::Key_Up)) {
        step_paddle(paddle_on(local ? own : other), PADDLE_STEP);
    } else if (keys == QKeySequence(Qt::Key_Down)) {
        step_paddle(paddle_on(local ? own : other), -PADDLE_STEP);
    }
}

void PlayField::on_set_pos(const vx::net::PlayMessage& payload, CONTROL_OWNER owner) {
    if (!payload.is_cmd_setPos()) {
        return;
    }
    if (owner == vx::net::REMOTE) {
        set_peer_paddle(payload);
        return;
    }
    const bool left = payload.is_string(QStringLiteral("side"), QStringLiteral("LEFT"));
    (left ? paddleLeft : paddleRight).pos.y = payload.get_vector2(QStringLiteral("pos"), {0.0f, 0.0f}).y;
    update();
}

void PlayField::set_peer_paddle(const vx::net::PlayMessage& msg) {
    const char* cmd = msg.is_cmd_setPos() ? "setPos" : "keyPressed";
    const glm::vec2 pos = msg.get_vector2(QStringLiteral("pos"), {0.0f, 0.0f});
    const bool left = msg.is_string(QStringLiteral("side"), QStringLiteral("LEFT"));
    Paddle& paddle = left ? paddleLeft : paddleRight;
    // A position sent before our switch reached the peer names our paddle
    // now; the switch's positions line the screens up again.
    if (left == is_left_side()) {
        refuse(xprintF(0, "$ refused: the $ paddle is this player's own", cmd, paddle.name));
        return;
    }
    if (!std::isfinite(pos.y)) {
        refuse(xprintF(0, "$ refused: pos:$ is no position", cmd, pos));
        return;
    }
    paddle.pos.y = clamp_paddle_y(paddle, pos.y);
    update();
}

void PlayField::on_mouse_press(const QMouseEvent* ev) {
    const glm::vec2 pos = pos_from_mouse_event(ev);
    if (is_state_CONNECTED1()) {
        on_move_paddle(pos, false);
    } else {
        on_move_paddle_offline(pos);
    }
}

void PlayField::on_mouse_drag(const QMouseEvent* ev) { on_mouse_press(ev); }

void PlayField::on_move_paddle(const glm::vec2& pos, bool other) {
    const Paddle& paddle = paddle_on(other ? ORIENT2D::get_opposite(sideOwn) : sideOwn);
    send_paddle_pos(paddle, pos.y);
}

void PlayField::on_move_paddle_offline(const glm::vec2& pos) {
    // One player steers the paddle the ball is heading for.
    send_paddle_pos(ball.dir.x <= 0.0f ? paddleLeft : paddleRight, pos.y);
}

void PlayField::send_paddle_pos(const Paddle& paddle, float y) {
    vx::net::GPlay play = vx::net::GPlay::from_args(QStringLiteral("?"), QStringLiteral("#"), QStringLiteral("brelk"));
    {
        QJsonObject obj;
        vx::net::PlayMessage msg(obj, &play.payload);
        msg.set_cmd(QStringLiteral("setPos"));
        msg.set_vector2(QStringLiteral("pos"), {paddle.pos.x, clamp_paddle_y(paddle, y)});
        msg.set_string(QStringLiteral("object"), QStringLiteral("paddle"));
        msg.set_string(QStringLiteral("side"), QString::fromStdString(paddle.name));
    }
    listener_play_out.fire_event(play, vx::FIRE_EVENT::DIRECT);
}

void PlayField::tell_paddle(ORIENT2D::Type side) {
    const Paddle& paddle = paddle_of(side);
    send_paddle_pos(paddle, paddle.pos.y);
}

const Paddle& PlayField::paddle_of(ORIENT2D::Type side) const {
    return ORIENT2D::is_left(side) ? paddleLeft : paddleRight;
}

void PlayField::on_own_switch() {
    rallies.startsSentAtSwitch = rallies.startsSent;
    sides.on_own_switch();
}

void PlayField::move_paddle(CONTROL_OWNER owner, ORIENT2D::Type side, bool up) {
    const ORIENT2D::Type moved = owner == vx::net::LOCAL ? side : ORIENT2D::get_opposite(side);
    step_paddle(paddle_on(moved), up ? PADDLE_STEP : -PADDLE_STEP);
}

void PlayField::on_key_press(const QKeyEvent* ev) {
    vx::pp("PlayField::on_key_press, ev:$", vx::qt::event::key::to_string(ev));
    namespace key = vx::qt::event::key;
    Paddle& paddle = paddle_on(key::is_mod_ctrl(ev) ? ORIENT2D::get_opposite(sideOwn) : sideOwn);
    if (key::is_up(ev)) {
        step_paddle(paddle, PADDLE_STEP);
    } else if (key::is_down(ev)) {
        step_paddle(paddle, -PADDLE_STEP);
    }
}

Paddle& PlayField::paddle_on(ORIENT2D::Type side) { return ORIENT2D::is_left(side) ? paddleLeft : paddleRight; }

float PlayField::clamp_paddle_y(const Paddle& paddle, float y) const {
    const float reach = (fieldHeight - paddle.size.y) * 0.5f;
    return std::clamp(y, -reach, reach);
}

void PlayField::step_paddle(Paddle& paddle, float dy) {
    paddle.pos.y = clamp_paddle_y(paddle, paddle.pos.y + dy);
    update();
}

}  // namespace kestrun::v5
