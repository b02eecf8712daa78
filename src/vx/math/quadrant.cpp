/*
 * Names the QUADRANT codes and tests on which side of each axis a vector lies. EPSILON serves as a
 * dead band around both axes.
 */
#include "vx/math/quadrant.h"

#include "vx/math/tolerance.h"
#include "vx/str/xprint.h"

#include <array>
#include <cmath>

namespace vx::math::QUADRANT {

namespace {

// Entry i is the name of code i.
constexpr std::array<const char*, 7> kTexts{
    "TOP_RIGHT", "TOP_LEFT", "BOTTOM_LEFT", "BOTTOM_RIGHT", "ON_X_AXIS", "ON_Y_AXIS", "ORIGIN"};

}  // namespace

std::string to_string(unsigned int code) {
    if (code < kTexts.size()) {
        return kTexts[code];
    }
    return vx::str::xprintF(0, "unknown QUADRANT type:$", code);
}

// The strict comparisons leave the band [-EPSILON, EPSILON] to the axis tests. For example, x =
// 0.000005 is neither left nor right but lies on the y axis.
bool is_left(const glm::vec2& v) { return v.x < -EPSILON; }
bool is_right(const glm::vec2& v) { return v.x > EPSILON; }
bool is_top(const glm::vec2& v) { return v.y > EPSILON; }
bool is_bottom(const glm::vec2& v) { return v.y < -EPSILON; }
bool is_on_y_axis(const glm::vec2& v) { return std::abs(v.x) <= EPSILON; }
bool is_on_x_axis(const glm::vec2& v) { return std::abs(v.y) <= EPSILON; }

}  // namespace vx::math::QUADRANT
