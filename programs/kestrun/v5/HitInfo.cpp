/*
 * Names hit types for logs and finds where one straight ball step crosses a vertical segment;
 * every miss returns a default HitInfo, with no hit type and t of 2.
 */
#include "kestrun/v5/HitInfo.h"

#include "vx/log/pp.h"

#include <cmath>

namespace kestrun::v5 {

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

HitInfo HitInfo::hit_vertical(HIT_TYPE type, const glm::vec2& a, const glm::vec2& b, float xHit, float yMin,
                              float yMax) {
    if (yMin > yMax) {
        vx::pp_error("HitInfo::hit_vertical invalid params: yMin:$ > yMax:$", yMin, yMax);
        return {};
    }
    const float dx = b.x - a.x;
    if (std::fabs(dx) < PHYSICS_EPS) {
        return {};
    }
    // t is the step's fraction at xHit: from a.x 0 to b.x 10, an xHit of 4 gives t 0.4; a t
    // outside 0..1 means the crossing lies beyond the step.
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

}  // namespace kestrun::v5
