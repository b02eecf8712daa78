/*
 * Checks Size and ViewPort: default and vector construction, their fixed two-decimal text forms,
 * how pixel points map to normalised device coordinates, and which viewport sizes count as valid.
 * A table of six viewports pins validity, the bool conversion and the text together, so a change
 * to any of them shows up per case.
 */
#include "vx/math/Size.h"
#include "vx/math/ViewPort.h"

#include "geometry_expect.h"

#include <gtest/gtest.h>

#include <limits>

using vx::math::Size;
using vx::math::ViewPort;
using vx::test::expect_rect;
using vx::test::expect_vec;

TEST(Size, ConstructionAndText) {
    EXPECT_FLOAT_EQ(Size().width, 0);
    EXPECT_FLOAT_EQ(Size().height, 0);
    expect_vec(Size(glm::vec2(3, 4)).to_vec(), 3, 4);
    EXPECT_EQ(Size(800, 600).to_string(), "800.00, 600.00");
}

TEST(ViewPort, NormalisedDeviceCoordinatesPointUp) {
    const ViewPort vp(800, 600);
    expect_vec(vp.get_ndc(QPoint(400, 300)), 0, 0);
    // The top-left pixel maps to (-1, 1): pixel y grows downward while NDC y grows upward, so y is
    // flipped as well as scaled.
    expect_vec(vp.get_ndc(QPoint(0, 0)), -1, 1);
    expect_vec(vp.get_ndc(QPoint(800, 600)), 1, -1);
    expect_vec(vp.middle(), 400, 300);
    EXPECT_EQ(vp.middle_qpoint(), QPointF(400, 300));
    expect_rect(vp.rect(), 0, 0, 800, 600);
}

TEST(ViewPort, ValidityAndText) {
    const float inf = std::numeric_limits<float>::infinity();
    // Aspect is width over height, so 800/600 gives 1.33. A zero height prints 1.00 here rather
    // than dividing by zero, and a negative width still yields -2.00 though the viewport is
    // invalid.
    const struct {
        ViewPort vp;
        bool valid;
        const char* text;
    } cases[] = {
        {ViewPort(800, 600), true, "800.00 / 600.00, aspect:1.33"},
        {ViewPort(800, 0), false, "800.00 / 0.00, aspect:1.00"},
        {ViewPort(0, 0), false, "0.00 / 0.00, aspect:1.00"},
        {ViewPort(inf, 2), true, "inf / 2.00, aspect:1.00"},
        {ViewPort(-4, 2), false, "-4.00 / 2.00, aspect:-2.00"},
        {ViewPort(3, 4), true, "3.00 / 4.00, aspect:0.75"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.vp.is_valid(), c.valid);
        // The bool conversion must agree with is_valid in every case.
        EXPECT_EQ(static_cast<bool>(c.vp), c.valid);
        EXPECT_EQ(c.vp.to_string(), QString::fromUtf8(c.text));
    }
}

TEST(ViewPort, TemplateFormatterUsesTheOwnTexts) {
    // Each $ is replaced by the argument's own to_string text, in order.
    EXPECT_EQ(vx::str::xprintF(0, "vp:$, view:$", ViewPort(800, 600), vx::math::Rect(0, 0, 8, 6)),
              "vp:800.00 / 600.00, aspect:1.33, view:0.00, 0.00, 8.00, 6.00");
}
