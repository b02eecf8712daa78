/*
 * Runs the first test field. A GTimer fires every 16 ms and calls on_frame_tick, which measures
 * the wall-clock time since the last tick, caps it at MAX_STEP and moves the ball through step, a
 * virtual hook that subclasses replace. The serve methods place and aim the ball and set moveMode,
 * which decides whether a tick does anything. next_frame bounces the ball off the top and bottom,
 * and off the paddles only in RALLY mode, and sets OUT once the ball leaves. draw paints the field
 * on each update and feeds the frame counter.
 */
#include "kestrun/v1/PlayField.h"

#include "vx/log/pp.h"
#include "vx/time/clock.h"

#include <algorithm>
#include <cmath>

namespace kestrun::v1 {


namespace {

std::uint64_t now_ms() { return static_cast<std::uint64_t>(vx::time::get_milli_seconds()); }

/// The longest step a frame may take: a slow frame slows the ball down.
constexpr float MAX_STEP = 0.05f;

}  // namespace

PlayField::PlayField(float w, float h) : timer(this), fieldWidth(w), fieldHeight(h) {
    set_coord_system(vx::qt::coord_system::CARTESIAN);
    set_view_size(w, h);
    // The speed comes from crossing the width in tmTravel seconds: 800 / 2.0 = 400 units per
    // second.
    ball.velocity = w / tmTravel;
    // The paddle centres sit 20 units inside each side edge, at x = -380 and 380 for a width of
    // 800.
    paddleLeft.pos = {-w * 0.5f + 20.0f, 0.0f};
    paddleRight.pos = {w * 0.5f - 20.0f, 0.0f};
    timer.setInterval(16);
    timer.listener_timeout = [this]() { on_frame_tick(); };
    timer.start();
}

PlayField::~PlayField() = default;

void PlayField::set_tm_travel(unsigned int ms) {
    vx::pp("PlayField::set_tm_travel, ms:$", ms);
    // The 1 ms floor keeps the division below from ever dividing by zero. For example, 500 ms
    // gives 0.5 s, and 800 / 0.5 = 1600 units per second.
    tmTravel = static_cast<float>(std::max(ms, 1u)) / 1000.0f;
    ball.velocity = fieldWidth / tmTravel;
}

unsigned int PlayField::tm_travel() const {
    const auto ms = static_cast<unsigned int>(std::lround(tmTravel * 1000.0f));
    // A stored time under 0.5 ms would round to 0, so it is reported as 1 instead.
    return ms == 0 ? 1 : ms;
}

void PlayField::on_simple_move1() {
    vx::pp("DrawTestObject::on_simple_move1");
    ball.pos = {0.0f, 0.0f};
    ball.dir = glm::normalize(glm::vec2(4.0f, 1.0f));
    ball.velocity = fieldWidth / tmTravel;
    msLastTick = now_ms();
    moveMode = STRAIGHT;
}

void PlayField::on_move_top1() {
    vx::pp("DrawTestObject::on_move_top1");
    paddleLeft.hits = 0;
    paddleRight.hits = 0;
    // The ball starts just clear of the left paddle's face: -380 + 5 + 5 + 0.1 = -369.9 on an
    // 800-wide field.
    ball.pos = {paddleLeft.pos.x + paddleLeft.size.x * 0.5f + ball.size * 0.5f + 0.1f, paddleLeft.pos.y};
    // Aimed at the right paddle's centre mirrored in the top edge.
    const glm::vec2 target(paddleRight.pos.x, fieldHeight - paddleRight.pos.y);
    ball.dir = glm::normalize(target - ball.pos);
    ball.velocity = fieldWidth / tmTravel;
    msLastTick = now_ms();
    moveMode = RALLY;
}

void PlayField::on_stop() {
    moveMode = STOPPED;
    msLastTick = 0;
}

void PlayField::on_frame_tick() {
    if (moveMode != STRAIGHT && moveMode != RALLY) {
        return;
    }
    const std::uint64_t now = now_ms();
    // A zero mark, as left behind when the ball goes OUT, only records the time; the first real
    // step comes one tick later.
    if (msLastTick == 0) {
        msLastTick = now;
        return;
    }
    // A wall clock that stepped back counts as no time passed.
    const std::uint64_t elapsed = now > msLastTick ? now - msLastTick : 0;
    msLastTick = now;
    // Example: a 120 ms stall gives min(0.12, 0.05) = 0.05 s, so at 400 units per second the ball
    // moves 20 units instead of 48.
    step(std::min(static_cast<float>(elapsed) / 1000.0f, MAX_STEP));
}

void PlayField::step(float dt) { next_frame(dt); }

void PlayField::next_frame(float dt) {
    const float r = ball.size * 0.5f;
    glm::vec2& pos = ball.pos;
    glm::vec2& dir = ball.dir;
    if (moveMode == STRAIGHT) {
        pos += dir * ball.velocity * dt;
        if (pos.y + r >= top()) {
            pos.y = top() - r;
            dir.y = -dir.y;
        }
        if (pos.y - r <= bottom()) {
            pos.y = bottom() + r;
            dir.y = -dir.y;
        }
        // STRAIGHT mode has no paddle test; the run ends when the ball is wholly past the right
        // edge.
        if (pos.x - r > right()) {
            pos.x = right() - r;
            moveMode = OUT;
            msLastTick = 0;
        }
    } else if (moveMode == RALLY) {
        pos += dir * ball.velocity * dt;
        if (pos.y + r >= top()) {
            vx::pp("DrawTestObject::next_frame, HIT TOP, ball.pos:$", pos);
            pos.y = top() - r;
            dir.y = -dir.y;
        }
        if (pos.y - r <= bottom()) {
            vx::pp("DrawTestObject::next_frame, HIT BOTTOM, ball.pos:$", pos);
            pos.y = bottom() + r;
            dir.y = -dir.y;
        }
        const vx::math::Rect b = ball.rect();
        const vx::math::Rect rl = paddleLeft.rect();
        const vx::math::Rect rr = paddleRight.rect();
        // The direction check lets each paddle reflect only a ball moving towards it, so a ball
        // that still overlaps after its bounce is not flipped back again.
        if (dir.x < 0.0f && b.intersects(rl)) {
            vx::pp("DrawTestObject::next_frame, HIT PADDLE LEFT, ball.pos:$", pos);
            ++paddleLeft.hits;
            // The ball is moved out to the paddle's face so it no longer overlaps on the next
            // step.
            pos.x = rl.right() + r;
            dir.x = -dir.x;
        }
        if (dir.x > 0.0f && b.intersects(rr)) {
            vx::pp("DrawTestObject::next_frame, HIT PADDLE RIGHT, ball.pos:$", pos);
            ++paddleRight.hits;
            pos.x = rr.left() - r;
            dir.x = -dir.x;
        }
        const bool outLeft = pos.x + r < left();
        if (outLeft || pos.x - r > right()) {
            vx::pp("BALL ON $ SIDE, ball.pos:$", outLeft ? "LEFT" : "RIGHT", pos);
            vx::pp("hits left paddle:$, hits right paddle:$", paddleLeft.hits, paddleRight.hits);
            moveMode = OUT;
            msLastTick = 0;
        }
    }
    update();
}

void PlayField::draw(vx::qt::GPC& gpc, const vx::math::Rect&) {
    gpc.fill_rect(left(), bottom(), fieldWidth, fieldHeight, Qt::black);
    paddleLeft.draw(gpc);
    paddleRight.draw(gpc);
    ball.draw(gpc);
    count_frame(msFpsMark, countFrames, listener_fps);
}

}  // namespace kestrun::v1
