// A settings file that cannot be written: the folder it belongs in is taken
// by a regular file, which stops every user, root included. Its own process,
// because the store keeps its file and Qt keeps the first error it met.

#include "vx/tools/GSettings.h"

#include "support/LoggedTest.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRect>

#include <functional>
#include <string>
#include <vector>

using vx::qt::GSettings;

namespace {

class UnwritableSettings : public vx::test::LoggedTest {
protected:
    static void SetUpTestSuite() {
        LoggedTest::SetUpTestSuite();
        // The organization name is the folder the settings file goes in, so it must match the
        // blocker's file name on the next lines.
        QCoreApplication::setOrganizationName("kestrun-test");
        QCoreApplication::setApplicationName("unwritable");
        // Opening for writing creates a regular file where that folder would be, so the settings
        // directory can never be made and every sync fails.
        QFile blocker(qEnvironmentVariable("XDG_CONFIG_HOME") + "/kestrun-test");
        ASSERT_TRUE(blocker.open(QFile::WriteOnly));
    }

    void SetUp() override {
        // Clearing first keeps keys from the other test out. The log is emptied afterwards, so a
        // test sees only its own lines.
        store().clear();
        log.clear();
    }

    static GSettings& store() { return GSettings::instance(); }

    /// Qt writes the changes out on the update request it posts after them.
    static void write_out() { QCoreApplication::sendPostedEvents(&store(), QEvent::UpdateRequest); }

    // The store's own file name, followed by the access-error text, is the single line each failed
    // sync is expected to log.
    static std::string error_line() {
        return "GSettings::sync, error in settings file '" + store().fileName().toStdString() + "': access error";
    }
};

}  // namespace

TEST_F(UnwritableSettings, EveryWriteLogsOneErrorAndTheValueStaysForTheRun) {
    vx::store::GNode node;
    node.set("theme", 2u);
    QObject panel;
    panel.setObjectName("panLog");
    // Each entry pairs a writer with the key it should leave in the store. For example, the colour
    // set with the panel lands under "colour@panLog".
    const struct {
        const char* name;
        std::function<void()> write;
        const char* key;
    } writes[] = {
        {"set", [] { store().set("width", 640); }, "width"},
        {"set colour", [&] { store().set("colour", Qt::red, &panel); }, "colour@panLog"},
        {"app node", [&] { store().set_app_node(node); }, "GApplication/app"},
        {"window node", [&] { store().set_window_node(node, "DurIdud2_0"); }, "Window/DurIdud2_0"},
        {"rect", [] { store().set_rect("geometry", QRect(1, 2, 3, 4)); }, "geometry"},
        {"point", [] { store().set_point("pos", QPoint(1, 2)); }, "pos"},
        {"size", [] { store().set_size("size", QSize(3, 4)); }, "size"},
        {"theme", [] { store().set_theme(2); }, "ui/theme"},
        {"log level", [] { store().set_log_level(3); }, "log/level"},
        {"version", [] { store().set_config_version(110); }, "config/version"},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.name);
        log.clear();
        w.write();
        // The sync is forced here, so its error line appears before the checks below.
        write_out();
        EXPECT_TRUE(store().contains(w.key));
        // Exactly one error per write, not zero and not a repeat of an earlier one.
        EXPECT_EQ(log.texts(), std::vector<std::string>{error_line()});
    }
    EXPECT_TRUE(store().get_window_node("DurIdud2_0") == node);
    EXPECT_EQ(store().get_rect("geometry", QRect()), QRect(1, 2, 3, 4));
    // The values held in memory are intact, yet nothing ever reached the disk.
    EXPECT_FALSE(QFileInfo::exists(store().fileName()));
}

TEST_F(UnwritableSettings, AnOlderVersionReportsTheClearAndTheNewVersionAndGoesOn) {
    store().set("old", QString("x"));
    write_out();
    log.clear();
    // The update report goes to stdout, so it is captured and then discarded at the call below.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(store().check_update_config(110, true));
    write_out();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(store().get_config_version(), 110u);
    EXPECT_FALSE(store().contains("old"));
    // The clear syncs once inside its own log bracket, and the forced write-out adds a second
    // error.
    EXPECT_EQ(log.texts(),
              (std::vector<std::string>{"GSettings::check_update_config - CLEAR", "GSettings::clear_config",
                                        error_line(), "GSettings::~clear_config", error_line()}));
}
