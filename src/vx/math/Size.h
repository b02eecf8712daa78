#pragma once
// A width and a height: the size part of a rectangle, the extent of a text.

#include <glm/vec2.hpp>

#include <string>

namespace vx::math {

class Size {
public:
    Size() = default;
    Size(float width, float height) : width(width), height(height) {}
    explicit Size(const glm::vec2& v) : width(v.x), height(v.y) {}

    glm::vec2 to_vec() const { return {width, height}; }

    /// "<width>, <height>" with two decimals each.
    std::string to_string() const;

    float width = 0.0f;
    float height = 0.0f;
};

}  // namespace vx::math
