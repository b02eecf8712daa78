/*
 * Extends the first field with a swept ball step and statistics for each rally. on_move_top1
 * resets the global playStats and then serves. Each frame tick reaches next_frame_ext through the
 * overridden step, which moves the ball along its path and handles the earliest wall or paddle
 * contact first, up to MAX_ROUNDS times. draw counts painted frames into playStats, and the ball
 * leaving either side logs the record.
 */
#include "kestrun/v2/PlayField.h"

#include "vx/log/pp.h"
#include "vx/time/clock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrun::v2 {


PlayStats playStats;

namespace {

std::uint64_t now_ms() { return static_cast<std::uint64_t>(vx::time::get_milli_seconds()); }

constexpr float EPS = std::numeric_limits<float>::epsilon();
/// Hits handled in one frame; the rest of the frame's time is dropped.
constexpr int MAX_ROUNDS = 4;

enum class Hit { NONE, TOP, BOTTOM, PADDLE_LEFT, PADDLE_RIGHT };

}  // namespace

std::uint64_t PlayStats::elapsed_ms() const { return msEnd > msStart ? msEnd - msStart : 0; }

double PlayStats::fps() const {
    const double seconds = static_cast<double>(elapsed_ms()) / 1000.0;
    // Example: 300 frames over 5000 ms gives 60.00 frames per second.
    return seconds > 0.0 ? frames / seconds : 0.0;
}

void PlayStats::show(unsigned int) const {
    show_counts("PlayStats");
    vx::pp(4, "~FPS:$", QString::number(fps(), 'f', 2));
}

void PlayStats::show_counts(const char* heading) const {
    vx::pp(heading);
    vx::pp(4, "hits top:$", hitsTop);
    vx::pp(4, "hits bottom:$", hitsBottom);
    vx::pp(4, "hits pad left:$", hitsPadLeft);
    vx::pp(4, "hits pad right:$", hitsPadRight);
    vx::pp(4, "all hits:$", hitsTop + hitsBottom + hitsPadLeft + hitsPadRight);
    vx::pp(4, "tmTravel:$ sec", QString::number(tmTravel, 'f', 2));
    vx::pp(4, "tmRefresh:$ ms", tmRefresh);
    vx::pp(4, "elapsed time:$ ms", elapsed_ms());
    vx::pp(4, "frames:$", frames);
}

PlayField::PlayField(float w, float h) : kestrun::v1::PlayField(w, h) {}

PlayField::~PlayField() = default;

// This setter hides the base one rather than overriding it; FieldWindow reaches it because its
// field pointer has this type. Values above the unsigned int range are cut to its maximum before
// the base applies its 1 ms floor.
void PlayField::set_tm_travel(unsigned long long ms) {
    kestrun::v1::PlayField::set_tm_travel(
        static_cast<unsigned int>(std::min<unsigned long long>(ms, std::numeric_limits<unsigned int>::max())));
}

void PlayField::on_move_top1() {
    // The statistics are reset before the serve, so msStart comes before the first tick.
    playStats = PlayStats();
    playStats.msStart = now_ms();
    playStats.tmTravel = tmTravel;
    playStats.tmRefresh = static_cast<std::uint64_t>(timer.interval());
    kestrun::v1::PlayField::on_move_top1();
}

void PlayField::step(float dt) { next_frame_ext(dt); }

void PlayField::next_frame_ext(float dt) {
    const float r = ball.size * 0.5f;
    glm::vec2& pos = ball.pos;
    glm::vec2& dir = ball.dir;
    // When no time has passed the ball stays put, but the exit test below still runs.
    if (dt > 0.0f) {
        float remaining = dt;
        for (int round = 0; round < MAX_ROUNDS && remaining > 0.0f; ++round) {
            const glm::vec2 p0 = pos;
            const glm::vec2 p1 = p0 + remaining * ball.velocity * dir;
            const glm::vec2 d = p1 - p0;
            // The value 2 lies outside [0, 1], so it marks that no contact has been found yet.
            float best = 2.0f;
            Hit kind = Hit::NONE;
            glm::vec2 hitPoint = p1;
            const auto take = [&](Hit k, float t, const glm::vec2& point) {
                // Only contacts within this segment count. On equal t, the first one tested wins,
                // in the order top, bottom, left, right.
                if (t >= 0.0f && t <= 1.0f && (kind == Hit::NONE || t < best)) {
                    best = t;
                    kind = k;
                    hitPoint = point;
                }
            };
            // Each wall is tested only while the ball heads towards it. After a bounce, the wall
            // it just left, at t = 0, is therefore not hit again.
            if (dir.y > 0.0f && std::fabs(d.y) >= EPS) {
                const float t = ((top() - r) - p0.y) / d.y;
                take(Hit::TOP, t, p0 + t * d);
            }
            if (dir.y < 0.0f && std::fabs(d.y) >= EPS) {
                const float t = ((bottom() + r) - p0.y) / d.y;
                take(Hit::BOTTOM, t, p0 + t * d);
            }
            // The face line is the paddle edge moved out by the ball's half size r, and its span
            // is widened by r at both ends. This lets the ball's centre be traced as a single
            // point.
            const auto paddle = [&](Hit k, const vx::math::Rect& p, float faceX) {
                const float t = (faceX - p0.x) / d.x;
                const float y = p0.y + t * d.y;
                if (y >= p.bottom() - r && y <= p.top() + r) {
                    take(k, t, {p0.x + t * d.x, y});
                }
            };
            if (dir.x < 0.0f && std::fabs(d.x) >= EPS) {
                const vx::math::Rect p = paddleLeft.rect();
                paddle(Hit::PADDLE_LEFT, p, p.right() + r);
            }
            if (dir.x > 0.0f && std::fabs(d.x) >= EPS) {
                const vx::math::Rect p = paddleRight.rect();
                paddle(Hit::PADDLE_RIGHT, p, p.left() - r);
            }
            // With no contact, the ball covers the whole remaining segment.
            if (kind == Hit::NONE) {
                pos = p1;
                break;
            }
            pos = hitPoint;
            switch (kind) {
            case Hit::TOP:
                vx::pp("PlayField::next_frame_ext, HIT TOP, ball.pos:$", pos);
                ++playStats.hitsTop;
                dir.y = -dir.y;
                break;
            case Hit::BOTTOM:
                vx::pp("PlayField::next_frame_ext, HIT BOTTOM, ball.pos:$", pos);
                ++playStats.hitsBottom;
                dir.y = -dir.y;
                break;
            case Hit::PADDLE_LEFT:
                vx::pp("PlayField::next_frame_ext, HIT PADDLE LEFT, ball.pos:$", pos);
                ++paddleLeft.hits;
                ++playStats.hitsPadLeft;
                dir.x = -dir.x;
                break;
            case Hit::PADDLE_RIGHT:
                vx::pp("PlayField::next_frame_ext, HIT PADDLE RIGHT, ball.pos:$", pos);
                ++paddleRight.hits;
                ++playStats.hitsPadRight;
                dir.x = -dir.x;
                break;
            case Hit::NONE:
                break;
            }
            // Example: 0.05 s left at 400 units per second along (0.8, 0.6) makes a (16, 12)
            // segment. A wall 3 units up gives t = 0.25, so 0.0375 s remain for the next round.
            remaining *= 1.0f - best;
        }
    }
    // The exit test runs after every step, including when MAX_ROUNDS ended the loop with time
    // still left.
    const bool outLeft = pos.x + r < left();
    if (outLeft || pos.x - r > right()) {
        vx::pp("BALL ON $ SIDE, ball.pos:$", outLeft ? "LEFT" : "RIGHT", pos);
        vx::pp("hits left paddle:$, hits right paddle:$", paddleLeft.hits, paddleRight.hits);
        moveMode = OUT;
        msLastTick = 0;
        playStats.msEnd = now_ms();
        playStats.show(0);
    }
    update();
}

void PlayField::draw(vx::qt::GPC& gpc, const vx::math::Rect& rect) {
    // Frames are counted here, once per paint, so frames and fps measure repaints rather than
    // timer ticks.
    ++playStats.frames;
    kestrun::v1::PlayField::draw(gpc, rect);
}

}  // namespace kestrun::v2
