/*
 * Splits a player's "group:name" text at its first colon to show it. The pure name is the part
 * after the colon and the group name the part before it, and either falls back to the whole text.
 * For example, "red:ann" gives group "red" and pure name "ann".
 */
#include "kestrun/v5/Player.h"

#include "kestrun/v5/NameBounds.h"
#include "vx/str/xprint.h"

namespace kestrun::v5 {

using vx::str::qprintF;

namespace {

QStringView pure_name_of(const QString& name) {
    const qsizetype colon = name.indexOf(u':');
    return colon < 0 ? QStringView(name) : QStringView(name).mid(colon + 1);
}

}  // namespace

QString Player::to_string(vx::math::ORIENT2D::Type side) const {
    return qprintF("$, $, countPoints:$", shown_name(name), vx::math::ORIENT2D::to_string(side), countPoints);
}

QString Player::get_pure_name() const {
    return pure_name_of(name).toString();
}

QString Player::get_group_name() const {
    const qsizetype colon = name.indexOf(u':');
    // A colon at position 0 counts as no group, so ":ann" gives back ":ann" whole.
    return colon > 0 ? name.left(colon) : name;
}

QString Player::get_display_name_points() const {
    const QStringView pure = pure_name_of(name);
    // For "red:" the pure name is empty, so only the points show, for example "3".
    return pure.isEmpty() ? qprintF("$", countPoints) : qprintF("$:$", shown_name(pure), countPoints);
}

// Assigning a default Player sets the points to 0 and empties the name.
void Player::reset() {
    *this = Player();
}

}  // namespace kestrun::v5
