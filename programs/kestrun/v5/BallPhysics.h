#pragma once
// The ball's motion, apart from the widget that shows it: the serve, the
// frame step with its swept collision test against walls and paddle faces,
// and the ball's exit from the field. The play field calls these with its
// own members and does the rest (state bits, listeners, statistics times).
//
// Field units throughout: origin at the field's centre, y up. The ball
// counts as its centre point against walls and faces moved inward by its
// radius; a paddle face is widened by the radius at both ends.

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

/// How a frame step went.
struct FrameMove {
    /// False when the step was refused (dt not above 0) or too short to move.
    bool moved = false;
    /// At least one wall or paddle hit (computing side only).
    bool oneHit = false;
    /// Where the last straight piece of the step began.
    glm::vec2 posBefore{0.0f, 0.0f};
};

/// Moves the ball by dt seconds and adds the distance to travelDistance.
/// The computing side (master) reflects the ball off walls and paddles, at
/// most MAX_HITS_PER_FRAME times, counts the hits in playStats and asks
/// `sound` for the hit sounds; the other side only moves the ball straight.
FrameMove move_ball(Ball& ball, const Court& court, float dt, bool master, float& travelDistance,
                    const std::function<void(const QString&)>& sound);

/// The side on which the whole ball has left the field, if it has. Takes the
/// travel beyond the exit line (radius outside the edge) back out of
/// travelDistance, along the piece that began at posBefore. Logs the exit.
std::optional<vx::math::ORIENT2D::Type> ball_exit(const Ball& ball, const glm::vec2& posBefore, float width,
                                                  bool master, float& travelDistance);

}  // namespace kestrun::v5
