#pragma once
// The pixel extent of an area being painted.

#include "vx/math/Rect.h"
#include "vx/str/xprint.h"

#include <QPoint>
#include <QPointF>
#include <QString>

#include <glm/vec2.hpp>

#include <ostream>

namespace vx::math {

class ViewPort {
public:
    ViewPort(float width, float height) : width(width), height(height) {}

    /// "<width> / <height>, aspect:<width/height>" with two decimals each; an
    /// aspect that is not finite prints as 1.
    QString to_string() const;
    /// Normalised device coordinates, y up: pixel (0, 0) maps to (-1, 1).
    glm::vec2 get_ndc(const QPoint& p) const;
    glm::vec2 middle() const { return {width * 0.5f, height * 0.5f}; }
    QPointF middle_qpoint() const { return {width * 0.5f, height * 0.5f}; }
    bool is_valid() const { return width > 0.0f && height > 0.0f; }
    explicit operator bool() const { return is_valid(); }
    Rect rect() const { return {0.0f, 0.0f, width, height}; }

    float width;
    float height;
};

}  // namespace vx::math

template <>
void vx::obj_to_stream<vx::math::ViewPort>(std::ostream& out, const vx::math::ViewPort& viewPort);
