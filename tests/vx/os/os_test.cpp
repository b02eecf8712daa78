/*
 * Checks the vx::os answers that need no GUI: the platform flags expected on a 64-bit Linux
 * desktop build, program-name extraction from paths, the running executable's path and name, and
 * the sentinel values the screen queries give when no GUI application exists.
 */
#include "vx/os/executable.h"
#include "vx/os/os.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <vector>

namespace {

TEST(Platform, AnswersForTheLinuxDesktop) {
    EXPECT_TRUE(vx::os::is_linux());
    EXPECT_FALSE(vx::os::is_windows());
    EXPECT_FALSE(vx::os::is_mac());
    EXPECT_FALSE(vx::os::is_android());
    EXPECT_FALSE(vx::os::is_wasm());
    EXPECT_FALSE(vx::os::is_sandboxed());
    EXPECT_TRUE(vx::os::is_desktop());
    EXPECT_TRUE(vx::os::is_window_based_platform());
    EXPECT_FALSE(vx::os::is_mobile());
    EXPECT_TRUE(vx::os::is_64_bit());
    EXPECT_FALSE(vx::os::is_32_bit());
    EXPECT_EQ(vx::os::get_os_bit_system(), 64u);
    EXPECT_EQ(vx::os::get_os_name(), "Linux");
    EXPECT_EQ(vx::os::get_os_name_qs(), "Linux");
    brelk::install_filter_WASM_bla_bla();
}

TEST(Platform, ProgramNameFromPath) {
    // The cases show that both slash kinds act as separators, only a final ".exe" is dropped and
    // it is matched in any letter case, a name that is just ".exe" is kept, and a path ending in a
    // separator yields an empty name.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C:\\games\\kestrun.exe", "kestrun"},
        {"C:\\games\\KESTRUN.EXE", "KESTRUN"},
        {"/usr/bin/kestrun", "kestrun"},
        {"/opt/mixed\\dir/kestrun.Exe", "kestrun"},
        {"C:/games\\sub/kestrun", "kestrun"},
        {".exe", ".exe"},
        {"/bin/.exe", ".exe"},
        {"a.exe", "a"},
        {"kestrun.exe.bak", "kestrun.exe.bak"},
        {"/usr/bin/", ""},
        {"", ""},
    };
    for (const auto& [path, name] : cases) {
        EXPECT_EQ(vx::os::program_name_from_path(path), name) << path;
    }
}

TEST(Platform, RunningProgramIsThisTestBinary) {
    const std::string path = vx::os::executable_path();
    EXPECT_TRUE(QFileInfo(QString::fromStdString(path)).isExecutable()) << path;
    // executable_path must already be canonical, since it has to equal its own canonical form.
    EXPECT_EQ(QFileInfo(QString::fromStdString(path)).canonicalFilePath().toStdString(), path);
    EXPECT_EQ(vx::os::get_program_name(), "test_vx_os");
    EXPECT_EQ(vx::os::get_program_name_qs(), "test_vx_os");
}

TEST(Platform, NoScreenWithoutAGuiApplication) {
    bool ok = true;
    // Without a QGuiApplication the size queries report QSize(-1, -1) and clear ok; the smallest
    // side is then -1, yet is_small_device stays false even though -1 is below 600.
    EXPECT_EQ(vx::os::get_view_port_size(ok), QSize(-1, -1));
    EXPECT_FALSE(ok);
    EXPECT_EQ(vx::os::primary_screen_size(), QSize(-1, -1));
    EXPECT_EQ(vx::os::smallest_width_or_height(), -1);
    EXPECT_FALSE(vx::os::is_small_device());
    EXPECT_FALSE(vx::os::is_touch_device());
}

}  // namespace
