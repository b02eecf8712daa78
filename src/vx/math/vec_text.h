#pragma once
// The compact text of GLM vectors: components joined by a comma, no blanks,
// each as a default-formatted float (six significant digits). Play messages
// carry vectors in this form between two programs, so it is written and read
// in the classic locale whatever the process locale is.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <string>

namespace vx::math {

/// "x,y", e.g. "12.5,-3" or "1.23457e+06,0".
std::string to_string(const glm::vec2& v);
/// "x,y,z".
std::string to_string(const glm::vec3& v);

/// Reads a number, a comma and a number (blanks before each item skipped,
/// anything after the last number ignored); `def` when that fails.
glm::vec2 from_string(const std::string& text, const glm::vec2& def);
/// The same with three numbers.
glm::vec3 from_string(const std::string& text, const glm::vec3& def);

}  // namespace vx::math
