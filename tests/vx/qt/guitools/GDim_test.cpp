/*
 * Tests the dim screen size classes. probe runs a separate helper program under Qt's offscreen
 * platform with a one-screen JSON config, so each size is measured in a fresh process, and returns
 * what it prints. The other tests check the class names, the cached first measurement until
 * reset_cache, and how GOrientationDetector logs screen geometry changes and calls its listener.
 */
#include "vx/qt/guitools/GDim.h"

#include "support/LoggedTest.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace dim = vx::qt::dim;

namespace {

class DimTest : public vx::test::LoggedTest {};

/// What the probe prints for an offscreen screen of that size; the log
/// writes its lines to standard output too.
std::string probe(int width, int height) {
    // The temporary directory and its config live until probe returns, which is after the child
    // has finished.
    QTemporaryDir dir;
    const QString config = dir.filePath("screen.json");
    QFile file(config);
    file.open(QIODevice::WriteOnly);
    file.write(QStringLiteral(R"({"screens": [{"name": "s", "x": 0, "y": 0, "width": %1, "height": %2,
        "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(width)
                   .arg(height)
                   .toUtf8());
    file.close();
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform reads the screen list from the file named after configfile=.
    env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
    process.setProcessEnvironment(env);
    process.start(VX_DIM_PROBE, {});
    // On a 20 s timeout, the fixed text fails the comparison with any expected answer.
    if (!process.waitForFinished(20000)) {
        return "probe did not finish";
    }
    return process.readAllStandardOutput().trimmed().toStdString();
}

}  // namespace

TEST(DimClasses, ScreensOfEverySizeClass) {
    struct Case {
        int width;
        int height;
        const char* answer;
    };
    // Widths under 300 log a warning and fall back to 300x300 SMALL. The class bounds fall at 600,
    // 900 and 1299, and 700x700 counts as horizontal. The last field is 1 for VERTICAL and 0 for
    // HORIZONTAL.
    const Case cases[] = {
        {1920, 1040, "HORIZONTAL, 1920x1040 => XLARGE|5|0"},
        {299, 1000, "dim::get_size - really so small ? 299,1000\nHORIZONTAL, 300x300 => SMALL|2|0"},
        {300, 1000, "VERTICAL, 300x1000 => SMALL|2|1"},
        {599, 1000, "VERTICAL, 599x1000 => SMALL|2|1"},
        {600, 1000, "VERTICAL, 600x1000 => MEDIUM|3|1"},
        {899, 1000, "VERTICAL, 899x1000 => MEDIUM|3|1"},
        {900, 1000, "VERTICAL, 900x1000 => LARGE|4|1"},
        {1298, 1000, "HORIZONTAL, 1298x1000 => LARGE|4|0"},
        {1299, 1000, "HORIZONTAL, 1299x1000 => XLARGE|5|0"},
        {250, 800, "dim::get_size - really so small ? 250,800\nHORIZONTAL, 300x300 => SMALL|2|0"},
        {700, 700, "HORIZONTAL, 700x700 => MEDIUM|3|0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(probe(c.width, c.height), c.answer) << c.width << "x" << c.height;
    }
}

TEST_F(DimTest, TextsOfTheClasses) {
    EXPECT_EQ(dim::to_string(0), "uninitialized");
    EXPECT_EQ(dim::to_string(1), "TINY");
    EXPECT_EQ(dim::to_string(5), "XLARGE");
    EXPECT_EQ(dim::to_string(7), "UNKNOWN-7");
}

TEST_F(DimTest, TheFirstMeasurementHoldsUntilTheCacheIsReset) {
    const QSize size = dim::get_size();
    EXPECT_EQ(size, QGuiApplication::primaryScreen()->availableGeometry().size());
    // get_dimension must return a value is_dimension accepts, and exactly one orientation holds.
    EXPECT_EQ(dim::is_dimension(dim::get_dimension()), true);
    EXPECT_NE(dim::is_orient_vert(), dim::is_orient_horz());
    // After the reset logs its two lines, get_size measures again and gets the same size from the
    // unchanged screen.
    dim::reset_cache();
    EXPECT_EQ(at(vx::log::LEVEL_DEBUG), (std::vector<std::string>{"reset_cache", "ok, no size any more"}));
    EXPECT_EQ(dim::get_size(), size);
}

TEST_F(DimTest, DetectorReportsEachGeometryChange) {
    // A detector with no listener still logs each change and its rectangle.
    dim::GOrientationDetector silent;
    QScreen* screen = QGuiApplication::primaryScreen();
    // Emitting the signal directly simulates a screen change without resizing anything.
    emit screen->geometryChanged(QRect(0, 0, 640, 480));
    EXPECT_EQ(at(vx::log::LEVEL_DEBUG), (std::vector<std::string>{"ORIENTATION CHANGED", "    RECT:0,0,640,480"}));

    log.clear();
    dim::GOrientationDetector detector;
    std::vector<Qt::Orientation> seen;
    detector.listener_orientation += [&](const Qt::Orientation& o) { seen.push_back(o); };
    // One change gives exactly one listener call, and its orientation matches get_orientation.
    emit screen->geometryChanged(screen->geometry());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], dim::get_orientation());
}
