#pragma once
// The tolerance the geometry area applies wherever a caller passes none.

namespace vx::math {

/// The single-precision value nearest to 1e-5.
inline constexpr float EPSILON = 1e-5f;

}  // namespace vx::math
