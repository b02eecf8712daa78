#include "kestrun/v1/Shapes.h"

namespace kestrun::v1 {

void Ball::draw(vx::qt::GPC& gpc) const { gpc.fill_rect(rect(), Qt::white); }

void Paddle::draw(vx::qt::GPC& gpc) const { gpc.fill_rect(rect(), Qt::white); }

}  // namespace kestrun::v1
