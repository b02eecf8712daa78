#include "kestrun/v5/BallPhysics.h"

#include "kestrun/v5/PlayStats.h"
#include "kestrun/v5/Sounds.h"
#include "vx/log/pp.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace kestrun::v5 {

namespace ORIENT2D = vx::math::ORIENT2D;

namespace {

/// The earliest wall or paddle face on the step from the ball's centre by
/// vRemain; walls win ties.
HitInfo first_hit(const Ball& ball, const Court& court, const glm::vec2& vRemain) {
    const float r = ball.radius();
    const glm::vec2 pos = ball.pos;
    const glm::vec2 ptEnd = pos + vRemain;
    const glm::vec2 d = ptEnd - pos;
    HitInfo best;
    // Only the wall the ball moves towards can be hit.
    if (std::fabs(d.y) >= PHYSICS_EPS) {
        const bool up = d.y > 0.0f;
        const float yWall = up ? court.height * 0.5f - r : -court.height * 0.5f + r;
        const float t = (yWall - pos.y) / d.y;
        if (t >= 0.0f && t <= 1.0f) {
            best = {up ? HIT_TOP : HIT_BOTTOM, t, pos + t * d};
        }
    }
    HitInfo face;
    if (vRemain.x < 0.0f) {
        const Paddle& p = court.paddleLeft;
        face = HitInfo::hit_vertical(HIT_PADDLE_LEFT, pos, ptEnd, p.right() + r, p.bottom() - r, p.top() + r);
    } else if (vRemain.x > 0.0f) {
        const Paddle& p = court.paddleRight;
        face = HitInfo::hit_vertical(HIT_PADDLE_RIGHT, pos, ptEnd, p.left() - r, p.bottom() - r, p.top() + r);
    }
    if (face.is_hit() && (!best.is_hit() || best.t > face.t)) {
        best = face;
    }
    return best;
}

/// The fraction 0..1 of the step by vRemain at which the ball's centre
/// reaches the exit line ahead of it, if it does.
std::optional<float> exit_crossing(const Ball& ball, float width, const glm::vec2& vRemain) {
    if (std::fabs(vRemain.x) < PHYSICS_EPS) {
        return std::nullopt;
    }
    const float xExit = exit_line_x(ball, width, vRemain.x < 0.0f ? ORIENT2D::LEFT : ORIENT2D::RIGHT);
    const float t = (xExit - ball.pos.x) / vRemain.x;
    if (t < 0.0f || t > 1.0f) {
        return std::nullopt;
    }
    return t;
}

/// Turns the ball off the paddle face: x reversed, and the farther from the
/// paddle's centre it struck, the steeper it leaves.
void deflect(Ball& ball, const Paddle& paddle, const glm::vec2& ptHit) {
    const float rel = std::clamp((ptHit.y - paddle.pos.y) / (paddle.size.y * 0.5f), -1.0f, 1.0f);
    vx::pp("PlayField::next_frame, HIT $, ball.pos:$, rel:$", paddle.name, ball.pos, rel);
    ball.dir.x = -ball.dir.x;
    // A dead zone of 0.05 around the centre; at the very end the y component grows by 0.85.
    const float deadZone = 0.05f;
    if (std::fabs(rel) > deadZone) {
        ball.dir.y += std::copysign((std::fabs(rel) - deadZone) / (1.0f - deadZone) * 0.85f, rel);
    }
    ball.dir = glm::normalize(ball.dir);
}

}  // namespace

void serve_ball(Ball& ball, const Court& court, ORIENT2D::Type side) {
    const float r = ball.radius();
    const float yTopBall = court.height * 0.5f - r;
    const Paddle& left = court.paddleLeft;
    const Paddle& right = court.paddleRight;
    const glm::vec2 faceLeft{left.right() + r, left.pos.y};
    const glm::vec2 faceRight{right.left() - r, right.pos.y};
    const bool fromLeft = side == ORIENT2D::LEFT;
    const glm::vec2 ptStart = fromLeft ? faceLeft : faceRight;
    const glm::vec2 ptTarget = fromLeft ? faceRight : faceLeft;
    // Aiming at the target mirrored at the top wall's line makes the ball
    // bounce once off the top wall on its way to the target.
    const glm::vec2 ptTargetMirror{ptTarget.x, 2.0f * yTopBall - ptTarget.y};
    ball.pos = ptStart;
    ball.dir = glm::normalize(ptTargetMirror - ptStart);

    vx::pp_info("PLAY START $ SIDE", fromLeft ? "LEFT" : "RIGHT");
    vx::pp("ptStart:$", ptStart);
    vx::pp("ptTarget:$", ptTarget);
    vx::pp("yTopBall:$", yTopBall);
    vx::pp("ptTargetMirror:$", ptTargetMirror);
    vx::pp("ball:$", ball);
}

FrameMove move_ball(Ball& ball, const Court& court, float dt, bool master, float& travelDistance,
                    const std::function<void(const QString&)>& sound) {
    FrameMove move;
    if (dt <= 0.0f) {
        vx::pp_error("PlayField::next_frame, invalid dt:$", dt);
        return move;
    }
    const float dist = dt * ball.velocity;
    if (dist <= PHYSICS_EPS) {
        return move;
    }
    move.moved = true;
    travelDistance += dist;
    move.posBefore = ball.pos;
    glm::vec2 vRemain = dist * ball.dir;
    if (!master) {
        // The other side follows the master's synchronisations: no hits, no exit.
        ball.pos += vRemain;
        return move;
    }

    for (int cGuard = 1; glm::length(vRemain) > PHYSICS_EPS; ++cGuard) {
        if (cGuard > MAX_HITS_PER_FRAME) {
            vx::pp_error("PlayField::next_frame, guard break, cGuard:$, ball.pos:$, vRemain:$", cGuard, ball.pos,
                         vRemain);
            // The ball did not travel what is dropped.
            travelDistance -= glm::length(vRemain);
            break;
        }
        move.posBefore = ball.pos;
        const HitInfo hit = first_hit(ball, court, vRemain);
        const std::optional<float> tExit = exit_crossing(ball, court.width, vRemain);
        if (tExit && (!hit.is_hit() || *tExit <= hit.t)) {
            // Nothing beyond the field's end reflects the ball: its path ends
            // on the exit line, and so does the distance it travelled.
            move.exit = vRemain.x < 0.0f ? ORIENT2D::LEFT : ORIENT2D::RIGHT;
            ball.pos = {exit_line_x(ball, court.width, *move.exit), ball.pos.y + *tExit * vRemain.y};
            travelDistance -= (1.0f - *tExit) * glm::length(vRemain);
            break;
        }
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
            sound(sounds::PADDLE);
            const bool left = hit.type == HIT_PADDLE_LEFT;
            deflect(ball, left ? court.paddleLeft : court.paddleRight, hit.ptHit);
            ++(left ? playStats.hitsPadLeft : playStats.hitsPadRight);
            vx::pp("PlayField::next_frame, cGuard:$, after calc, ball:$", cGuard, ball);
            vRemain = ball.dir * glm::length(rest);
        } else {
            sound(sounds::WALL);
            vx::pp("PlayField::next_frame, HIT $, ball: {$}", to_string(hit.type), ball);
            ++(hit.type == HIT_TOP ? playStats.hitsTop : playStats.hitsBottom);
            ball.dir.y = -ball.dir.y;
            vRemain = {rest.x, -rest.y};
        }
        if (vx::log::should_log(vx::log::LEVEL_DEBUG)) {
            vx::pp(4, "PlayField::next_frame, vRemain:$", vRemain);
        }
        move.oneHit = true;
    }
    return move;
}

float exit_line_x(const Ball& ball, float width, ORIENT2D::Type side) {
    const float x = width * 0.5f + ball.radius();
    return ORIENT2D::is_left(side) ? -x : x;
}

std::optional<ORIENT2D::Type> side_left(const Ball& ball, float width) {
    if (ball.pos.x <= exit_line_x(ball, width, ORIENT2D::LEFT)) {
        return ORIENT2D::LEFT;
    }
    if (ball.pos.x >= exit_line_x(ball, width, ORIENT2D::RIGHT)) {
        return ORIENT2D::RIGHT;
    }
    return std::nullopt;
}

std::optional<ORIENT2D::Type> ball_exit(const Ball& ball, const FrameMove& move, float width, bool master) {
    const std::optional<ORIENT2D::Type> side = move.exit ? move.exit : side_left(ball, width);
    if (!side) {
        return std::nullopt;
    }
    const std::string sideText = ORIENT2D::to_string(*side);
    vx::pp_empty();
    if (!move.exit) {
        vx::pp("BALL ON $ SIDE, ball.pos:$", sideText, ball.pos);
        vx::pp_error("PlayField::next_frame, BALL EXIT but no vertical cut found, posBefore:$, ball.pos:$, xHit:$",
                     move.posBefore, ball.pos, exit_line_x(ball, width, *side));
        return side;
    }
    vx::pp("MASTER:$", master);
    vx::pp("BALL ON $ SIDE, ball.pos:$", sideText, ball.pos);
    vx::pp("BALL EXIT, ptExit:$", ball.pos);
    return side;
}

}  // namespace kestrun::v5
