#pragma once
// The ball's motion, apart from the widget that shows it: the serve, the
// frame step with its swept collision test against walls and paddle faces,
// and the ball's exit from the field. The play field calls these with its
// own members and does the rest (state bits, listeners, statistics times).
//
// Field units throughout: origin at the field's centre, y up. The ball
// counts as its centre point against walls and faces moved inward by its
// radius; a paddle face is widened by the radius at both ends. The ball has
// left the field once its centre reaches an exit line, its radius beyond
// the field's left or right edge: the whole ball then lies outside.

#include "kestrun/v5/Ball.h"
#include "kestrun/v5/HitInfo.h"
#include "vx/math/orient2d.h"

#include <QString>

#include <glm/vec2.hpp>

#include <functional>
#include <optional>

namespace kestrun::v5 {

/// Most hits handled within one frame.
inline constexpr int MAX_HITS_PER_FRAME = 8;

/// What the ball meets: the field's size and its two paddles.
struct Court {
    float width;
    float height;
    const Paddle& paddleLeft;
    const Paddle& paddleRight;
};

/// Puts the ball on the face of the serving paddle (LEFT, else RIGHT) and
/// aims it at the other paddle's face by way of the top wall. The speed is
/// left as it is. Logs the serve.
void serve_ball(Ball& ball, const Court& court, vx::math::ORIENT2D::Type side);

/// The x of the exit line on `side` of a field `width` wide.
float exit_line_x(const Ball& ball, float width, vx::math::ORIENT2D::Type side);

/// The side whose exit line the ball's centre has reached or passed.
std::optional<vx::math::ORIENT2D::Type> side_left(const Ball& ball, float width);

/// How a frame step went.
struct FrameMove {
    /// False when the step was refused (dt not above 0) or too short to move.
    bool moved = false;
    /// At least one wall or paddle hit (computing side only).
    bool oneHit = false;
    /// Where the last straight piece of the step began.
    glm::vec2 posBefore{0.0f, 0.0f};
    /// The computing side's ball reached the exit line on this side: its
    /// path ends there, on the line.
    std::optional<vx::math::ORIENT2D::Type> exit;
};

/// Moves the ball by dt seconds and adds the distance it travelled to
/// travelDistance. The computing side (master) reflects the ball off walls
/// and paddles, at most MAX_HITS_PER_FRAME times, counts the hits in
/// playStats and asks `sound` for the hit sounds; its ball's path ends where
/// it leaves the field, so a frame of any length ends a rally where short
/// frames do. The other side only moves the ball straight.
FrameMove move_ball(Ball& ball, const Court& court, float dt, bool master, float& travelDistance,
                    const std::function<void(const QString&)>& sound);

/// The side on which the ball has left the field after the step `move`, if
/// it has. Logs the exit; a ball beyond the field that no exit line crossing
/// of the step brought there is an error line.
std::optional<vx::math::ORIENT2D::Type> ball_exit(const Ball& ball, const FrameMove& move, float width, bool master);

}  // namespace kestrun::v5
