#pragma once
// One contact of the ball's path with a wall or a paddle face, found by the
// swept test of a frame step.

#include <glm/vec2.hpp>

#include <limits>

namespace kestrun::v5 {

/// Tolerance of the ball physics: the float epsilon.
inline constexpr float PHYSICS_EPS = std::numeric_limits<float>::epsilon();

enum HIT_TYPE : unsigned int {
    HIT_NONE = 0,
    HIT_TOP = 1,
    HIT_BOTTOM = 2,
    HIT_PADDLE_LEFT = 3,
    HIT_PADDLE_RIGHT = 4,
};

/// "HIT_NONE", "HIT_TOP", ...
const char* to_string(HIT_TYPE type);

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
                                float yMax);
};

}  // namespace kestrun::v5
