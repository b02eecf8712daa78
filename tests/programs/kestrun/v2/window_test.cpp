/*
 * Runs the v2 window: setup, then a rally stepped by next_frame_ext until it leaves RALLY or 200
 * steps pass, then a paint and a touch delta. The hit and frame counts read back here come from
 * playStats, which the field fills.
 */
#include "kestrun/v2/Window.h"

#include "kestrun/v2/PlayField.h"
#include "support/LoggedTest.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPointF>

using kestrun::v2::PlayField;
using kestrun::v2::Window;
using kestrun::v2::playStats;
using vx::log::LEVEL_DEBUG;

namespace {

using V2Window = vx::test::LoggedTest;

TEST_F(V2Window, SetsUpPlaysARallyDrawsAndCloses) {
    Window window;
    window.setup();
    EXPECT_EQ(window.windowTitle(), "kestrun/v2");
    EXPECT_TRUE(window.get_object_name().startsWith("DurIdud2_")) << window.get_object_name().toStdString();
    // Unlike v1, setup logs no tmp:0 line.
    EXPECT_FALSE(log.contains(LEVEL_DEBUG, "tmp:0"));
    window.show();

    PlayField& field = *window.playField;
    field.on_move_top1();
    for (int i = 0; i < 200 && field.moveMode == PlayField::RALLY; ++i) {
        field.next_frame_ext(0.05f);
    }
    EXPECT_GE(playStats.hitsTop, 1u);
    EXPECT_GE(playStats.hitsPadRight, 1u) << "the serve reaches the right paddle over the top wall";

    const std::uint32_t frames = playStats.frames;
    QImage image(field.size(), QImage::Format_ARGB32);
    image.fill(Qt::red);
    field.render(&image);
    // Each render adds one to playStats.frames.
    EXPECT_EQ(playStats.frames, frames + 1) << "each paint counts";

    window.on_touch_delta(QPointF(1.0, 0.0));
    // The delta is logged with six decimals.
    EXPECT_TRUE(log.contains(LEVEL_DEBUG, "Window::on_touch_delta, ptDelta:1.000000,0.000000"))
        << testing::PrintToString(at(LEVEL_DEBUG));
    EXPECT_TRUE(window.close());
}

}  // namespace
