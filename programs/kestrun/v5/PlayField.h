#pragma once
// The canvas a rally is played on: an 800 x 400 field in Cartesian
// coordinates (origin at the centre, y up) with two paddles and a ball, the
// play-state bits, the listeners through which the field reports to its
// owner, the frame timer and the drawing of the scene.
//
// The class's code is split by concern: PlayField.cpp (field, state, frame
// tick, drawing), PlayFieldPhysics.cpp (serve, stop, frame step),
// PlayFieldCommands.cpp (play commands, keys, mouse) and PlayFieldSounds.cpp.
// Everything runs on the GUI thread.

#include "kestrun/v5/Ball.h"
#include "kestrun/v5/MatchRules.h"
#include "vx/listener/Listener.h"
#include "vx/math/orient2d.h"
#include "vx/net/GPlay.h"
#include "vx/net/IConnectionState.h"
#include "vx/net/PlayMessage.h"
#include "vx/qt/components/GCanvas.h"
#include "vx/qt/components/GTimer.h"

#include <QColor>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QShowEvent>
#include <QString>

#include <glm/vec2.hpp>

#include <cstdint>
#include <optional>

namespace kestrun::v5 {

struct Court;

/// Bits of the play field's state word.
namespace PLAY_STATE {

enum Type : std::uint32_t {
    /// The own socket is connected.
    CONNECTED1 = 2,
    /// A second player is present.
    CONNECTED2 = 4,
    /// A rally is running.
    PLAY = 8,
};

/// Names of the set bits in the order above, " | " between them; empty for none.
QString to_string(unsigned int state);

}  // namespace PLAY_STATE

class PlayField : public vx::qt::GCanvas {
    Q_OBJECT

public:
    /// The connection state is not owned and must outlive the field.
    PlayField(float width, float height, vx::net::IConnectionState& connection);
    ~PlayField() override;

    // Field geometry.
    float left() const { return -fieldWidth * 0.5f; }
    float right() const { return fieldWidth * 0.5f; }
    float top() const { return fieldHeight * 0.5f; }
    float bottom() const { return -fieldHeight * 0.5f; }
    /// The whole ball lies beyond the edge: its centre reached the exit line.
    bool is_ball_beyond_left() const;
    bool is_ball_beyond_right() const;
    bool is_out_of_field() const { return is_ball_beyond_left() || is_ball_beyond_right(); }

    // State bits.
    bool is_state_PLAY() const { return (playState & PLAY_STATE::PLAY) != 0; }
    bool is_state_CONNECTED1() const { return (playState & PLAY_STATE::CONNECTED1) != 0; }
    bool is_state_CONNECTED2() const { return (playState & PLAY_STATE::CONNECTED2) != 0; }
    bool is_state_offline() const { return !is_state_CONNECTED1(); }
    bool is_state_2_players() const { return is_state_CONNECTED1() && is_state_CONNECTED2(); }
    /// Each setter fires listener_state_changed when the state word then
    /// differs from the one last reported.
    void set_state_RUN(bool on);
    void set_state_CONNECTED1(bool on);
    void set_state_CONNECTED2(bool on);

    bool is_master() const { return flagMaster; }
    /// An older peer's start or stop, one without "servesSeen", that reaches
    /// a rally this side computes within its first `RACE_MS` of play is
    /// taken to have been sent before our serve reached the peer: to have
    /// crossed it on the way.
    static constexpr float RACE_MS = 250.0f;
    /// This side computes a rally that has run less than `RACE_MS`.
    bool is_serve_in_race() const;
    /// What this side's next start or stop carries as "servesSeen": the
    /// opponent's start messages it has received in the match.
    int serves_seen() const { return rallies.startsReceived; }
    bool is_left_side() const;

    /// Travel time max(ms, 1) / 1000 s and the ball's speed from it; returns
    /// the travel time in seconds.
    float set_tm_travel(unsigned long long ms);
    /// The travel time in whole milliseconds, within 1..10000.
    int tm_travel() const;
    /// On a small device: fixes the field's width to the screen's in portrait
    /// orientation and releases it in landscape.
    void check_set_size();

    /// Plays a sound file of the bundle while sound is on and the ball is slow
    /// enough to follow (PlayFieldSounds.cpp).
    void play_sound(const QString& path);

    // Ball physics (PlayFieldPhysics.cpp).
    /// Serves from `side` with a travel time of `ms`.
    void on_play(vx::math::ORIENT2D::Type side, unsigned long long ms);
    void on_stop();
    /// Advances the ball by dt seconds.
    void next_frame(float dt);

    // Play commands and input (PlayFieldCommands.cpp).
    /// Applies one play message, issued here (LOCAL) or by the other player.
    void on_play_message(const vx::net::GPlay& play, vx::net::CONTROL_OWNER owner);
    void on_key_sequence(const QKeySequence& keys, bool pressed, vx::net::CONTROL_OWNER owner);
    /// Sets a paddle's height from a "setPos" payload; a REMOTE one may move
    /// only the other player's paddle, and only within the field.
    void on_set_pos(const vx::net::PlayMessage& payload, vx::net::CONTROL_OWNER owner = vx::net::CONTROL_OWNER::LOCAL);
    void on_mouse_press(const QMouseEvent* ev);
    void on_mouse_drag(const QMouseEvent* ev);
    /// Build a "setPos" message for the steered paddle and fire listener_play_out.
    void on_move_paddle(const glm::vec2& pos, bool other);
    void on_move_paddle_offline(const glm::vec2& pos);
    /// Builds the "setPos" message of the paddle on `side` where it is, so
    /// that the other player's screen shows it there too.
    void tell_paddle(vx::math::ORIENT2D::Type side);
    const Paddle& paddle_of(vx::math::ORIENT2D::Type side) const;
    /// This side switched while paired and waits for the answer.
    void on_own_switch();
    void move_paddle(vx::net::CONTROL_OWNER owner, vx::math::ORIENT2D::Type side, bool up);
    void on_key_press(const QKeyEvent* ev);

    void draw(vx::qt::GPC& gpc, const vx::math::Rect& rect) override;

    /// Frames drawn in the last second of a rally; 0 on each tick outside one.
    vx::Listener<unsigned int> listener_fps;
    /// The own side changed.
    vx::Listener<vx::math::ORIENT2D::Type> listener_orient;
    /// This side computes the ball and saw it leave, on that side.
    vx::Listener<vx::math::ORIENT2D::Type> listener_out_of_field_local;
    /// An "out_of_field" command was applied.
    vx::Listener<vx::math::ORIENT2D::Type> listener_out_of_field;
    vx::Listener<vx::net::CONTROL_OWNER> listener_started;
    vx::Listener<vx::net::CONTROL_OWNER> listener_stopped;
    /// A play message built by the field (mouse paddle control).
    vx::Listener<vx::net::GPlay> listener_play_out;
    /// The master flag as a "start" or "stop" command set it.
    vx::Listener<bool> listener_master;
    /// A frame with at least one hit while connected.
    vx::Listener<vx::NO_PAYLOAD> listener_one_hit;
    /// The peer stopped while this side's serve was on its way or had only
    /// just reached it: the peer must hear of the serve once more.
    vx::Listener<vx::NO_PAYLOAD> listener_serve_again;
    /// The other player must hear this side's side: the answer to its switch.
    vx::Listener<vx::NO_PAYLOAD> listener_tell_side;
    /// A crossing serve of the other player beat this side's latest serve,
    /// whose point had counted: true when this side had won it.
    vx::Listener<bool> listener_point_taken_back;
    /// A "travel" command was applied, with its milliseconds.
    vx::Listener<int> listener_travel_time;
    QColor colorBackground{Qt::black};
    vx::Listener<vx::NO_PAYLOAD> listener_state_changed;
    std::uint32_t playStateFired = 0;
    std::uint32_t playState = 0;
    /// The own player's name and points, drawn over the own half, and the
    /// other player's, drawn over the other: which half is whose follows
    /// `sideOwn` at every paint.
    QString textOwnPlayer = QStringLiteral("0");
    QString textOtherPlayer = QStringLiteral("0");
    /// The name and points drawn over `half` of the field.
    const QString& text_over(vx::math::ORIENT2D::Type half) const {
        return half == sideOwn ? textOwnPlayer : textOtherPlayer;
    }
    /// Point size of the three texts.
    unsigned int fontSize = 16;
    /// Drawn at the bottom left when not empty.
    QString textMessage;
    bool flagSound = true;
    Ball ball;
    /// No serve or synchronisation has moved the ball yet: it rests where the
    /// field put it.
    bool ballAtRest = true;
    /// The ball is drawn while a rally runs here, and at rest before the
    /// first: the ball of a rally that is over on this screen (settled,
    /// stopped, voided or taken back, whatever crossed meanwhile) is not.
    bool draws_ball() const { return is_state_PLAY() || ballAtRest; }
    /// Distance the ball travelled in the current rally.
    float travelDistance = 0.0f;
    /// Seconds of play in the current rally: the frames' time since the serve.
    float tmRally = 0.0f;
    /// The side the current rally was served from.
    vx::math::ORIENT2D::Type sideServe = vx::math::ORIENT2D::LEFT;
    Paddle paddleLeft;
    Paddle paddleRight;
    /// Seconds the ball needs to cross the field's width.
    float tmTravel = 5.0f;
    vx::qt::GTimer timer;
    /// Wall-clock ms of the last frame tick of a rally; 0 for none.
    std::uint64_t msLastTick = 0;
    std::uint64_t msFpsMark = 0;
    unsigned int countFrames = 0;
    /// The side this window plays: the one place it is kept. The paddle the
    /// keys and the mouse move, the side its messages tell and the texts
    /// over each half all follow it; it stays through a reconnect.
    vx::math::ORIENT2D::Type sideOwn = vx::math::ORIENT2D::LEFT;
    vx::net::IConnectionState& connection;
    /// This side computes the ball, its hits and its exit.
    bool flagMaster = true;
    /// The current rally's serve went out once more (listener_serve_again).
    bool flagServedAgain = false;
    /// The side this side played in the rally whose out is being reported
    /// (listener_out_of_field): it may have switched since.
    std::optional<vx::math::ORIENT2D::Type> sideOwnOfOut;
    /// Whether the out being reported (listener_out_of_field) ends the
    /// running rally: not an owed out of the other player's rally that this
    /// side stopped, counted while this side's own serve runs.
    bool outEndsRally = true;
    /// The counts and rallies that tell crossing serves and outs apart.
    RallyLedger rallies;
    /// Whether both sides know who plays left.
    SideSettlement sides;

protected:
    void showEvent(QShowEvent* ev) override;
    void paintEvent(QPaintEvent* ev) override;

private:
    /// Wall-clock milliseconds, the time base of frames and statistics.
    static std::uint64_t now_ms();
    void on_frame_tick();
    void set_state_bit(std::uint32_t bit, bool on);
    Court court() const;
    Paddle& paddle_on(vx::math::ORIENT2D::Type side);
    /// The paddle's centre height kept inside the field.
    float clamp_paddle_y(const Paddle& paddle, float y) const;
    /// A count of 0..2^31-1 under `key` of a peer's message; nothing when it
    /// is absent (an older peer's), or (with a warning line) no count.
    static std::optional<int> count_of(const vx::net::PlayMessage& msg, const QString& key);
    /// Whether a peer's stop that had seen `servesSeen` of our starts
    /// (nothing: an older peer's) was sent before the serve of the rally this
    /// side computes reached the peer.
    bool crossed_own_serve(std::optional<int> servesSeen) const;
    /// Whether a peer's start from `side` is played; one that beats this
    /// side's latest serve voids that serve's rally. A refusal is one line.
    bool accepts_peer_start(vx::math::ORIENT2D::Type side, std::optional<int> servesSeen);
    /// The older peer's rule: a start from `side` without a count takes over
    /// the rally this side computes only as the crossing serve from the left
    /// within the rally's first RACE_MS of play.
    bool takes_crossing_serve(vx::math::ORIENT2D::Type side) const;
    /// Whether a peer's start from this side's own side is played: only one
    /// that crossed this side's switch.
    bool accepts_start_from_own_side(vx::math::ORIENT2D::Type side, std::optional<int> servesSeen, bool running);
    /// Refuses a peer's start from `side` into the rally this side computes; false.
    bool refuse_into_own_rally(vx::math::ORIENT2D::Type side) const;
    /// A winning crossing serve that had seen `servesSeen` of our starts:
    /// the points of the own serves after those count no more.
    void take_back_points_after(int servesSeen);
    void on_orientation(const vx::net::PlayMessage& msg, vx::net::CONTROL_OWNER owner);
    void on_out_of_field(const vx::net::PlayMessage& msg, vx::net::CONTROL_OWNER owner);
    /// Fires listener_out_of_field for an out on `side` of a rally in which
    /// this side played `sideOwnInRally`.
    void report_out(vx::math::ORIENT2D::Type side, vx::math::ORIENT2D::Type sideOwnInRally);
    /// Moves the paddle by dy, kept inside the field, and repaints.
    void step_paddle(Paddle& paddle, float dy);
    /// Builds the "setPos" message for the paddle at height y.
    void send_paddle_pos(const Paddle& paddle, float y);
    /// A peer's position of its paddle ("pos" and "side"), from a "setPos"
    /// or a key step.
    void set_peer_paddle(const vx::net::PlayMessage& msg);

    float fieldWidth;
    float fieldHeight;
    bool flagPainted = false;
};

}  // namespace kestrun::v5
