/*
 * Tests GSettings, a QSettings store shared across the process through instance(), whose native
 * file lies below XDG_CONFIG_HOME. The application names are set once before the first use, and
 * each test starts from a cleared store and log because the single store is shared. The check
 * helper runs the version check and returns what it printed to stdout. The tests cover the version
 * check, per-object keys, typed reads with defaults, nodes stored as base-64 text, the language
 * tables and the fatal case of a null splitter.
 */
#include "vx/tools/GSettings.h"

#include "support/LoggedTest.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>

#include <string>
#include <vector>

using vx::qt::GSettings;

namespace {

class SettingsTest : public vx::test::LoggedTest {
protected:
    static void SetUpTestSuite() {
        LoggedTest::SetUpTestSuite();
        // The store takes the names the application holds at its first use.
        QCoreApplication::setOrganizationName("kestrun-test");
        QCoreApplication::setApplicationName("settings");
    }

    void SetUp() override {
        // Keys from earlier tests would otherwise remain, because every test uses the same
        // instance.
        store().clear();
        log.clear();
    }

    static GSettings& store() { return GSettings::instance(); }

    /// Runs the check and returns what it printed.
    static std::string check(unsigned int expected, bool clearIfOlder, bool& older) {
        // The version check prints to stdout, so the output is captured around the call and
        // returned.
        testing::internal::CaptureStdout();
        older = store().check_update_config(expected, clearIfOlder);
        return testing::internal::GetCapturedStdout();
    }
};

}  // namespace

TEST_F(SettingsTest, NativeFileBelowTheConfigHome) {
    EXPECT_EQ(store().format(), QSettings::NativeFormat);
    store().set("k", 1);
    // sync writes the file to disk, so its existence can be checked.
    store().sync();
    const QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_FALSE(home.isEmpty());
    EXPECT_TRUE(store().fileName().startsWith(home + "/kestrun-test/")) << store().fileName().toStdString();
    EXPECT_TRUE(QFileInfo::exists(store().fileName()));
}

TEST_F(SettingsTest, FirstStartCountsAsVersion99AndClears) {
    store().set("old", QString("x"));
    bool older = false;
    // With no stored config version the check reads 99, prints both versions, and clears every key
    // including "old". It then records 110 as the config version and the minimum, while
    // get_version still gives 99.
    const std::string printed = check(110, true, older);
    EXPECT_EQ(printed.substr(0, printed.find('\n') + 1),
              "GSettings::check_update_config, current version:99, version expected:110\n");
    EXPECT_TRUE(older);
    EXPECT_EQ(store().get_version(), 99u);
    EXPECT_EQ(store().get_version_minimum(), 110u);
    EXPECT_EQ(store().get_config_version(), 110u);
    EXPECT_FALSE(store().contains("old"));
    EXPECT_EQ(at(vx::log::LEVEL_DEBUG),
              (std::vector<std::string>{"GSettings::check_update_config - CLEAR", "GSettings::clear_config",
                                        "GSettings::~clear_config"}));
    EXPECT_TRUE(store().get_app_node().get_children().empty());
}

TEST_F(SettingsTest, VersionCheckCases) {
    struct Case {
        QVariant stored;
        bool clearIfOlder;
        bool older;
        bool keyKept;
        unsigned int found;
    };
    // Equal or newer versions return false and print nothing. An older version returns true and
    // prints, and it clears only when asked. A stored non-number reads as 0. The config version
    // becomes 110 only when the stored one is older.
    const Case cases[] = {
        {110u, true, false, true, 110},            // equal: nothing printed, cleared or written
        {120u, true, false, true, 120},            // newer
        {109u, false, true, true, 109},            // older, but asked not to clear
        {QString("abc"), true, true, false, 0},    // no number reads as 0
    };
    for (const Case& c : cases) {
        store().clear();
        store().set_config_version(0);
        // The raw value goes under "config/version", the key that get_version reads.
        store().setValue("config/version", c.stored);
        store().set("keep", 1);
        bool older = false;
        const std::string printed = check(110, c.clearIfOlder, older);
        EXPECT_EQ(older, c.older) << c.found;
        EXPECT_EQ(printed.empty(), !c.older) << c.found;
        EXPECT_EQ(store().contains("keep"), c.keyKept) << c.found;
        EXPECT_EQ(store().get_version(), c.found);
        EXPECT_EQ(store().get_config_version(), c.older ? 110u : c.found);
    }
}

TEST_F(SettingsTest, ObjectKeysAndTypedReads) {
    QLabel panLog;
    panLog.setObjectName("panLog");
    // With an object, "@" and the object's name are added to the key, so the plain "width" stays
    // unset and gives its default 7. An unnamed object gives "h@".
    store().set("width", 5, &panLog);
    EXPECT_TRUE(store().contains("width@panLog"));
    EXPECT_EQ(store().get_int("width", 7, &panLog), 5);
    EXPECT_EQ(store().get_int("width", 7), 7);

    QLabel unnamed;
    store().set("h", 3, &unnamed);
    EXPECT_TRUE(store().contains("h@"));

    store().set("text", QString("abc"));
    // A QString value gives 0 rather than the default 9, while a value that cannot be converted at
    // all gives the default.
    EXPECT_EQ(store().get_uint("text", 9), 0u) << "converts by type, not by content";
    EXPECT_EQ(store().get<QString>("text", "d"), "abc");
    store().set("pi", 3.5);
    EXPECT_FLOAT_EQ(store().get_float("pi", 0), 3.5f);
    EXPECT_DOUBLE_EQ(store().get_double("missing", 1.25), 1.25);
    store().set("rect", QRect(1, 2, 3, 4));
    EXPECT_EQ(store().get_int("rect", 8), 8) << "a rectangle is no number";
}

TEST_F(SettingsTest, ColoursGeometryAndFixedKeys) {
    store().set("c", Qt::red);
    EXPECT_EQ(store().get_color("c", Qt::blue), QColor(Qt::red));
    store().set("bad", QString("no colour at all"));
    // Text that is no colour gives the default, as a missing key does.
    EXPECT_EQ(store().get_color("bad", Qt::blue), QColor(Qt::blue));
    EXPECT_EQ(store().get_color("missing", Qt::green), QColor(Qt::green));

    store().set_rect("r", QRect(1, 2, 3, 4));
    EXPECT_EQ(store().get_rect("r", QRect()), QRect(1, 2, 3, 4));
    store().set_point("p", QPoint(5, 6));
    EXPECT_EQ(store().get_point("p", QPoint()), QPoint(5, 6));
    EXPECT_EQ(store().get_size("s", QSize(7, 8)), QSize(7, 8));

    // The fixed keys have built-in defaults: theme 1 and log level 0.
    EXPECT_EQ(store().get_theme(), 1u);
    store().set_theme(2);
    EXPECT_EQ(store().get_theme(), 2u);
    EXPECT_EQ(store().get_log_level(), 0u);
    store().set_log_level(4);
    EXPECT_EQ(store().get_log_level(), 4u);
}

TEST_F(SettingsTest, NodesTravelInTheirTextForm) {
    vx::store::GNode node;
    node.set("theme", 2u);
    node["child"].set("x", QString("y"));
    // The node is stored as its base-64 text under "Window/" plus the name given, and reading it
    // back yields an equal node.
    store().set_window_node(node, "DurIdud2_0");
    const QString text = store().value("Window/DurIdud2_0").toString();
    EXPECT_EQ(text, node.to_base_64_string());
    EXPECT_TRUE(store().get_window_node("DurIdud2_0") == node);

    // An empty app-node text reads as a node without children.
    store().set("GApplication/app", QString());
    EXPECT_TRUE(store().get_app_node().get_children().empty());
    store().set_app_node(node);
    EXPECT_TRUE(store().get_app_node() == node);

    // A stored text that get_window_node cannot read as a node gives a node without children.
    store().set("Window/broken", QString("bm90IGEgbm9kZQ=="));
    EXPECT_TRUE(store().get_window_node("broken").get_children().empty());
    EXPECT_TRUE(store().contains("Window/broken")) << "a damaged node stays stored";
}

TEST(WorldLanguages, TablesHoldEveryCodeAndTheSelectionOrder) {
    const auto& all = vx::qt::get_map_world_lang();
    // The table holds 185 two-letter codes in key order, from "aa" to "zu".
    ASSERT_EQ(all.size(), 185u);
    EXPECT_EQ(all.begin()->first, "aa");
    EXPECT_EQ(all.rbegin()->first, "zu");
    EXPECT_EQ(all.at("vo"), QString::fromUtf8("Volapük"));
    EXPECT_EQ(all.at("nb"), "Norwegian Bokmal");
    for (const auto& [code, name] : all) {
        EXPECT_EQ(code.size(), 2) << code.toStdString();
        EXPECT_FALSE(name.isEmpty()) << code.toStdString();
    }
    // The selection holds 20 pairs in a fixed order from English to Telugu, and each name must
    // match the full table.
    const auto top = vx::qt::create_vector_world_lang_20();
    ASSERT_EQ(top.size(), 20);
    EXPECT_EQ(top.first(), qMakePair(QString("en"), QString("English")));
    EXPECT_EQ(top.last(), qMakePair(QString("te"), QString("Telugu")));
    EXPECT_EQ(vx::qt::get_map_world_lang_20().size(), 20u);
    for (const auto& [code, name] : top) {
        EXPECT_EQ(all.at(code), name);
    }
}

// report_on_stderr is called inside the statement, so it applies in the death-test child whose
// stderr is matched. A null splitter must end the process with code 1.
TEST(SettingsDeathTest, MissingSplitterIsFatal) {
    EXPECT_EXIT(
        {
            vx::test::report_on_stderr();
            GSettings::instance().save_splitter_state(nullptr);
        },
        testing::ExitedWithCode(1), "nullptr:splitter == NULL\nvx/tools/GSettings\n");
}
