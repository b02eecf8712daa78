#pragma once
// Where a vector lies relative to the origin (y axis up). A small band of
// EPSILON around each axis counts as "on the axis", and the axis codes win
// over the quadrants.

#include <glm/vec2.hpp>

#include <cstdint>
#include <string>

namespace vx::math::QUADRANT {

enum Type : std::uint32_t {
    TOP_RIGHT = 0,
    TOP_LEFT = 1,
    BOTTOM_LEFT = 2,
    BOTTOM_RIGHT = 3,
    ON_X_AXIS = 4,
    ON_Y_AXIS = 5,
    ORIGIN = 6,
};

/// The code's name; "unknown QUADRANT type:<n>" for any other number.
std::string to_string(unsigned int code);

// Comparisons with a NaN component are false, so such a vector is on no side
// and on no axis.
bool is_left(const glm::vec2& v);
bool is_right(const glm::vec2& v);
bool is_top(const glm::vec2& v);
bool is_bottom(const glm::vec2& v);
bool is_on_y_axis(const glm::vec2& v);
bool is_on_x_axis(const glm::vec2& v);

}  // namespace vx::math::QUADRANT
