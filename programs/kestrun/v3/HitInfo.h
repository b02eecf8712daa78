#pragma once
// A collision found by the third field's swept ball step.
#include <glm/vec2.hpp>

namespace kestrun::v3 {

enum HIT_TYPE : int {
    HIT_NONE = 0,
    HIT_TOP = 1,
    HIT_BOTTOM = 2,
    HIT_PADDLE_LEFT = 3,
    HIT_PADDLE_RIGHT = 4,
};

struct HitInfo {
    HIT_TYPE type = HIT_NONE;
    /// Fraction of the tested segment; 2 means no hit.
    float t = 2.0f;
    glm::vec2 ptHit{0.0f, 0.0f};

    bool is_hit() const { return type != HIT_NONE; }

    /// Where the segment p0 -> p1 crosses the vertical segment at x from
    /// yMin to yMax; no hit for a segment parallel to it.
    static HitInfo hit_vertical(HIT_TYPE kind, const glm::vec2& p0, const glm::vec2& p1, float x, float yMin,
                                float yMax);
};

}  // namespace kestrun::v3
