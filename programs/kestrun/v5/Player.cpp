#include "kestrun/v5/Player.h"

#include "vx/str/xprint.h"

namespace kestrun::v5 {

using vx::str::qprintF;

QString Player::to_string() const {
    return qprintF("$, $, countPoints:$", name, vx::math::ORIENT2D::to_string(side), countPoints);
}

QString Player::get_pure_name() const {
    const qsizetype colon = name.indexOf(u':');
    return colon < 0 ? name : name.mid(colon + 1);
}

QString Player::get_group_name() const {
    const qsizetype colon = name.indexOf(u':');
    return colon > 0 ? name.left(colon) : name;
}

QString Player::get_display_name_points() const {
    const QString pure = get_pure_name();
    return pure.isEmpty() ? qprintF("$", countPoints) : qprintF("$:$", pure, countPoints);
}

void Player::reset() {
    *this = Player();
}

}  // namespace kestrun::v5
