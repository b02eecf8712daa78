/*
 * Converts the four ORIENT2D values to and from their fixed texts and answers opposite and kind
 * queries. The text table is indexed by enum value, so its order must match the enum. Unknown
 * numbers or texts log an error, and from_string and get_opposite then fall back to LEFT.
 */
#include "vx/math/orient2d.h"

#include "vx/log/pp.h"
#include "vx/str/xprint.h"

#include <array>

namespace vx::math::ORIENT2D {

namespace {

// Entry i is the text of enum value i.
constexpr std::array<const char*, 4> kTexts{"LEFT", "RIGHT", "UP", "DOWN"};

}  // namespace

std::string to_string(unsigned int type) {
    if (type < kTexts.size()) {
        return kTexts[type];
    }
    return vx::str::xprintF(0, "ORIENT2D-type-unknown:$", type);
}

Type from_string(const std::string& text) {
    // The match must be exact, including case and blanks.
    for (unsigned int type = 0; type < kTexts.size(); ++type) {
        if (text == kTexts[type]) {
            return static_cast<Type>(type);
        }
    }
    vx::pp_error("ORIENT2D::from_string, cannot parse <<<$>>>", text);
    // LEFT is also a valid result, so a parse failure cannot be told apart from the return value
    // alone.
    return LEFT;
}

Type get_opposite(unsigned int type) {
    switch (type) {
    case LEFT:
        return RIGHT;
    case RIGHT:
        return LEFT;
    case UP:
        return DOWN;
    case DOWN:
        return UP;
    default:
        vx::pp_error("ORIENT2D::get_opposite, type:$ is unknown, return LEFT (default)", type);
        return LEFT;
    }
}

bool is_left(unsigned int type) { return type == LEFT; }
bool is_right(unsigned int type) { return type == RIGHT; }
bool is_up(unsigned int type) { return type == UP; }
bool is_down(unsigned int type) { return type == DOWN; }

}  // namespace vx::math::ORIENT2D
