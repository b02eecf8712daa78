/*
 * Works on p + dir * t. Validity and distance use the direction's length, and intersects solves
 * both line equations with 2D cross products.
 */
#include "vx/math/Line.h"

#include "vx/str/xprint.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace vx::math {

Line Line::from_points(const glm::vec2& a, const glm::vec2& b) { return Line(a, b - a); }

bool Line::is_valid(float tol) const { return tol * tol < glm::dot(dir, dir); }

glm::vec2 Line::point(float t) const { return dir * t + p; }

float Line::distance_to_point(const glm::vec2& q) const {
    const float length = glm::length(dir);
    if (length <= 0.0f) {
        return glm::distance(q, p);
    }
    // The cross product's magnitude is a parallelogram area, and dividing by the length gives its
    // height: dir (2,0), p at the origin, q (1,3) gives |0 - 6| / 2 = 3.
    return std::abs(dir.y * (q.x - p.x) - dir.x * (q.y - p.y)) / length;
}

std::optional<glm::vec2> Line::intersects(const Line& o) const {
    const float minLengthSquared = EPSILON * EPSILON;
    if (glm::dot(dir, dir) <= minLengthSquared || glm::dot(o.dir, o.dir) <= minLengthSquared) {
        return std::nullopt;
    }
    const float den = dir.x * o.dir.y - o.dir.x * dir.y;
    if (std::abs(den) < EPSILON) {
        return std::nullopt;
    }
    // t is the parameter along this line; the point lies on both infinite lines, even outside any
    // given points.
    const float t = ((o.p.x - p.x) * o.dir.y - (o.p.y - p.y) * o.dir.x) / den;
    return point(t);
}

std::optional<glm::vec2> Line::intersects(const glm::vec2& p1, const glm::vec2& d1,
                                          const glm::vec2& p2, const glm::vec2& d2) {
    return Line(p1, d1).intersects(Line(p2, d2));
}

std::string Line::to_string() const { return vx::str::xprintF(0, "Line{p:$, dir:$}", p, dir); }

}  // namespace vx::math
