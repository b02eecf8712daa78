#pragma once
// One of the two players of a version-4 match: name, points and paddle side.

#include "vx/math/orient2d.h"

#include <QString>

namespace kestrun::v4 {

struct Player {
    int countPoints = 0;
    /// "group:name".
    QString name;
    vx::math::ORIENT2D::Type side = vx::math::ORIENT2D::LEFT;

    /// "name, SIDE, countPoints:n".
    QString to_string() const;
    void reset();
};

}  // namespace kestrun::v4
