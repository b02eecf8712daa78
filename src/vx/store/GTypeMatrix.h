#pragma once
// The 4x4 float matrix of GLM as a stored record (type 500, sixteen floats
// column after column). Including this header registers it.

#include "vx/store/GType.h"

#include <glm/mat4x4.hpp>

namespace vx::store {

template <>
struct gtype_traits<glm::mat4> {
    static constexpr quint32 id = 500;

    static QByteArray to_bytes(const glm::mat4& matrix);
    static void from_bytes(const QByteArray& bytes, glm::mat4& matrix);
    /// The values are not shown.
    static QString to_string(const glm::mat4&) { return QStringLiteral("Matrix4"); }
};

[[maybe_unused]] static const bool reg_matrix4 = (register_gtype<glm::mat4>(), true);

}  // namespace vx::store
