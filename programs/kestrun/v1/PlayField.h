#pragma once
// The first play field: an 800 x 400 field in Cartesian coordinates with two
// paddles that never move and a ball that moves in discrete steps. Used to
// try out the frame loop: a straight test run and a rally with overlap tests.
#include "kestrun/v1/Shapes.h"
#include "vx/listener/Listener.h"
#include "vx/qt/components/GCanvas.h"
#include "vx/qt/components/GTimer.h"

#include <cstdint>

namespace kestrun::v1 {

class PlayField : public vx::qt::GCanvas {
    Q_OBJECT
public:
    enum MOVE_MODE : std::int32_t {
        STOPPED = 0,
        STRAIGHT = 1,
        RALLY = 2,
        OUT = 3,
    };

    PlayField(float w, float h);
    ~PlayField() override;

    float left() const { return -fieldWidth * 0.5f; }
    float right() const { return fieldWidth * 0.5f; }
    float top() const { return fieldHeight * 0.5f; }
    float bottom() const { return -fieldHeight * 0.5f; }

    /// Travel time max(ms, 1) / 1000 s across the field and the ball's speed from it.
    void set_tm_travel(unsigned int ms);
    /// The travel time in whole milliseconds, at least 1.
    unsigned int tm_travel() const;

    /// Straight test run from the centre.
    void on_simple_move1();
    /// Rally from the left paddle towards the top wall.
    void on_move_top1();
    /// Halts the ball where it is.
    void on_stop();

    /// One timer tick: steps the ball by the wall-clock time since the last tick.
    void on_frame_tick();
    /// Advances the ball by dt seconds.
    void next_frame(float dt);
    /// The step a frame tick takes: next_frame here.
    virtual void step(float dt);
    void draw(vx::qt::GPC& gpc, const vx::math::Rect& rect) override;

    /// Frames drawn in the last second.
    vx::Listener<unsigned int> listener_fps;
    Ball ball;
    Paddle paddleLeft;
    Paddle paddleRight;
    /// Seconds the ball needs to cross the field's width.
    float tmTravel = 2.0f;
    std::int32_t moveMode = STOPPED;
    vx::qt::GTimer timer;
    /// Wall-clock ms of the last frame step; 0 before the first.
    std::uint64_t msLastTick = 0;
    /// Wall-clock ms at which the current frame count began; 0 before the first paint.
    std::uint64_t msFpsMark = 0;
    std::uint32_t countFrames = 0;

private:
    float fieldWidth;
    float fieldHeight;
};

}  // namespace kestrun::v1
