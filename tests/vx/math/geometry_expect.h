/*
 * Inline helpers that check each component of a vector or rectangle with EXPECT_FLOAT_EQ, so a
 * failure names the exact component and only a few units of float rounding are tolerated.
 */
#pragma once
// Float comparisons of the geometry tests.

#include "vx/math/Rect.h"

#include <gtest/gtest.h>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace vx::test {

inline void expect_vec(const glm::vec2& actual, float x, float y) {
    EXPECT_FLOAT_EQ(actual.x, x);
    EXPECT_FLOAT_EQ(actual.y, y);
}

inline void expect_vec(const glm::vec3& actual, float x, float y, float z) {
    EXPECT_FLOAT_EQ(actual.x, x);
    EXPECT_FLOAT_EQ(actual.y, y);
    EXPECT_FLOAT_EQ(actual.z, z);
}

inline void expect_rect(const vx::math::Rect& actual, float x, float y, float width, float height) {
    EXPECT_FLOAT_EQ(actual.x, x);
    EXPECT_FLOAT_EQ(actual.y, y);
    EXPECT_FLOAT_EQ(actual.width, width);
    EXPECT_FLOAT_EQ(actual.height, height);
}

}  // namespace vx::test
