#pragma once
// Puts a game window back into a fresh start between two fuzz inputs, so that
// one window serves every input: the play field's rally, sides, ball and
// paddles, the statistics, both players, the group's list and the match, as
// a window stands before its first login.

#include "vx/math/orient2d.h"

#include <QtGlobal>

namespace kestrun::v5 {
class Window;
}

namespace vx::fuzz {

/// `matchSeed` seeds the tokens of the matches the window opens, so that a
/// run repeats them; the window plays `sideOwn` and its ball crosses the field
/// in `travelMs`.
void reset_window(kestrun::v5::Window& window, int travelMs, quint32 matchSeed, vx::math::ORIENT2D::Type sideOwn);

}  // namespace vx::fuzz
