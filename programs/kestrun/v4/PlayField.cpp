#include "kestrun/v4/PlayField.h"

#include "vx/log/pp.h"
#include "vx/str/xprint.h"
#include "vx/time/clock.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrun::v4 {

using vx::str::xprintF;
namespace ORIENT2D = vx::math::ORIENT2D;

namespace {

/// Tolerance of the ball physics: the float epsilon.
constexpr float PHYSICS_EPS = std::numeric_limits<float>::epsilon();
/// Most hits handled within one frame.
constexpr int MAX_HITS_PER_FRAME = 8;

std::uint64_t now_ms() { return static_cast<std::uint64_t>(vx::time::get_milli_seconds()); }

enum HIT_TYPE : unsigned int {
    HIT_NONE = 0,
    HIT_TOP = 1,
    HIT_BOTTOM = 2,
    HIT_PADDLE_LEFT = 3,
    HIT_PADDLE_RIGHT = 4,
};

const char* to_string(HIT_TYPE type) {
    switch (type) {
        case HIT_NONE:
            return "HIT_NONE";
        case HIT_TOP:
            return "HIT_TOP";
        case HIT_BOTTOM:
            return "HIT_BOTTOM";
        case HIT_PADDLE_LEFT:
            return "HIT_PADDLE_LEFT";
        case HIT_PADDLE_RIGHT:
            return "HIT_PADDLE_RIGHT";
    }
    return "HIT_?";
}

struct HitInfo {
    HIT_TYPE type = HIT_NONE;
    /// Fraction 0..1 of the tested step at which the hit happens; 2 for none.
    float t = 2.0f;
    /// Centre of the ball at the hit.
    glm::vec2 ptHit{0.0f, 0.0f};

    bool is_hit() const { return type != HIT_NONE; }
    bool is_paddle() const { return type == HIT_PADDLE_LEFT || type == HIT_PADDLE_RIGHT; }

    /// Where the step from a to b crosses the vertical segment x = xHit,
    /// yMin <= y <= yMax, or no hit. A step parallel to it never hits.
    static HitInfo hit_vertical(HIT_TYPE type, const glm::vec2& a, const glm::vec2& b, float xHit, float yMin,
                                float yMax) {
        if (yMin > yMax) {
            vx::pp_error("HitInfo::hit_vertical invalid params: yMin:$ > yMax:$", yMin, yMax);
            return {};
        }
        const float dx = b.x - a.x;
        if (std::fabs(dx) < PHYSICS_EPS) {
            return {};
        }
        const float t = (xHit - a.x) / dx;
        if (t < 0.0f || t > 1.0f) {
            return {};
        }
        const float y = a.y + (b.y - a.y) * t;
        if (y < yMin || y > yMax) {
            return {};
        }
        return {type, t, {a.x + dx * t, y}};
    }
};

struct PlayStats {
    std::uint32_t frames = 0;
    std::uint32_t hitsTop = 0;
    std::uint32_t hitsBottom = 0;
    std::uint32_t hitsPadLeft = 0;
    std::uint32_t hitsPadRight = 0;
    /// Wall-clock ms of the serve and of the stop or the ball's exit.
    std::uint64_t msStart = 0;
    std::uint64_t msEnd = 0;
    /// Frame timer interval (ms) at the serve.
    std::uint64_t tmRefresh = 0;
    /// Travel time (s) at the serve.
    float tmTravel = 0.0f;
    float travelDistance = 0.0f;

    std::uint32_t all_hits() const { return hitsTop + hitsBottom + hitsPadLeft + hitsPadRight; }

    /// Frames per elapsed second; 0 when no time elapsed.
    float fps() const {
        const float seconds = msEnd > msStart ? static_cast<float>(msEnd - msStart) / 1000.0f : 0.0f;
        return seconds > 0.0f ? static_cast<float>(frames) / seconds : 0.0f;
    }

    void show() const {
        vx::pp("PlayStats, v4");
        vx::pp(4, "hits top:$", hitsTop);
        vx::pp(4, "hits bottom:$", hitsBottom);
        vx::pp(4, "hits pad left:$", hitsPadLeft);
        vx::pp(4, "hits pad right:$", hitsPadRight);
        vx::pp(4, "all hits:$", all_hits());
        vx::pp(4, "tmTravel:$ sec", tmTravel);
        vx::pp(4, "tmRefresh:$ ms", tmRefresh);
        vx::pp(4, "elapsed time:$ ms", msEnd > msStart ? msEnd - msStart : 0);
        vx::pp(4, "frames:$", frames);
        vx::pp(4, "travelDistance:$", travelDistance);
        vx::pp(4, "FPS:$", fps());
        vx::pp_empty();
    }
};

}  // namespace

/// The statistics of the current (or last) rally of the process.
PlayStats playStats;

std::string PLAY_STATE::to_string(unsigned int bits) {
    std::string text;
    if ((bits & CONNECTED1) != 0) {
        text += "CONNECTED1 | ";
    }
    if ((bits & CONNECTED2) != 0) {
        text += "CONNECTED2 | ";
    }
    if ((bits & RUN) != 0) {
        text += "PLAY | ";
    }
    if (!text.empty()) {
        text.resize(text.size() - 3);
    }
    return text;
}

vx::math::Rect Ball::rect() const { return {pos.x - size * 0.5f, pos.y - size * 0.5f, size, size}; }

void Ball::draw(vx::qt::GPC& gpc) const { gpc.fill_rect(rect(), Qt::white); }

std::string Ball::to_string() const { return xprintF(0, "pos:$, dir:$, velocity:$", pos, dir, velocity); }

vx::math::Rect Paddle::rect() const { return {pos.x - size.x * 0.5f, pos.y - size.y * 0.5f, size.x, size.y}; }

void Paddle::draw(vx::qt::GPC& gpc) const { gpc.fill_rect(rect(), Qt::white); }

PlayField::PlayField(float width, float height, vx::net::IConnectionState& connection)
    : timer(this), connection(connection), fieldWidth(width), fieldHeight(height) {
    set_coord_system(vx::qt::coord_system::CARTESIAN);
    set_view_size(width, height);
    ball.velocity = width / tmTravel;
    paddleLeft.pos = {-width * 0.5f + 20.0f, 0.0f};
    paddleLeft.name = "LEFT";
    paddleRight.pos = {width * 0.5f - 20.0f, 0.0f};
    paddleRight.name = "RIGHT";
    timer.setInterval(16);
    timer.listener_timeout = [this]() { on_frame_tick(); };
    timer.start();
}

PlayField::~PlayField() = default;

void PlayField::set_state_RUN(bool on) { set_state_bit(PLAY_STATE::RUN, on); }
void PlayField::set_state_CONNECTED1(bool on) { set_state_bit(PLAY_STATE::CONNECTED1, on); }
void PlayField::set_state_CONNECTED2(bool on) { set_state_bit(PLAY_STATE::CONNECTED2, on); }

void PlayField::set_state_bit(unsigned int bit, bool on) {
    playState = on ? (playState | bit) : (playState & ~bit);
    if (playState != playStateFired) {
        playStateFired = playState;
        listener_state_changed.fire_event(vx::NO_PAYLOAD{}, vx::FIRE_EVENT::DIRECT);
    }
}

void PlayField::set_tm_travel(unsigned long long ms) {
    vx::pp("PlayField::set_tm_travel, ms:$", ms);
    tmTravel = static_cast<float>(std::max(ms, 1ULL)) / 1000.0f;
    ball.velocity = fieldWidth / tmTravel;
}

int PlayField::tm_travel() const {
    const long ms = std::lround(tmTravel * 1000.0f);
    return static_cast<int>(std::clamp(ms, 1L, 10000L));
}

void PlayField::on_frame_tick() {
    if (!is_state_RUN()) {
        listener_fps.fire_event(0, vx::FIRE_EVENT::DIRECT);
        return;
    }
    const std::uint64_t now = now_ms();
    const std::uint64_t last = msLastTick;
    msLastTick = now;
    // A wall clock that stepped back counts as no time passed, like an equal one.
    if (last == 0 || now <= last) {
        return;
    }
    next_frame(static_cast<float>(now - last) / 1000.0f);
    update();
}

void PlayField::on_play(ORIENT2D::Type side, unsigned long long ms) {
    set_tm_travel(ms);
    travelDistance = 0.0f;
    const std::uint64_t now = now_ms();
    playStats = PlayStats();
    playStats.msStart = now;
    playStats.tmTravel = tmTravel;
    playStats.tmRefresh = static_cast<std::uint64_t>(timer.interval());

    // Serve from the face of the serving paddle, aimed at the other face
    // mirrored in the top wall's line: one bounce off the top wall on the way.
    const float r = ball.size * 0.5f;
    const float yTopBall = top() - r;
    const glm::vec2 faceLeft{paddleLeft.pos.x + paddleLeft.size.x * 0.5f + r, paddleLeft.pos.y};
    const glm::vec2 faceRight{paddleRight.pos.x - paddleRight.size.x * 0.5f - r, paddleRight.pos.y};
    const bool fromLeft = side == ORIENT2D::LEFT;
    const glm::vec2 ptStart = fromLeft ? faceLeft : faceRight;
    const glm::vec2 ptTarget = fromLeft ? faceRight : faceLeft;
    const glm::vec2 ptTargetMirror{ptTarget.x, 2.0f * yTopBall - ptTarget.y};
    ball.pos = ptStart;
    ball.dir = glm::normalize(ptTargetMirror - ptStart);

    vx::pp_info("PLAY START $ SIDE", fromLeft ? "LEFT" : "RIGHT");
    vx::pp("ptStart:$", ptStart);
    vx::pp("ptTarget:$", ptTarget);
    vx::pp("yTopBall:$", yTopBall);
    vx::pp("ptTargetMirror:$", ptTargetMirror);
    vx::pp("ball:$", ball.to_string());
    msLastTick = now;
    set_state_RUN(true);
}

void PlayField::on_stop() {
    vx::pp("STOPPED by user");
    vx::pp_empty();
    playStats.travelDistance = travelDistance;
    playStats.msEnd = now_ms();
    playStats.show();
    msLastTick = 0;
    set_state_RUN(false);
}

namespace {

/// The earliest of the top wall, the bottom wall and the two paddle faces on
/// the step from the ball's centre by vRemain; earlier candidates win ties.
/// The ball counts as its centre against walls and faces moved in by its
/// radius; a face is widened by the radius at both ends.
HitInfo first_hit(const Ball& ball, const Paddle& left, const Paddle& right, float height,
                  const glm::vec2& vRemain) {
    const float r = ball.size * 0.5f;
    const glm::vec2 pos = ball.pos;
    const glm::vec2 ptEnd = pos + vRemain;
    HitInfo best;
    const auto consider = [&best](const HitInfo& hit) {
        if (hit.is_hit() && (!best.is_hit() || hit.t < best.t)) {
            best = hit;
        }
    };
    if (std::fabs(vRemain.y) >= PHYSICS_EPS) {
        const bool up = vRemain.y > 0.0f;
        const float yWall = up ? height * 0.5f - r : -height * 0.5f + r;
        const float t = (yWall - pos.y) / vRemain.y;
        if (t >= 0.0f && t <= 1.0f) {
            consider({up ? HIT_TOP : HIT_BOTTOM, t, pos + t * vRemain});
        }
    }
    const float halfLeft = left.size.y * 0.5f;
    const float halfRight = right.size.y * 0.5f;
    if (vRemain.x < 0.0f) {
        consider(HitInfo::hit_vertical(HIT_PADDLE_LEFT, pos, ptEnd, left.pos.x + left.size.x * 0.5f + r,
                                       left.pos.y - halfLeft - r, left.pos.y + halfLeft + r));
    } else if (vRemain.x > 0.0f) {
        consider(HitInfo::hit_vertical(HIT_PADDLE_RIGHT, pos, ptEnd, right.pos.x - right.size.x * 0.5f - r,
                                       right.pos.y - halfRight - r, right.pos.y + halfRight + r));
    }
    return best;
}

/// Turns the ball off the paddle face: x reversed, and the farther from the
/// paddle's centre it struck, the steeper it leaves.
void deflect(Ball& ball, const Paddle& paddle, const glm::vec2& ptHit) {
    const float rel = std::clamp((ptHit.y - paddle.pos.y) / (paddle.size.y * 0.5f), -1.0f, 1.0f);
    vx::pp("PlayField::next_frame, HIT $, ball.pos:$, rel:$", paddle.name, ball.pos, rel);
    ball.dir.x = -ball.dir.x;
    const float deadZone = 0.05f;
    if (std::fabs(rel) > deadZone) {
        ball.dir.y += std::copysign((std::fabs(rel) - deadZone) / (1.0f - deadZone) * 0.85f, rel);
    }
    ball.dir = glm::normalize(ball.dir);
}

}  // namespace

void PlayField::next_frame(float dt) {
    if (dt <= 0.0f) {
        vx::pp_error("PlayField::next_frame, invalid dt:$", dt);
        return;
    }
    const float step = dt * ball.velocity;
    if (step <= PHYSICS_EPS) {
        return;
    }
    travelDistance += step;
    glm::vec2 posBefore = ball.pos;
    glm::vec2 vRemain = step * ball.dir;

    for (int cGuard = 1; glm::length(vRemain) > PHYSICS_EPS; ++cGuard) {
        if (cGuard > MAX_HITS_PER_FRAME) {
            vx::pp_error("PlayField::next_frame, guard break, cGuard:$, ball.pos:$, vRemain:$", cGuard, ball.pos,
                         vRemain);
            break;
        }
        posBefore = ball.pos;
        const HitInfo hit = first_hit(ball, paddleLeft, paddleRight, fieldHeight, vRemain);
        if (!hit.is_hit()) {
            ball.pos += vRemain;
            break;
        }
        // A hit at t = 0 (the centre already on the line, e.g. after a wall
        // and a face were reached at the same t) is reflected at once like any
        // other, so the ball moves on instead of sticking to the line.
        const glm::vec2 rest = vRemain - hit.t * vRemain;
        ball.pos = hit.ptHit;
        if (hit.is_paddle()) {
            const bool left = hit.type == HIT_PADDLE_LEFT;
            deflect(ball, left ? paddleLeft : paddleRight, hit.ptHit);
            ++(left ? playStats.hitsPadLeft : playStats.hitsPadRight);
            vx::pp("PlayField::next_frame,cGuard:$, after calc, ball:$", cGuard, ball.to_string());
            vRemain = ball.dir * glm::length(rest);
        } else {
            vx::pp("PlayField::next_frame, HIT $, ball: {$}", to_string(hit.type), ball.to_string());
            ++(hit.type == HIT_TOP ? playStats.hitsTop : playStats.hitsBottom);
            ball.dir.y = -ball.dir.y;
            vRemain = {rest.x, -rest.y};
        }
    }

    const bool beyondLeft = is_ball_beyond_left();
    if (!beyondLeft && !is_ball_beyond_right()) {
        return;
    }
    const ORIENT2D::Type side = beyondLeft ? ORIENT2D::LEFT : ORIENT2D::RIGHT;
    const float r = ball.size * 0.5f;
    const float xHit = beyondLeft ? left() - r : right() + r;
    const float dxb = ball.pos.x - posBefore.x;
    const float tX = std::fabs(dxb) < PHYSICS_EPS ? -1.0f : (xHit - posBefore.x) / dxb;
    vx::pp_empty();
    vx::pp("BALL ON $ SIDE, ball.pos:$", ORIENT2D::to_string(side), ball.pos);
    if (tX < 0.0f || tX > 1.0f) {
        vx::pp_error("PlayField::next_frame, BALL EXIT but no vertical cut found, posBefore:$, ball.pos:$, xHit:$",
                     posBefore, ball.pos, xHit);
    } else {
        const glm::vec2 ptExit = posBefore + tX * (ball.pos - posBefore);
        vx::pp("BALL EXIT, ptExit:$", ptExit);
        travelDistance -= glm::distance(ptExit, ball.pos);
    }
    playStats.travelDistance = travelDistance;
    playStats.msEnd = now_ms();
    vx::pp_empty();
    playStats.show();

    // Each of two connected fields computes the ball on its own; it reports
    // only an out on its own side, which costs its own player the point.
    if (!connection.is_connected()) {
        listener_out_of_field_local.fire_event(side, vx::FIRE_EVENT::DIRECT);
    } else if (side == sideOwn) {
        listener_out_of_field_local.fire_event(side, vx::FIRE_EVENT::DIRECT);
    }
    set_state_RUN(false);
}

void PlayField::draw(vx::qt::GPC& gpc, const vx::math::Rect& rect) {
    ++playStats.frames;
    gpc.fill_rect(rect, Qt::black);
    paddleLeft.draw(gpc);
    paddleRight.draw(gpc);
    ball.draw(gpc);

    ++countFrames;
    const std::uint64_t now = now_ms();
    if (msFpsMark == 0) {
        msFpsMark = now;
    } else if (is_state_RUN() && now > msFpsMark + 999) {
        vx::pp("FPS:$", countFrames);
        listener_fps.fire_event(countFrames, vx::FIRE_EVENT::DIRECT);
        countFrames = 0;
        msFpsMark = now;
    }

    gpc.draw_line({left(), 0.0f}, {right(), 0.0f}, Qt::white, 0.5f, Qt::DotLine, vx::qt::Cosmetic::ON);
    gpc.draw_line({0.0f, top()}, {0.0f, bottom()}, Qt::white, 0.5f, Qt::DotLine, vx::qt::Cosmetic::ON);
}

}  // namespace kestrun::v4
