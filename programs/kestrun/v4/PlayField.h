#pragma once
// The fourth play field: the 800 x 400 table of the current game without
// its master/slave split. Every field computes the whole ball itself, on
// both machines and whoever served, and while connected reports only the
// outs on its own side. It plays no sounds and draws plain white on black.
//
// The class's code is split in two: PlayField.cpp (field, state, frame
// tick, physics, drawing) and PlayFieldCommands.cpp (play commands, keys,
// mouse). Everything runs on the GUI thread.

#include "vx/listener/Listener.h"
#include "vx/math/Rect.h"
#include "vx/math/orient2d.h"
#include "vx/net/GPlay.h"
#include "vx/net/IConnectionState.h"
#include "vx/net/PlayMessage.h"
#include "vx/qt/components/GCanvas.h"
#include "vx/qt/components/GPC.h"
#include "vx/qt/components/GTimer.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>

#include <glm/vec2.hpp>

#include <cstdint>
#include <string>

namespace kestrun::v4 {

/// Bits of the play field's state word.
namespace PLAY_STATE {

enum Type : unsigned int {
    /// The own socket is connected.
    CONNECTED1 = 2,
    /// A second player is present.
    CONNECTED2 = 4,
    /// A rally is running (named "PLAY" in the state text).
    RUN = 8,
};

/// "CONNECTED1 | CONNECTED2 | PLAY" for the bits set; empty for none.
std::string to_string(unsigned int bits);

}  // namespace PLAY_STATE

struct Ball {
    /// Centre of the ball.
    glm::vec2 pos{0.0f, 0.0f};
    /// Unit direction of travel: (4, 1) normalised.
    glm::vec2 dir{0.97014254f, 0.24253564f};
    /// Field units per second.
    float velocity = 160.0f;
    /// Side of the ball's square.
    float size = 10.0f;

    vx::math::Rect rect() const;
    void draw(vx::qt::GPC& gpc) const;
    bool is_dir_left() const { return dir.x < 0.0f; }
    bool is_dir_right() const { return dir.x > 0.0f; }
    bool is_dir_up() const { return dir.y > 0.0f; }
    bool is_dir_down() const { return dir.y < 0.0f; }
    /// "pos:$, dir:$, velocity:$".
    std::string to_string() const;
};

struct Paddle {
    /// Centre of the paddle.
    glm::vec2 pos{0.0f, 0.0f};
    /// Width and height.
    glm::vec2 size{10.0f, 80.0f};
    std::string name;

    vx::math::Rect rect() const;
    void draw(vx::qt::GPC& gpc) const;
};

class PlayField : public vx::qt::GCanvas {
    Q_OBJECT

public:
    /// The connection state is not owned and must outlive the field.
    PlayField(float width, float height, vx::net::IConnectionState& connection);
    ~PlayField() override;

    // State bits; each setter fires listener_state_changed when the word then
    // differs from the one last reported.
    void set_state_RUN(bool on);
    void set_state_CONNECTED1(bool on);
    void set_state_CONNECTED2(bool on);
    bool is_state_RUN() const { return (playState & PLAY_STATE::RUN) != 0; }
    bool is_state_CONNECTED1() const { return (playState & PLAY_STATE::CONNECTED1) != 0; }
    bool is_state_CONNECTED2() const { return (playState & PLAY_STATE::CONNECTED2) != 0; }

    // Field geometry.
    float left() const { return -fieldWidth * 0.5f; }
    float right() const { return fieldWidth * 0.5f; }
    float top() const { return fieldHeight * 0.5f; }
    float bottom() const { return -fieldHeight * 0.5f; }
    /// The whole ball lies beyond the edge.
    bool is_ball_beyond_left() const { return left() > ball.pos.x + ball.size * 0.5f; }
    bool is_ball_beyond_right() const { return ball.pos.x - ball.size * 0.5f > right(); }
    bool is_out_of_field() const { return is_ball_beyond_left() || is_ball_beyond_right(); }

    /// Travel time max(ms, 1) / 1000 s and the ball's speed from it.
    void set_tm_travel(unsigned long long ms);
    /// The travel time in whole milliseconds, within 1..10000.
    int tm_travel() const;

    /// Serves from `side` with a travel time of `ms`.
    void on_play(vx::math::ORIENT2D::Type side, unsigned long long ms);
    void on_stop();
    /// Advances the ball by dt seconds.
    void next_frame(float dt);

    // Play commands and input (PlayFieldCommands.cpp).
    /// Applies one play message, issued here (LOCAL) or by the other player.
    void on_play_message(const vx::net::GPlay& play, vx::net::CONTROL_OWNER owner);
    void on_key_sequence(const QKeySequence& keys, bool pressed, vx::net::CONTROL_OWNER owner);
    void on_set_pos(const vx::net::PlayMessage& payload);
    void on_mouse_press(const QMouseEvent* ev);
    void on_mouse_drag(const QMouseEvent* ev);
    /// Builds the "setPos" message for the paddle of the clicked half and
    /// fires listener_play_out; while connected only the own half counts.
    void on_move_paddle(const glm::vec2& pos);
    void on_key_press(const QKeyEvent* ev);
    void move_paddle(vx::net::CONTROL_OWNER owner, vx::math::ORIENT2D::Type side, bool up);

    void draw(vx::qt::GPC& gpc, const vx::math::Rect& rect) override;

    /// Frames drawn in the last second of a rally; 0 on each tick outside one.
    vx::Listener<unsigned int> listener_fps;
    /// The own side changed.
    vx::Listener<vx::math::ORIENT2D::Type> listener_orient;
    /// The frame step saw the ball leave and this field must report it.
    vx::Listener<vx::math::ORIENT2D::Type> listener_out_of_field_local;
    /// An "out_of_field" command was applied.
    vx::Listener<vx::math::ORIENT2D::Type> listener_out_of_field;
    vx::Listener<vx::net::CONTROL_OWNER> listener_started;
    vx::Listener<vx::net::CONTROL_OWNER> listener_stopped;
    /// A play message built by the field (mouse paddle control).
    vx::Listener<vx::net::GPlay> listener_play_out;
    vx::Listener<vx::NO_PAYLOAD> listener_state_changed;
    unsigned int playStateFired = 0;
    unsigned int playState = 0;
    Ball ball;
    /// Distance the ball travelled in the current rally.
    float travelDistance = 0.0f;
    Paddle paddleLeft;
    Paddle paddleRight;
    /// Seconds the ball needs to cross the field's width.
    float tmTravel = 5.0f;
    vx::qt::GTimer timer;
    /// Wall-clock ms of the last frame tick of a rally; 0 for none.
    std::uint64_t msLastTick = 0;
    std::uint64_t msFpsMark = 0;
    unsigned int countFrames = 0;
    vx::math::ORIENT2D::Type sideOwn = vx::math::ORIENT2D::LEFT;
    vx::net::IConnectionState& connection;

private:
    void on_frame_tick();
    void set_state_bit(unsigned int bit, bool on);
    Paddle& paddle_on(vx::math::ORIENT2D::Type side);
    /// The paddle's centre height kept inside the field.
    float clamp_paddle_y(const Paddle& paddle, float y) const;
    /// Moves the paddle by dy, kept inside the field, and repaints.
    void step_paddle(Paddle& paddle, float dy);

    float fieldWidth;
    float fieldHeight;
};

}  // namespace kestrun::v4
