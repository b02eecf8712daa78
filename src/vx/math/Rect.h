#pragma once
// Float rectangle with the y axis pointing up: (x, y) is the bottom-left
// corner, top() is y + height. Nothing keeps width or height non-negative;
// normalized() makes them so.

#include "vx/math/GResultArray.h"
#include "vx/math/Segment.h"
#include "vx/math/Size.h"
#include "vx/math/tolerance.h"
#include "vx/str/xprint.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace vx::math {

/// One crossing of a path with a rectangle's border.
struct RectHit {
    glm::vec2 point;
    /// Compass code of the side or corner the point lies on (see Rect).
    std::uint32_t compass;
    /// Position along the path: 0 at its start, 1 at its end.
    float t;
};

class Rect {
public:
    /// Compass codes, clockwise from the top.
    enum Compass : std::uint32_t {
        NORTH = 0,
        NORTH_EAST = 1,
        EAST = 2,
        SOUTH_EAST = 3,
        SOUTH = 4,
        SOUTH_WEST = 5,
        WEST = 6,
        NORTH_WEST = 7,
    };

    Rect() = default;
    Rect(float x, float y, float width, float height) : x(x), y(y), width(width), height(height) {}
    Rect(const glm::vec2& pos, const glm::vec2& size) : Rect(pos.x, pos.y, size.x, size.y) {}
    Rect(const glm::vec2& pos, const Size& size) : Rect(pos.x, pos.y, size.width, size.height) {}

    /// The rectangle spanned by two opposite corners given in any order.
    static Rect from_positions(const glm::vec2& a, const glm::vec2& b);

    glm::vec2 pos() const { return {x, y}; }
    Size size() const { return {width, height}; }
    float left() const { return x; }
    float right() const { return x + width; }
    float top() const { return y + height; }
    float bottom() const { return y; }
    glm::vec2 top_left() const { return {x, y + height}; }
    glm::vec2 top_right() const { return {x + width, y + height}; }
    glm::vec2 bottom_left() const { return {x, y}; }
    glm::vec2 bottom_right() const { return {x + width, y}; }
    glm::vec2 center() const { return {width * 0.5f + x, height * 0.5f + y}; }
    /// (0, 0) is the bottom-left, (1, 1) the top-right corner.
    glm::vec2 point(float u, float v) const { return {u * width + x, v * height + y}; }
    /// The point of a compass code; an unknown code logs and gives top_left().
    glm::vec2 pos_compass(unsigned int code) const;
    float area() const { return width * height; }
    float perimeter() const { return (width + height) * 2.0f; }

    Segment line_top() const { return {top_left(), top_right()}; }
    Segment line_right() const { return {top_right(), bottom_right()}; }
    Segment line_bottom() const { return {bottom_left(), bottom_right()}; }
    Segment line_left() const { return {top_left(), bottom_left()}; }

    // A NaN coordinate makes contains() false but overlaps(), intersects() and
    // touches() true: none of their excluding conditions holds.
    bool contains(const glm::vec2& p, float tol = EPSILON) const;
    bool contains(const Rect& r, float tol = EPSILON) const;
    bool contains_on_border(const glm::vec2& p, float tol = EPSILON) const;
    /// The interiors share area; rectangles that only touch do not overlap.
    bool overlaps(const Rect& r) const;
    /// Closed rectangles meet; touching edges or corners count.
    bool intersects(const Rect& r) const;
    bool touches(const Rect& r, float tol = EPSILON) const;
    /// An end point lies inside (within tol) or the path crosses an edge.
    bool intersects(const Segment& s, float tol = EPSILON) const;
    bool is_valid(float tol = EPSILON) const;
    bool is_empty() const;
    bool is_empty(float tol) const;
    /// Width and height are both positive.
    explicit operator bool() const;

    void move(const glm::vec2& d);
    void set_center(const glm::vec2& c);

    Rect moved(const glm::vec2& d) const;
    /// Moves each edge by its own amount in the y-up sense.
    Rect adjusted(float d_left, float d_top, float d_right, float d_bottom) const;
    Rect shrinked(float d) const;
    Rect expanded(float d) const;
    /// adjusted_ratio with a percentage instead of a ratio.
    Rect adjusted_percent(float p) const;
    /// adjusted(e, f, -e, -f) with e = q * width and f = q * height: narrower
    /// but taller. Callers rely on exactly this shape.
    Rect adjusted_ratio(float q) const;
    Rect normalized() const;
    /// The common part; disjoint rectangles give a zero-size rectangle at the
    /// lower-left corner of the would-be intersection.
    Rect intersection(const Rect& r) const;
    /// The bounding rectangle of both, with no emptiness test.
    Rect united(const Rect& r) const;

    glm::vec2 closest_point(const glm::vec2& p) const;
    float distance_to_point(const glm::vec2& p) const;

    /// Every crossing of s with the border: start point, end point, then the
    /// top, right, bottom and left edges; a point already listed under the same
    /// compass code (within EPSILON) is not repeated.
    vx::GResultArray<RectHit> get_intersections(const Segment& s) const;
    /// The crossing with the smallest t; the earliest of equal ones.
    std::optional<RectHit> get_first_intersection(const Segment& s) const;

    /// "<x>, <y>, <width>, <height>" with two decimals each.
    std::string to_string() const;

    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

}  // namespace vx::math

template <>
void vx::obj_to_stream<vx::math::Rect>(std::ostream& out, const vx::math::Rect& rect);
