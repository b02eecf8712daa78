#include "vx/os/os.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

namespace {

TEST(PlatformScreen, AnswersFromThePrimaryScreen) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QSize size = screen->size();

    bool ok = false;
    EXPECT_EQ(vx::os::get_view_port_size(ok), size);
    EXPECT_TRUE(ok);
    EXPECT_EQ(vx::os::primary_screen_size(), size);
    EXPECT_EQ(vx::os::smallest_width_or_height(), std::min(size.width(), size.height()));
    EXPECT_EQ(vx::os::is_small_device(), std::min(size.width(), size.height()) < 600);
}

}  // namespace
