#pragma once
// The straight path between two points; d = end - start is its direction.
// Tolerances of the orientation tests apply to unnormalised cross and dot
// products, as the callers expect.

#include "vx/math/Line.h"
#include "vx/math/tolerance.h"

#include <glm/vec2.hpp>

#include <optional>
#include <string>

namespace vx::math {

class Segment {
public:
    Segment(const glm::vec2& start, const glm::vec2& end) : start(start), end(end) {}
    Segment(float x1, float y1, float x2, float y2) : start(x1, y1), end(x2, y2) {}

    glm::vec2 dir() const { return end - start; }
    float length() const;
    /// t = 0 gives the start, t = 1 the end.
    glm::vec2 point(float t) const;
    glm::vec2 center() const;

    /// Distance to the nearest point of the segment (its ends included).
    float distance_to_point(const glm::vec2& p) const;
    /// p lies within tol of the line and, measured by the unnormalised dot
    /// product, between the ends.
    bool contains_point(const glm::vec2& p, float tol = EPSILON) const;
    /// p lies within tol of the infinite line through the segment.
    bool is_collinear(const glm::vec2& p, float tol = EPSILON) const;
    /// p is on the left-hand side looking from start to end (y up).
    bool is_left(const glm::vec2& p, float tol = EPSILON) const;
    bool is_right(const glm::vec2& p, float tol = EPSILON) const;
    bool is_valid(float tol = EPSILON) const;

    bool is_parallel(const Segment& o, float tol = EPSILON) const;
    bool is_orthogonal(const Segment& o, float tol = EPSILON) const;
    bool is_same_direction(const Segment& o, float tol = EPSILON) const;
    bool is_opposite_direction(const Segment& o, float tol = EPSILON) const;

    Line line() const { return Line::from_points(start, end); }

    /// "<x1>, <y1> === <x2>, <y2>" with two decimals each.
    std::string to_string() const;

    /// The crossing of a1-a2 with b1-b2, end points included. Segments whose
    /// direction cross product is below the float machine epsilon (an absolute
    /// threshold) never cross, even when they overlap.
    static std::optional<glm::vec2> intersects(const glm::vec2& a1, const glm::vec2& a2,
                                               const glm::vec2& b1, const glm::vec2& b2);
    std::optional<glm::vec2> intersects(const Segment& o) const;

    glm::vec2 start;
    glm::vec2 end;
};

}  // namespace vx::math
