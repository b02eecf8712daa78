/*
 * Formats a Size as text through the project's xprintF placeholder formatter.
 */
#include "vx/math/Size.h"

#include "vx/str/xprint.h"

namespace vx::math {

std::string Size::to_string() const { return vx::str::xprintF(0, "$, $", width, height); }

}  // namespace vx::math
