/*
 * Checks the QUADRANT code texts and the side and axis tests of a point. A coordinate within 1e-5
 * of zero counts as lying on the axis and on neither side.
 */
#include "vx/math/quadrant.h"

#include "support/LoggedTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Q = vx::math::QUADRANT;

namespace {

class Quadrant : public vx::test::LoggedTest {};

}  // namespace

TEST_F(Quadrant, CodeTextsAreReturnedWithoutLogging) {
    const char* expected[] = {"TOP_RIGHT", "TOP_LEFT",  "BOTTOM_LEFT", "BOTTOM_RIGHT",
                              "ON_X_AXIS", "ON_Y_AXIS", "ORIGIN"};
    // Codes 0 to 6 each have a fixed text; any larger code gets its number in the text, and no log
    // line is written.
    for (unsigned int code = 0; code < 7; ++code) {
        EXPECT_EQ(Q::to_string(code), expected[code]);
    }
    EXPECT_EQ(Q::to_string(7), "unknown QUADRANT type:7");
    EXPECT_EQ(Q::to_string(4294967295u), "unknown QUADRANT type:4294967295");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(Quadrant, SideAndAxisTestsAroundTheToleranceBand) {
    const float eps = 1e-5f;
    // The first float above eps marks the edge of the band: eps itself counts as on the axis, and
    // this value does not.
    const float above = std::nextafter(eps, 1.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        glm::vec2 v;
        bool left, right, top, bottom, onYAxis, onXAxis;
    } cases[] = {
        {{3, 4}, false, true, true, false, false, false},
        {{-3, -4}, true, false, false, true, false, false},
        {{eps, 0}, false, false, false, false, true, true},
        {{-eps, -eps}, false, false, false, false, true, true},
        {{above, -above}, false, true, false, true, false, false},
        {{-above, above}, true, false, true, false, false, false},
        {{-0.5f, eps}, true, false, false, false, false, true},
        {{0.000001f, 5}, false, false, true, false, true, false},
        {{nan, nan}, false, false, false, false, false, false},
        {{nan, 2}, false, false, true, false, false, false},
    };
    // A coordinate inside the band counts as neither side, so (0.000001, 5) is only on the y axis
    // and at the top. NaN fails every comparison, so a NaN coordinate answers false for its own
    // side and axis tests while the other coordinate still decides its own.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v.x << "," << c.v.y);
        EXPECT_EQ(Q::is_left(c.v), c.left);
        EXPECT_EQ(Q::is_right(c.v), c.right);
        EXPECT_EQ(Q::is_top(c.v), c.top);
        EXPECT_EQ(Q::is_bottom(c.v), c.bottom);
        EXPECT_EQ(Q::is_on_y_axis(c.v), c.onYAxis);
        EXPECT_EQ(Q::is_on_x_axis(c.v), c.onXAxis);
    }
}
