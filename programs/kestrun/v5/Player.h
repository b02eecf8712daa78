#pragma once
// One of the two players of a match: the "group:name" text and the points of
// the current match. The play field keeps the side each plays.

#include "vx/math/orient2d.h"

#include <QString>

namespace kestrun::v5 {

struct Player {
    unsigned int countPoints = 0;
    /// "group:name"; the whole text when it holds no ":".
    QString name;

    /// "name, SIDE, countPoints:n" for the player on `side`, the name as
    /// `shown_name` shows it.
    QString to_string(vx::math::ORIENT2D::Type side) const;
    /// The part after the first ":"; the whole name without one.
    QString get_pure_name() const;
    /// The part before the first ":" when it is not empty; else the whole name.
    QString get_group_name() const;
    /// "pure:points", the pure name as `shown_name` shows it, or the points
    /// alone while the pure name is empty.
    QString get_display_name_points() const;
    void reset();
};

}  // namespace kestrun::v5
