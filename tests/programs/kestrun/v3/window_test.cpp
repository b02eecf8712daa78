/*
 * Runs the v3 window: setup, then a symmetric serve stepped by next_frame at 16 ms until the run
 * ends or 100 steps pass. Then the test paints the field and sends it a mouse move. The serve hits
 * the top wall and the right face and is still running after 1.6 s, and the move shows up in the
 * window's mouse label.
 */
#include "kestrun/v3/Window.h"

#include "kestrun/v3/PlayField.h"
#include "support/LoggedTest.h"
#include "vx/qt/components/GLabel.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QApplication>
#include <QMouseEvent>

using kestrun::v3::PlayField;
using kestrun::v3::Window;
using kestrun::v3::playStats;

namespace {

using V3Window = vx::test::LoggedTest;

TEST_F(V3Window, SetsUpPlaysARallyDrawsAndCloses) {
    Window window;
    window.setup();
    EXPECT_EQ(window.windowTitle(), "kestrun/v3");
    EXPECT_TRUE(window.get_object_name().startsWith("DurIdud2_")) << window.get_object_name().toStdString();
    window.show();

    PlayField& field = *window.playField;
    field.on_play_symmetric();
    for (int i = 0; i < 100 && field.flagRun; ++i) {
        field.next_frame(0.016f);
    }
    EXPECT_GE(playStats.hitsTop, 1u);
    EXPECT_GE(playStats.hitsPadRight, 1u) << "the serve meets the right face";
    EXPECT_TRUE(field.flagRun) << "mirror reflections keep the ball between the paddles";

    const std::uint32_t frames = playStats.frames;
    QImage image(field.size(), QImage::Format_ARGB32);
    image.fill(Qt::red);
    field.render(&image);
    // Each render adds one frame to playStats.
    EXPECT_EQ(playStats.frames, frames + 1);
    const QPoint centre(field.width() / 2, field.height() / 2);
    // The image was red before the render, so any other colour at the centre shows a paint.
    EXPECT_NE(image.pixelColor(centre), QColor(Qt::red)) << "painted";

    const QPointF at(centre);
    // A mouse move at the field's centre with no button, in widget and screen coordinates.
    QMouseEvent move(QEvent::MouseMove, at, field.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&field, &move);
    EXPECT_TRUE(window.labelMouse->text().startsWith("Mouse at:")) << window.labelMouse->text().toStdString();
    EXPECT_TRUE(window.close());
}

}  // namespace
