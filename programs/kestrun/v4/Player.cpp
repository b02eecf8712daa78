/*
 * Formats a player as one log line, and resets a player by assigning a default-constructed Player.
 */
#include "kestrun/v4/Player.h"

#include "vx/str/xprint.h"

namespace kestrun::v4 {

QString Player::to_string() const {
    return vx::str::qprintF("$, $, countPoints:$", name, vx::math::ORIENT2D::to_string(side), countPoints);
}

void Player::reset() { *this = Player(); }

}  // namespace kestrun::v4
