/*
 * Finds where a ball path crosses a vertical line segment, and returns the default no-hit record
 * whenever it does not.
 */
#include "kestrun/v3/HitInfo.h"

#include "vx/log/pp.h"
#include "vx/str/xprint.h"

#include <cmath>
#include <limits>

namespace kestrun::v3 {

HitInfo HitInfo::hit_vertical(HIT_TYPE kind, const glm::vec2& p0, const glm::vec2& p1, float x, float yMin,
                              float yMax) {
    if (yMin > yMax) {
        vx::pp_error("HitInfo::hit_vertical invalid params: yMin:$ > yMax:$", yMin, yMax);
        return {};
    }
    const float dx = p1.x - p0.x;
    if (std::fabs(dx) < std::numeric_limits<float>::epsilon()) {
        return {};
    }
    const float t = (x - p0.x) / dx;
    if (t < 0.0f || t > 1.0f) {
        return {};
    }
    const float y = p0.y + t * (p1.y - p0.y);
    if (y < yMin || y > yMax) {
        return {};
    }
    // Example: p0 (0, 0), p1 (10, 5) and x 4 give t 0.4 and y 2, which is a hit at (4, 2) if 2
    // lies within [yMin, yMax].
    return {kind, t, {p0.x + t * dx, y}};
}

}  // namespace kestrun::v3
