/*
 * Implements the geometric queries of Segment: measures, point-on-segment and side tests,
 * direction comparisons, and the crossing of two segments. Nearly every test works on the
 * direction d = end - start and the local 2D cross product. Tolerances therefore compare against
 * unnormalised products, except where is_collinear scales them by the length. The static
 * intersects solves for both segments' parameters at once, and the member form passes its end
 * points to it.
 */
#include "vx/math/Segment.h"

#include "vx/str/xprint.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vx::math {

namespace {

// The z part of the 3D cross product: positive when v turns counter-clockwise from u (y up) and
// zero when they are parallel. Example: cross((1,0),(0,1)) = 1.
float cross(const glm::vec2& u, const glm::vec2& v) { return u.x * v.y - u.y * v.x; }

}  // namespace

float Segment::length() const { return glm::length(dir()); }

glm::vec2 Segment::point(float t) const { return dir() * t + start; }

glm::vec2 Segment::center() const { return {(start.x + end.x) * 0.5f, (start.y + end.y) * 0.5f}; }

// Projects p onto the line and clamps the parameter to [0, 1] so the nearest point stays on the
// segment. Example: (0,0)-(2,0) and p (3,1) give t = 1.5, clamped to 1, point (2,0), distance 1.
float Segment::distance_to_point(const glm::vec2& p) const {
    const glm::vec2 d = dir();
    const float lengthSquared = glm::dot(d, d);
    // A zero-length segment has no direction to project on, so the distance is to its single
    // point.
    if (lengthSquared <= 0.0f) {
        return glm::distance(p, start);
    }
    float t = glm::dot(p - start, d) / lengthSquared;
    t = std::min(1.0f, t);
    if (t < 0.0f) {
        t = 0.0f;
    }
    return glm::distance(p, d * t + start);
}

bool Segment::contains_point(const glm::vec2& p, float tol) const {
    if (!is_collinear(p, tol)) {
        return false;
    }
    const glm::vec2 d = dir();
    const float lengthSquared = glm::dot(d, d);
    // A segment of length 0 is a point, which is_collinear has measured.
    if (lengthSquared == 0.0f) {
        return true;
    }
    // s is the projection length times the segment length, so the range and tol are in
    // squared-length units. Example: (0,0)-(2,0) and p (1,0) give s = 2 within [-tol, 4 + tol].
    const float s = glm::dot(d, p - start);
    return s >= -tol && s <= lengthSquared + tol;
}

bool Segment::is_collinear(const glm::vec2& p, float tol) const {
    const float len = length();
    if (len == 0.0f) {
        return glm::distance(p, start) <= tol;
    }
    // |cross| equals the perpendicular distance times len, so scaling tol by len turns this into a
    // distance test.
    return std::abs(cross(dir(), p - start)) <= len * tol;
}

// tol applies to the raw cross product, so points close to the line are neither left nor right.
bool Segment::is_left(const glm::vec2& p, float tol) const { return cross(dir(), p - start) > tol; }

bool Segment::is_right(const glm::vec2& p, float tol) const { return cross(dir(), p - start) < -tol; }

bool Segment::is_valid(float tol) const { return length() > tol; }

bool Segment::is_parallel(const Segment& o, float tol) const {
    // The raw cross product grows with both lengths, so the same tol allows a smaller angle
    // between long segments.
    return std::abs(cross(dir(), o.dir())) <= tol;
}

bool Segment::is_orthogonal(const Segment& o, float tol) const {
    return std::abs(glm::dot(dir(), o.dir())) <= tol;
}

bool Segment::is_same_direction(const Segment& o, float tol) const {
    // Among parallel segments, the sign of the dot product separates same from opposite direction.
    // A zero-length direction gives dot 0 and fails both tests.
    return glm::dot(dir(), o.dir()) > 0.0f && is_parallel(o, tol);
}

bool Segment::is_opposite_direction(const Segment& o, float tol) const {
    return glm::dot(dir(), o.dir()) < 0.0f && is_parallel(o, tol);
}

std::string Segment::to_string() const { return vx::str::xprintF(0, "$ === $", start, end); }

std::optional<glm::vec2> Segment::intersects(const glm::vec2& a1, const glm::vec2& a2,
                                             const glm::vec2& b1, const glm::vec2& b2) {
    const glm::vec2 d1 = a2 - a1;
    const glm::vec2 d2 = b2 - b1;
    // den is the cross product of the directions. Near zero, the segments are parallel or
    // degenerate and have no single crossing.
    const float den = d1.x * d2.y - d2.x * d1.y;
    if (std::abs(den) < std::numeric_limits<float>::epsilon()) {
        return std::nullopt;
    }
    const glm::vec2 e = b1 - a1;
    // Cramer's rule for a1 + t*d1 = b1 + u*d2. Example: (0,0)-(2,0) with (1,-1)-(1,1) gives den =
    // 4, e = (1,-1), t = 0.5, u = 0.5, point (1,0).
    const float t = (e.x * d2.y - e.y * d2.x) / den;
    const float u = (e.x * d1.y - e.y * d1.x) / den;
    // Written as the positive test so that a NaN parameter gives no crossing.
    if (!(t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f)) {
        return std::nullopt;
    }
    // The point is computed on the first segment.
    return glm::vec2(a1.x + d1.x * t, a1.y + d1.y * t);
}

std::optional<glm::vec2> Segment::intersects(const Segment& o) const {
    return intersects(start, end, o.start, o.end);
}

}  // namespace vx::math
