#pragma once
// The two kinds of bodies on the play field: the ball and the paddles. Both
// live in field units (origin at the field's centre, y up).

#include "vx/math/Rect.h"
#include "vx/qt/components/GPC.h"
#include "vx/str/xprint.h"

#include <QColor>

#include <glm/vec2.hpp>

#include <ostream>
#include <string>

namespace kestrun::v5 {

struct Ball {
    /// Centre of the ball.
    glm::vec2 pos{0.0f, 0.0f};
    /// Unit direction of travel: (4, 1) normalised.
    glm::vec2 dir{0.97014254f, 0.24253564f};
    /// Field units per second: the field width over the travel time.
    float velocity = 160.0f;
    /// Side of the ball's square; the physics uses half of it as radius.
    float size = 10.0f;

    float radius() const { return size * 0.5f; }
    vx::math::Rect rect() const;
    /// Fills the ball's square in white.
    void draw(vx::qt::GPC& gpc) const;

    bool is_dir_left() const { return dir.x < 0.0f; }
    bool is_dir_right() const { return dir.x > 0.0f; }
    bool is_dir_up() const { return dir.y > 0.0f; }
    bool is_dir_down() const { return dir.y < 0.0f; }

    /// "pos:$, dir:$, velocity:$", vectors and speed with two decimals.
    std::string to_string() const;
};

struct Paddle {
    /// Centre of the paddle.
    glm::vec2 pos{0.0f, 0.0f};
    /// Width and height.
    glm::vec2 size{10.0f, 80.0f};
    std::string name;
    QColor color{Qt::white};

    vx::math::Rect rect() const;
    /// Fills the paddle's rectangle in its colour.
    void draw(vx::qt::GPC& gpc) const;
    float left() const { return pos.x - size.x * 0.5f; }
    float right() const { return pos.x + size.x * 0.5f; }
    float bottom() const { return pos.y - size.y * 0.5f; }
    float top() const { return pos.y + size.y * 0.5f; }
};

}  // namespace kestrun::v5

template <>
void vx::obj_to_stream<kestrun::v5::Ball>(std::ostream& out, const kestrun::v5::Ball& ball);
