#pragma once
// Sides of the play field and vertical directions. The four texts travel in
// play messages as side values, so they must never change.

#include <cstdint>
#include <string>

namespace vx::math::ORIENT2D {

enum Type : std::uint32_t {
    LEFT = 0,
    RIGHT = 1,
    UP = 2,
    DOWN = 3,
};

/// "LEFT", "RIGHT", "UP", "DOWN"; "ORIENT2D-type-unknown:<n>" for any other number.
std::string to_string(unsigned int type);

/// The value whose text is exactly `text`; otherwise logs an error and gives LEFT.
Type from_string(const std::string& text);

/// LEFT <-> RIGHT, UP <-> DOWN; any other number logs an error and gives LEFT.
Type get_opposite(unsigned int type);

bool is_left(unsigned int type);
bool is_right(unsigned int type);
bool is_up(unsigned int type);
bool is_down(unsigned int type);

}  // namespace vx::math::ORIENT2D
