/*
 * Builds the screen rectangles of the ball and the paddles from their centres, fills them, and
 * gives the ball a text form for stream output.
 */
#include "kestrun/v5/Ball.h"

namespace kestrun::v5 {

// The rectangle starts at the lower-left corner, since y points up: a ball of size 10 at (0, 0)
// gives (-5, -5, 10, 10).
vx::math::Rect Ball::rect() const { return {pos.x - size * 0.5f, pos.y - size * 0.5f, size, size}; }

void Ball::draw(vx::qt::GPC& gpc) const { gpc.fill_rect(rect(), Qt::white); }

std::string Ball::to_string() const { return vx::str::xprintF(0, "pos:$, dir:$, velocity:$", pos, dir, velocity); }

vx::math::Rect Paddle::rect() const { return {left(), bottom(), size.x, size.y}; }

void Paddle::draw(vx::qt::GPC& gpc) const { gpc.fill_rect(rect(), color); }

}  // namespace kestrun::v5

// Lets a Ball be written to a stream as its to_string text.
template <>
void vx::obj_to_stream<kestrun::v5::Ball>(std::ostream& out, const kestrun::v5::Ball& ball) {
    out << ball.to_string();
}
