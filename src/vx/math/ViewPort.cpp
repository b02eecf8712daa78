/*
 * Formats a viewport for logs and maps pixel positions to normalised device coordinates. The
 * obj_to_stream specialisation lets xprint placeholders print a ViewPort.
 */
#include "vx/math/ViewPort.h"

#include <cmath>

namespace vx::math {

QString ViewPort::to_string() const {
    // A zero height gives an infinite or NaN ratio.
    float aspect = width / height;
    if (!std::isfinite(aspect)) {
        aspect = 1.0f;
    }
    return QString::asprintf("%2.2f / %2.2f, aspect:%2.2f", static_cast<double>(width),
                             static_cast<double>(height), static_cast<double>(aspect));
}

glm::vec2 ViewPort::get_ndc(const QPoint& p) const {
    // Example: width 800 and pixel x 400 give 0. Pixel y grows downward, hence 1 minus.
    return {(2.0f * static_cast<float>(p.x())) / width - 1.0f,
            1.0f - (2.0f * static_cast<float>(p.y())) / height};
}

}  // namespace vx::math

template <>
void vx::obj_to_stream<vx::math::ViewPort>(std::ostream& out, const vx::math::ViewPort& viewPort) {
    out << viewPort.to_string().toStdString();
}
