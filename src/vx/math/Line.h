#pragma once
// An infinite line through a point along a direction: p + dir * t.

#include "vx/math/tolerance.h"

#include <glm/vec2.hpp>

#include <optional>
#include <string>

namespace vx::math {

class Line {
public:
    Line(const glm::vec2& p, const glm::vec2& dir) : p(p), dir(dir) {}
    Line(float px, float py, float dx, float dy) : p(px, py), dir(dx, dy) {}

    /// The line through a and b, starting at a.
    static Line from_points(const glm::vec2& a, const glm::vec2& b);

    /// The direction is longer than tol.
    bool is_valid(float tol = EPSILON) const;
    glm::vec2 point(float t) const;
    /// Perpendicular distance; for a zero direction the distance to p.
    float distance_to_point(const glm::vec2& q) const;

    /// The crossing point; none when either direction is shorter than EPSILON
    /// or the lines are parallel within EPSILON.
    std::optional<glm::vec2> intersects(const Line& o) const;
    static std::optional<glm::vec2> intersects(const glm::vec2& p1, const glm::vec2& d1,
                                               const glm::vec2& p2, const glm::vec2& d2);

    /// "Line{p:<x>, <y>, dir:<x>, <y>}" with two decimals each.
    std::string to_string() const;

    glm::vec2 p;
    glm::vec2 dir;
};

}  // namespace vx::math
