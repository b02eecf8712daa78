/*
 * Runs the third test field. A 16 ms timer drives on_frame_tick, which, while flagRun is set,
 * passes the full elapsed wall-clock time to next_frame. next_frame moves the ball along its path
 * and meets walls and paddles in the order it reaches them, handling at most MAX_ROUNDS contacts
 * per frame, and adds the distance covered to travelDistance. The two serves reset the shared
 * playStats through start_stats. Leaving the field through on_out, or pressing stop through
 * on_stop, fills in the end time and distance, logs the record and clears flagRun. draw paints the
 * rectangles, dotted axes and the frame count.
 */
#include "kestrun/v3/PlayField.h"

#include "vx/log/pp.h"
#include "vx/str/xprint.h"
#include "vx/time/clock.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrun::v3 {

using vx::str::xprintF;

PlayStats playStats;

namespace {

std::uint64_t now_ms() { return static_cast<std::uint64_t>(vx::time::get_milli_seconds()); }

constexpr float EPS = std::numeric_limits<float>::epsilon();
/// Hits handled in one frame; the rest of the frame's time is dropped.
constexpr int MAX_ROUNDS = 4;

}  // namespace

void Paddle::draw(vx::qt::GPC& gpc) const { gpc.fill_rect(rect(), Qt::white); }

void PlayStats::show(unsigned int) const {
    show_counts("PlayStats, v3");
    vx::pp(4, "travelDistance:$", QString::number(travelDistance, 'f', 2));
    vx::pp(4, "FPS:$", QString::number(fps(), 'f', 2));
}

PlayField::PlayField(float w, float h) : timer(this), fieldWidth(w), fieldHeight(h) {
    set_coord_system(vx::qt::coord_system::CARTESIAN);
    set_view_size(w, h);
    ball.velocity = w / tmTravel;
    paddleLeft.pos = {-w * 0.5f + 20.0f, 0.0f};
    paddleRight.pos = {w * 0.5f - 20.0f, 0.0f};
    timer.setInterval(16);
    timer.listener_timeout = [this]() { on_frame_tick(); };
    timer.start();
}

PlayField::~PlayField() = default;

void PlayField::set_tm_travel(unsigned long long ms) {
    vx::pp("PlayField::set_tm_travel, ms:$", ms);
    // The 1 ms floor keeps the velocity below from ever dividing by zero.
    tmTravel = static_cast<float>(std::max<unsigned long long>(ms, 1)) / 1000.0f;
    ball.velocity = fieldWidth / tmTravel;
}

unsigned int PlayField::tm_travel() const {
    const long ms = std::lround(tmTravel * 1000.0f);
    // The reported time is held between 1 and 2000 ms even when a larger value was set.
    return static_cast<unsigned int>(std::clamp<long>(ms, 1, 2000));
}

void PlayField::start_stats() {
    travelDistance = 0.0f;
    playStats = PlayStats();
    playStats.msStart = now_ms();
    playStats.tmTravel = tmTravel;
    playStats.tmRefresh = static_cast<std::uint64_t>(timer.interval());
}

void PlayField::on_play_symmetric() {
    vx::pp("DrawTestObject::on_play_symmetric");
    start_stats();
    const float r = ball.size * 0.5f;
    const glm::vec2 start(paddleLeft.rect().right() + r, paddleLeft.pos.y);
    // The right paddle's face point mirrored in the line on which the ball touches the top wall.
    const glm::vec2 target(paddleRight.rect().left() - r, 2.0f * (top() - r) - paddleRight.pos.y);
    ball.pos = start;
    // Example: with start (-370, 0) and target (370, 390), the path meets y = 195 halfway, at (0,
    // 195). After reflecting there, it ends at (370, 0), the face point.
    ball.dir = glm::normalize(target - start);
    ball.velocity = fieldWidth / tmTravel;
    msLastTick = now_ms();
    flagRun = true;
}

void PlayField::on_play() {
    vx::pp("DrawTestObject::on_play");
    start_stats();
    ball.pos = {paddleLeft.pos.x + paddleLeft.size.x * 0.5f + ball.size * 0.5f + 0.1f, paddleLeft.pos.y};
    // The target is mirrored in the field's top edge, not in the line the ball's centre touches as
    // in on_play_symmetric.
    const glm::vec2 target(paddleRight.pos.x, fieldHeight - paddleRight.pos.y);
    ball.dir = glm::normalize(target - ball.pos);
    ball.velocity = fieldWidth / tmTravel;
    msLastTick = now_ms();
    flagRun = true;
}

void PlayField::on_stop() {
    vx::pp("STOPPED by user");
    vx::pp_empty();
    // Stopping logs the rally's record in the same way an exit does.
    playStats.travelDistance = travelDistance;
    playStats.msEnd = now_ms();
    playStats.show(0);
    flagRun = false;
    msLastTick = 0;
}

void PlayField::on_frame_tick() {
    if (!flagRun) {
        return;
    }
    const std::uint64_t now = now_ms();
    const std::uint64_t last = msLastTick;
    // The new time is stored before the check below, so even an early return leaves a valid mark
    // for the next tick.
    msLastTick = now;
    // A wall clock that stepped back counts as no time passed, like an equal one.
    if (last == 0 || now <= last) {
        return;
    }
    // The step is the full elapsed time with no cap; a long pause is covered by the swept step
    // within its MAX_ROUNDS contacts.
    next_frame(static_cast<float>(now - last) / 1000.0f);
    update();
}

void PlayField::next_frame(float dt) {
    const float r = ball.size * 0.5f;
    glm::vec2& pos = ball.pos;
    glm::vec2& dir = ball.dir;
    // This counts the full distance for dt; on_out later removes the part beyond the exit line.
    travelDistance += ball.velocity * dt;
    // p0 is declared outside the loop so on_out receives the start of the last segment moved.
    glm::vec2 p0 = pos;
    if (dt <= 0.0f) {
        vx::pp("NO REMAINS");
    } else {
        float remaining = dt;
        for (int round = 0; round < MAX_ROUNDS; ++round) {
            p0 = pos;
            const glm::vec2 p1 = p0 + remaining * ball.velocity * dir;
            const glm::vec2 d = p1 - p0;
            HitInfo best;
            const auto take = [&best](const HitInfo& hit) {
                // Keeps the earliest contact; on a tie, the first one tested wins, in the order
                // top, bottom, left, right.
                if (hit.is_hit() && (!best.is_hit() || hit.t < best.t)) {
                    best = hit;
                }
            };
            if (ball.is_dir_up() && std::fabs(d.y) >= EPS) {
                const float t = ((top() - r) - p0.y) / d.y;
                if (t >= 0.0f && t <= 1.0f) {
                    take({HIT_TOP, t, p0 + t * d});
                }
            }
            if (ball.is_dir_down() && std::fabs(d.y) >= EPS) {
                const float t = ((bottom() + r) - p0.y) / d.y;
                if (t >= 0.0f && t <= 1.0f) {
                    take({HIT_BOTTOM, t, p0 + t * d});
                }
            }
            if (ball.is_dir_left()) {
                const vx::math::Rect p = paddleLeft.rect();
                // hit_vertical does the paddle test: the face line is moved out by r, and its span
                // is widened by r at both ends.
                take(HitInfo::hit_vertical(HIT_PADDLE_LEFT, p0, p1, p.right() + r, p.bottom() - r, p.top() + r));
            }
            if (ball.is_dir_right()) {
                const vx::math::Rect p = paddleRight.rect();
                take(HitInfo::hit_vertical(HIT_PADDLE_RIGHT, p0, p1, p.left() - r, p.bottom() - r, p.top() + r));
            }
            if (!best.is_hit()) {
                pos = p1;
                break;
            }
            pos = best.ptHit;
            switch (best.type) {
            case HIT_TOP:
                vx::pp("PlayField::next_frame_ext, HIT TOP, ball.pos:$", pos);
                ++playStats.hitsTop;
                dir.y = -dir.y;
                break;
            case HIT_BOTTOM:
                vx::pp("PlayField::next_frame_ext, HIT BOTTOM, ball.pos:$", pos);
                ++playStats.hitsBottom;
                dir.y = -dir.y;
                break;
            case HIT_PADDLE_LEFT:
                vx::pp("PlayField::next_frame_ext, HIT PADDLE LEFT, ball.pos:$", pos);
                ++playStats.hitsPadLeft;
                dir.x = -dir.x;
                break;
            case HIT_PADDLE_RIGHT:
                vx::pp("PlayField::next_frame_ext, HIT PADDLE RIGHT, ball.pos:$", pos);
                ++playStats.hitsPadRight;
                dir.x = -dir.x;
                break;
            case HIT_NONE:
                break;
            }
            // After the last allowed contact, the rest of the frame's time is dropped and the ball
            // stays at the contact point.
            if (round == MAX_ROUNDS - 1) {
                break;
            }
            // Example: a contact at t = 0.25 of a 0.05 s segment leaves 0.0375 s for the next
            // round.
            remaining *= 1.0f - best.t;
            if (remaining <= 0.0f) {
                vx::pp("NO REMAINS");
                break;
            }
        }
    }
    if (is_out_of_field()) {
        on_out(p0);
    }
}

void PlayField::on_out(const glm::vec2& p0) {
    const float r = ball.size * 0.5f;
    const glm::vec2 pos = ball.pos;
    const bool outLeft = is_ball_beyond_left();
    // The exit line lies r beyond the side edge.
    const float exitLine = outLeft ? left() - r : right() + r;
    const std::string side = xprintF(0, "BALL ON $ SIDE, ball.pos:$", outLeft ? "LEFT" : "RIGHT", pos);
    const float dx = pos.x - p0.x;
    // t is where the exit line cuts the last segment p0 -> pos; -1 marks a segment too short in x
    // to cut.
    const float t = std::fabs(dx) >= EPS ? (exitLine - p0.x) / dx : -1.0f;
    vx::pp_empty();
    vx::pp(side);
    // Example: p0.x 390, pos.x 420 and an exit line at 405 give t = 0.5, so half the segment's
    // length is taken off travelDistance.
    if (t >= 0.0f && t <= 1.0f) {
        const glm::vec2 exit = p0 + t * (pos - p0);
        vx::pp("BALL EXIT, ptExit:$", exit);
        // Only the way up to the exit line counts.
        travelDistance -= glm::distance(exit, pos);
    } else {
        vx::pp("BALL EXIT, no cut found");
    }
    playStats.travelDistance = travelDistance;
    playStats.msEnd = now_ms();
    vx::pp_empty();
    playStats.show(0);
    flagRun = false;
}

void PlayField::draw(vx::qt::GPC& gpc, const vx::math::Rect& rect) {
    ++playStats.frames;
    gpc.fill_rect(rect, Qt::black);
    paddleLeft.draw(gpc);
    paddleRight.draw(gpc);
    ball.draw(gpc);
    kestrun::v1::count_frame(msFpsMark, countFrames, listener_fps);
    // Draws dotted lines along the x and y axes from edge to edge.
    gpc.draw_line({left(), 0.0f}, {right(), 0.0f}, Qt::white, 0.5f, Qt::DotLine, vx::qt::Cosmetic::ON);
    gpc.draw_line({0.0f, top()}, {0.0f, bottom()}, Qt::white, 0.5f, Qt::DotLine, vx::qt::Cosmetic::ON);
}

}  // namespace kestrun::v3
