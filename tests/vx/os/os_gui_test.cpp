/*
 * Checks that the vx::os screen queries agree with Qt's primary screen, first on the screen this
 * process already has, then in death-test child processes whose offscreen platform is given a JSON
 * config describing one screen. Each case writes its config into a temporary directory, points
 * QT_QPA_PLATFORM at it, and the child exits 0 only when all four queries match; the variable's
 * earlier value is put back afterwards.
 */
#include "vx/os/os.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <cstdlib>
#include <vector>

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
    // A device is small when its shorter side is below 600, so a 1024x560 screen counts as small
    // because 560 < 600.
    EXPECT_EQ(vx::os::is_small_device(), std::min(size.width(), size.height()) < 600);
}

struct ScreenCase {
    int width;
    int height;
    bool small;
};

// Each case runs in a fresh copy of this program whose offscreen platform
// shows one screen of the given size.
TEST(PlatformScreenDeathTest, SmallDevicesHaveASideBelow600) {
    // The sizes straddle the 600 boundary: 800x600 is not small because 600 is not below 600,
    // while 599x2000 is small in either orientation.
    const std::vector<ScreenCase> cases = {
        {1920, 1080, false}, {1024, 560, true}, {560, 1024, true}, {800, 600, false}, {599, 2000, true},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray previous = qgetenv("QT_QPA_PLATFORM");
    for (const ScreenCase& c : cases) {
        const QString path = dir.filePath(QString("screen_%1x%2.json").arg(c.width).arg(c.height));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QString(R"({"screens": [{"name": "test", "x": 0, "y": 0, "width": %1, "height": %2}]})")
                       .arg(c.width)
                       .arg(c.height)
                       .toUtf8());
        file.close();
        // Set before EXPECT_EXIT so that the child process it starts sees this case's screen file.
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).toUtf8());
        // Any mismatch makes the child exit with 2, which the parent reports with the case's size
        // appended.
        EXPECT_EXIT(
            {
                bool ok = false;
                const bool answers = vx::os::primary_screen_size() == QSize(c.width, c.height) &&
                                     vx::os::get_view_port_size(ok) == QSize(c.width, c.height) && ok &&
                                     vx::os::smallest_width_or_height() == std::min(c.width, c.height) &&
                                     vx::os::is_small_device() == c.small;
                std::exit(answers ? 0 : 2);
            },
            testing::ExitedWithCode(0), "")
            << c.width << "x" << c.height;
    }
    qputenv("QT_QPA_PLATFORM", previous);
}

}  // namespace
