// The fourth play field's commands and input: play messages from this side
// (LOCAL) and from the other player (REMOTE), key steps and the mouse.

#include "kestrun/v4/PlayField.h"
#include "vx/log/pp.h"
#include "vx/math/quadrant.h"
#include "vx/qt/event/Event.h"
#include "vx/qt/event/Event_to_string.h"

#include <QJsonObject>

#include <algorithm>

namespace kestrun::v4 {

using vx::net::CONTROL_OWNER;
namespace ORIENT2D = vx::math::ORIENT2D;
namespace QUADRANT = vx::math::QUADRANT;

namespace {

/// One key step of a paddle, in field units.
constexpr float PADDLE_STEP = 25.0f;
/// The travel times a command may set, in milliseconds.
constexpr int TRAVEL_MS_MIN = 1;
constexpr int TRAVEL_MS_MAX = 10000;

// Every owner other than LOCAL is printed as REMOTE.
const char* owner_text(CONTROL_OWNER owner) { return owner == vx::net::LOCAL ? "LOCAL" : "REMOTE"; }

}  // namespace

// Only the first matching command is applied. A non-object payload is logged and dropped without a
// repaint. An unknown command applies nothing but still repaints.
void PlayField::on_play_message(const vx::net::GPlay& play, CONTROL_OWNER owner) {
    if (!play.payload.isObject()) {
        vx::pp_error("PlayField::on_play_message, !play.payload.isObject()");
        return;
    }
    QJsonObject obj = play.payload.toObject();
    const vx::net::PlayMessage msg(obj);

    if (msg.is_cmd_key_pressed()) {
        on_key_sequence(msg.get_key_sequence(), true, owner);
    } else if (msg.is_cmd_setPos()) {
        on_set_pos(msg);
    } else if (msg.is_cmd_orient()) {
        // The payload names the sender's side; this player takes the other one.
        const ORIENT2D::Type sender = msg.get_orient();
        if (sender != ORIENT2D::LEFT && sender != ORIENT2D::RIGHT) {
            vx::pp_error("PlayField::on_play_message, orient <<<$>>> not supported", ORIENT2D::to_string(sender));
        } else {
            // For example, a sender on LEFT makes this field's own side RIGHT, which
            // listener_orient then reports.
            sideOwn = ORIENT2D::get_opposite(sender);
            listener_orient.fire_event(sideOwn, vx::FIRE_EVENT::DIRECT);
        }
    } else if (msg.is_cmd_start()) {
        const ORIENT2D::Type side = msg.get_orient();
        // A start with no msTravel falls back to 5000 ms, which lies inside the accepted range.
        const int msTravel = msg.get_int(QStringLiteral("msTravel"), 5000);
        // A travel time the menus never offer would freeze the ball (a
        // negative one turns into ages) or make it jump across the field.
        if (msTravel < TRAVEL_MS_MIN || msTravel > TRAVEL_MS_MAX) {
            vx::pp_warn("PlayField::on_play_message, start refused: msTravel:$ outside 1..10000", msTravel);
        } else {
            // The rally is served first, so listeners on listener_started already see RUN set.
            on_play(side, static_cast<unsigned long long>(msTravel));
            listener_started.fire_event(owner, vx::FIRE_EVENT::DIRECT);
        }
    } else if (msg.is_cmd_stop()) {
        // on_stop prints the statistics and clears RUN, whether or not a rally was running.
        on_stop();
        listener_stopped.fire_event(owner, vx::FIRE_EVENT::DIRECT);
    } else if (msg.is_cmd_out_of_field()) {
        // Only the listener is notified; the RUN state and the ball are not changed here.
        listener_out_of_field.fire_event(msg.get_orient(), vx::FIRE_EVENT::DIRECT);
    } else if (msg.is_cmd_travel()) {
        // The 0 default lies outside the range, so a travel command without a value is logged and
        // otherwise ignored.
        const int msTravel = msg.get_int(QStringLiteral("msTravel"), 0);
        vx::pp_info("tmTravel, ms:$", msTravel);
        if (msTravel >= TRAVEL_MS_MIN && msTravel <= TRAVEL_MS_MAX) {
            set_tm_travel(static_cast<unsigned long long>(msTravel));
        }
    }
    update();
}

// Plain Up and Down move the owner's paddle by PADDLE_STEP: LOCAL moves sideOwn, REMOTE moves the
// opposite paddle. For example, with sideOwn LEFT, a remote Up raises the right paddle by 25. The
// Ctrl forms move the other paddle only while not connected. `pressed` appears only in the log
// line.
void PlayField::on_key_sequence(const QKeySequence& keys, bool pressed, CONTROL_OWNER owner) {
    vx::pp("PlayField::on_key_sequence, <<<$>>>, $, $", keys.toString(QKeySequence::PortableText),
           pressed ? "PRESSED" : "RELEASED", owner_text(owner));
    const bool local = owner == vx::net::LOCAL;
    const ORIENT2D::Type own = sideOwn;
    const ORIENT2D::Type other = ORIENT2D::get_opposite(sideOwn);
    // With Ctrl one player steers the second paddle, on one machine only.
    if (!connection.is_connected()) {
        if (keys == QKeySequence(Qt::CTRL | Qt::Key_Up)) {
            vx::pp("ctrl+up, LOCAL ONLY !");
            step_paddle(paddle_on(local ? other : own), PADDLE_STEP);
        } else if (keys == QKeySequence(Qt::CTRL | Qt::Key_Down)) {
            vx::pp("ctrl+down, LOCAL ONLY !");
            step_paddle(paddle_on(local ? other : own), -PADDLE_STEP);
        }
    }
    // A remote player's key moves that player's paddle: the one opposite ours.
    if (keys == QKeySequence(Qt::Key_Up)) {
        step_paddle(paddle_on(local ? own : other), PADDLE_STEP);
    } else if (keys == QKeySequence(Qt::Key_Down)) {
        step_paddle(paddle_on(local ? own : other), -PADDLE_STEP);
    }
}

// Only the y of "pos" is taken, with no clamp here; x is kept. A "side" other than "LEFT", or none
// at all, moves the right paddle.
void PlayField::on_set_pos(const vx::net::PlayMessage& payload) {
    vx::pp("PlayField::on_set_pos, pm = {$}", payload.as_string());
    if (!payload.is_cmd_setPos()) {
        return;
    }
    const glm::vec2 pos = payload.get_vector2(QStringLiteral("pos"), {0.0f, 0.0f});
    Paddle& paddle = payload.is_string(QStringLiteral("side"), QStringLiteral("LEFT")) ? paddleLeft : paddleRight;
    paddle.pos.y = pos.y;
    update();
}

void PlayField::on_mouse_press(const QMouseEvent* ev) { on_move_paddle(pos_from_mouse_event(ev)); }

void PlayField::on_mouse_drag(const QMouseEvent* ev) { on_move_paddle(pos_from_mouse_event(ev)); }

// No paddle is moved here; the request only leaves as a "setPos" message. While connected, a click
// outside the own half is refused. The paddle is chosen by the half that was clicked.
void PlayField::on_move_paddle(const glm::vec2& pos) {
    const bool clickLeft = QUADRANT::is_left(pos);
    if (connection.is_connected()) {
        const bool ownHalf = ORIENT2D::is_left(sideOwn) ? clickLeft : QUADRANT::is_right(pos);
        if (!ownHalf) {
            vx::pp_warn("click here not allowed");
            return;
        }
    }
    const Paddle& paddle = clickLeft ? paddleLeft : paddleRight;
    vx::net::GPlay play = vx::net::GPlay::from_args(QStringLiteral("?"), QStringLiteral("#"), QStringLiteral("brelk"));
    {
        QJsonObject obj;
        vx::net::PlayMessage msg(obj, &play.payload);
        msg.set_cmd(QStringLiteral("setPos"));
        // Taking the field's 400 height and the 80-unit paddle, the reach is 160, so a click at y
        // 190 is sent as 160.
        msg.set_vector2(QStringLiteral("pos"), {paddle.pos.x, clamp_paddle_y(paddle, pos.y)});
        msg.set_string(QStringLiteral("object"), QStringLiteral("paddle"));
        msg.set_string(QStringLiteral("side"), clickLeft ? QStringLiteral("LEFT") : QStringLiteral("RIGHT"));
    }
    listener_play_out.fire_event(play, vx::FIRE_EVENT::DIRECT);
}

// A REMOTE owner's side is flipped: REMOTE with LEFT moves the right paddle.
void PlayField::move_paddle(CONTROL_OWNER owner, ORIENT2D::Type side, bool up) {
    const ORIENT2D::Type moved = owner == vx::net::LOCAL ? side : ORIENT2D::get_opposite(side);
    step_paddle(paddle_on(moved), up ? PADDLE_STEP : -PADDLE_STEP);
}

// Ctrl picks the paddle opposite sideOwn whether connected or not, unlike on_key_sequence.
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

// Any side that ORIENT2D::is_left rejects maps to the right paddle.
Paddle& PlayField::paddle_on(ORIENT2D::Type side) { return ORIENT2D::is_left(side) ? paddleLeft : paddleRight; }

// Keeps the whole paddle inside the field: reach is half the height left over beyond the paddle.
float PlayField::clamp_paddle_y(const Paddle& paddle, float y) const {
    const float reach = (fieldHeight - paddle.size.y) * 0.5f;
    return std::clamp(y, -reach, reach);
}

// The paddle is stepped, clamped, then repainted, so a step past the edge stops flush with it.
void PlayField::step_paddle(Paddle& paddle, float dy) {
    paddle.pos.y = clamp_paddle_y(paddle, paddle.pos.y + dy);
    update();
}

}  // namespace kestrun::v4
