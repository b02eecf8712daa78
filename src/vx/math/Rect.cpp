/*
 * Axis-aligned rectangle with y growing upward: x, y is the lower-left corner and y + height the
 * top. Containment tests come in strict and tolerant forms. get_intersections collects the points
 * where a segment meets the border, each with a compass code and its parameter along the segment,
 * and get_first_intersection picks the one with the smallest parameter.
 */
#include "vx/math/Rect.h"

#include "vx/log/pp.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace vx::math {

Rect Rect::from_positions(const glm::vec2& a, const glm::vec2& b) {
    const float left = std::min(a.x, b.x);
    const float bottom = std::min(a.y, b.y);
    // Taking min and max on each axis makes the corner order irrelevant: (3,1) and (1,4) give 1,
    // 1, 2, 3.
    return {left, bottom, std::max(a.x, b.x) - left, std::max(a.y, b.y) - bottom};
}

glm::vec2 Rect::pos_compass(unsigned int code) const {
    switch (code) {
    case NORTH:
        return {width * 0.5f + x, y + height};
    case NORTH_EAST:
        return {x + width, y + height};
    case EAST:
        return {x + width, height * 0.5f + y};
    case SOUTH_EAST:
        return {x + width, y};
    case SOUTH:
        return {width * 0.5f + x, y};
    case SOUTH_WEST:
        return {x, y};
    case WEST:
        return {x, height * 0.5f + y};
    case NORTH_WEST:
        return {x, y + height};
    default:
        // An unknown code is reported at error level and gets the north-west corner.
        vx::pp_error("Rect::pos_compass, compass:$ unknown ! - must be 0...7", code);
        return {x, y + height};
    }
}

bool Rect::contains(const glm::vec2& p, float tol) const {
    // Borders count as inside, widened by tol on every side.
    return p.x >= x - tol && p.x <= (x + width) + tol && p.y >= y - tol && p.y <= (y + height) + tol;
}

bool Rect::contains(const Rect& r, float tol) const {
    return r.x >= x - tol && r.x + r.width <= (x + width) + tol && r.y >= y - tol &&
           r.y + r.height <= (y + height) + tol;
}

bool Rect::contains_on_border(const glm::vec2& p, float tol) const {
    // The point must be inside within tol, and within tol of at least one of the four edge lines.
    return contains(p, tol) &&
           (std::abs(p.x - x) <= tol || std::abs(p.x - (x + width)) <= tol ||
            std::abs(p.y - (y + height)) <= tol || std::abs(p.y - y) <= tol);
}

// 0,0,1,1 and 1,0,1,1 share only an edge: overlaps is false there, intersects (strict >) is true,
// and touches also accepts gaps up to tol.
bool Rect::overlaps(const Rect& r) const {
    return !(r.x >= x + width || x >= r.x + r.width || r.y >= y + height || y >= r.y + r.height);
}

bool Rect::intersects(const Rect& r) const {
    return !(r.x > x + width || x > r.x + r.width || r.y > y + height || y > r.y + r.height);
}

bool Rect::touches(const Rect& r, float tol) const {
    return !(r.x > (x + width) + tol || x - tol > r.x + r.width || r.y > (y + height) + tol ||
             y - tol > r.y + r.height);
}

bool Rect::intersects(const Segment& s, float tol) const {
    // A segment with an end inside counts even though it crosses no edge.
    if (contains(s.start, tol) || contains(s.end, tol)) {
        return true;
    }
    for (const Segment& edge : {line_top(), line_bottom(), line_left(), line_right()}) {
        if (edge.intersects(s)) {
            return true;
        }
    }
    return false;
}

// Only sizes below -tol are invalid; a zero size is valid but empty.
bool Rect::is_valid(float tol) const { return width >= -tol && height >= -tol; }

bool Rect::is_empty() const { return width <= 0.0f || height <= 0.0f; }

bool Rect::is_empty(float tol) const { return width <= tol || height <= tol; }

Rect::operator bool() const { return !is_empty() && is_valid(EPSILON); }

void Rect::move(const glm::vec2& d) {
    x += d.x;
    y += d.y;
}

void Rect::set_center(const glm::vec2& c) {
    x = c.x - width * 0.5f;
    y = c.y - height * 0.5f;
}

Rect Rect::moved(const glm::vec2& d) const { return {x + d.x, y + d.y, width, height}; }

Rect Rect::adjusted(float d_left, float d_top, float d_right, float d_bottom) const {
    const float left = x + d_left;
    const float bottom = y + d_bottom;
    const float right = x + width + d_right;
    const float top = y + height + d_top;
    // A positive delta moves its edge toward +x or +y: adjusted(1, 0, 0, 0) on 0,0,4,4 gives
    // 1,0,3,4.
    return {left, bottom, right - left, top - bottom};
}

Rect Rect::shrinked(float d) const {
    // Each edge moves inward by d, so the width drops by 2d and turns negative once d exceeds half
    // of it.
    return {x + d, y + d, (x + width - d) - (x + d), (y + height - d) - (y + d)};
}

Rect Rect::expanded(float d) const {
    return {x - d, y - d, (x + width + d) - (x - d), (y + height + d) - (y - d)};
}

Rect Rect::adjusted_percent(float p) const { return adjusted_ratio(p / 100.0f); }

Rect Rect::adjusted_ratio(float q) const {
    const float e = q * width;
    const float f = q * height;
    return adjusted(e, f, -e, -f);
}

// A negative size marks the opposite corner: 5, 0, -3, 2 becomes 2, 0, 3, 2.
Rect Rect::normalized() const {
    Rect r = *this;
    if (r.width < 0.0f) {
        r.x += r.width;
        r.width = -r.width;
    }
    if (r.height < 0.0f) {
        r.y += r.height;
        r.height = -r.height;
    }
    return r;
}

Rect Rect::intersection(const Rect& r) const {
    const glm::vec2 lower(std::max(x, r.x), std::max(y, r.y));
    const glm::vec2 upper(std::min(x + width, r.x + r.width), std::min(y + height, r.y + r.height));
    // Disjoint rectangles give a zero-sized rect at the lower corner of the overlap box, never a
    // negative size.
    if (lower.x > upper.x || lower.y > upper.y) {
        return {lower.x, lower.y, 0.0f, 0.0f};
    }
    return {lower.x, lower.y, upper.x - lower.x, upper.y - lower.y};
}

Rect Rect::united(const Rect& r) const {
    const float left = std::min(x, r.x);
    const float bottom = std::min(y, r.y);
    return {left, bottom, std::max(x + width, r.x + r.width) - left,
            std::max(y + height, r.y + r.height) - bottom};
}

glm::vec2 Rect::closest_point(const glm::vec2& p) const {
    const Rect n = normalized();
    // Normalizing first keeps clamp's low bound at or below its high bound when a size is
    // negative.
    return {std::clamp(p.x, n.left(), n.right()), std::clamp(p.y, n.bottom(), n.top())};
}

float Rect::distance_to_point(const glm::vec2& p) const { return glm::distance(p, closest_point(p)); }

vx::GResultArray<RectHit> Rect::get_intersections(const Segment& s) const {
    vx::GResultArray<RectHit> hits;
    const glm::vec2 d = s.dir();
    const float lengthSquared = glm::dot(d, d);

    const auto add_hit = [&](const glm::vec2& q) {
        const bool onRight = std::abs(q.x - (x + width)) <= EPSILON;
        const bool onTop = std::abs(q.y - (y + height)) <= EPSILON;
        const bool onBottom = std::abs(q.y - y) <= EPSILON;
        const bool onLeft = std::abs(q.x - x) <= EPSILON;
        std::uint32_t code = NORTH;
        // Corners are tested first so they get their diagonal code; a point on no edge keeps
        // NORTH.
        if (onRight && onTop) {
            code = NORTH_EAST;
        } else if (onBottom && onRight) {
            code = SOUTH_EAST;
        } else if (onBottom && onLeft) {
            code = SOUTH_WEST;
        } else if (onTop) {
            code = onLeft ? NORTH_WEST : NORTH;
        } else if (onRight) {
            code = EAST;
        } else if (onBottom) {
            code = SOUTH;
        } else if (onLeft) {
            code = WEST;
        }
        // A path through a corner crosses two edges there, and an end point on
        // the border is crossed by its own edge again: list such a point once.
        for (const RectHit& hit : hits) {
            if (hit.compass == code && glm::distance(hit.point, q) <= EPSILON) {
                return;
            }
        }
        // t is the point's projection on the segment, 0 at start and 1 at end; when the squared
        // length is below EPSILON, every t is 0.
        const float t = lengthSquared < EPSILON ? 0.0f : glm::dot(q - s.start, d) / lengthSquared;
        hits.push_back({q, code, t});
    };

    // End points on the border go in before the edge crossings, so a later crossing with the same
    // code at the same place is dropped.
    if (contains_on_border(s.start, EPSILON)) {
        add_hit(s.start);
    }
    if (contains_on_border(s.end, EPSILON)) {
        add_hit(s.end);
    }
    for (const Segment& edge : {line_top(), line_right(), line_bottom(), line_left()}) {
        if (const auto crossing = edge.intersects(s)) {
            add_hit(*crossing);
        }
    }
    return hits;
}

std::optional<RectHit> Rect::get_first_intersection(const Segment& s) const {
    std::optional<RectHit> first;
    for (const RectHit& hit : get_intersections(s)) {
        // On equal t, the hit listed first is kept.
        if (!first || hit.t < first->t) {
            first = hit;
        }
    }
    return first;
}

std::string Rect::to_string() const { return vx::str::xprintF(0, "$, $, $, $", x, y, width, height); }

}  // namespace vx::math

template <>
void vx::obj_to_stream<vx::math::Rect>(std::ostream& out, const vx::math::Rect& rect) {
    out << rect.to_string();
}
