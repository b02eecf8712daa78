#pragma once
// The third play field: the ball is served between the paddle faces and
// stopped by the user, the frame step is not capped, the paddle test is a
// swept test of its own, and the travelled distance and the exact exit
// point are tracked. Dotted centre lines are painted over the field.
#include "kestrun/v1/Shapes.h"
#include "kestrun/v2/PlayField.h"
#include "kestrun/v3/HitInfo.h"
#include "vx/listener/Listener.h"
#include "vx/qt/components/GCanvas.h"
#include "vx/qt/components/GTimer.h"

#include <cstdint>

namespace kestrun::v3 {

struct Ball : kestrun::v1::Ball {
    bool is_dir_left() const { return dir.x < 0.0f; }
    bool is_dir_right() const { return dir.x > 0.0f; }
    bool is_dir_up() const { return dir.y > 0.0f; }
    bool is_dir_down() const { return dir.y < 0.0f; }
};

struct Paddle {
    glm::vec2 pos{0.0f, 0.0f};
    glm::vec2 size{10.0f, 80.0f};

    vx::math::Rect rect() const { return {pos.x - size.x * 0.5f, pos.y - size.y * 0.5f, size.x, size.y}; }
    void draw(vx::qt::GPC& gpc) const;
};

/// The second field's counts of one rally and the distance the ball travelled.
struct PlayStats : kestrun::v2::PlayStats {
    float travelDistance = 0.0f;

    void show(unsigned int) const;
};

extern PlayStats playStats;

class PlayField : public vx::qt::GCanvas {
    Q_OBJECT
public:
    PlayField(float w, float h);
    ~PlayField() override;

    float left() const { return -fieldWidth * 0.5f; }
    float right() const { return fieldWidth * 0.5f; }
    float top() const { return fieldHeight * 0.5f; }
    float bottom() const { return -fieldHeight * 0.5f; }

    void set_tm_travel(unsigned long long ms);
    /// The travel time in whole milliseconds, within 1..2000.
    unsigned int tm_travel() const;

    /// Serves from the left paddle's face, mirrored in the top wall.
    void on_play_symmetric();
    /// The first field's rally serve.
    void on_play();
    void on_stop();

    bool is_ball_beyond_left() const { return left() > ball.pos.x + ball.size * 0.5f; }
    bool is_ball_beyond_right() const { return ball.pos.x - ball.size * 0.5f > right(); }
    bool is_out_of_field() const { return is_ball_beyond_left() || is_ball_beyond_right(); }

    void on_frame_tick();
    /// The swept step over dt seconds.
    void next_frame(float dt);
    void draw(vx::qt::GPC& gpc, const vx::math::Rect& rect) override;

    vx::Listener<unsigned int> listener_fps;
    Ball ball;
    /// Distance travelled by the ball in the current rally.
    float travelDistance = 0.0f;
    Paddle paddleLeft;
    Paddle paddleRight;
    float tmTravel = 0.5f;
    bool flagRun = false;
    vx::qt::GTimer timer;
    std::uint64_t msLastTick = 0;
    std::uint64_t msFpsMark = 0;
    std::uint32_t countFrames = 0;

private:
    void start_stats();
    /// Logs where the ball left the field and ends the rally; `p0` is the
    /// start of the last round.
    void on_out(const glm::vec2& p0);

    float fieldWidth;
    float fieldHeight;
};

}  // namespace kestrun::v3
