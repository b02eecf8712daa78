/*
 * Tests the application object that the test main creates. It checks the settings names and
 * version, the numeric locale, the meta-type names, and that the event filter belongs to the
 * application. Further tests cover the environment banner, touch input fed through the filter's
 * automat to the pan and delta listeners, a theme applied only on change, windows leaving the set
 * when they close, and a settings sync of the shown windows. Tests that bind listeners on gApp
 * clear them at the end, so later tests find none bound.
 */
#include "vx/qt/GApp.h"

#include "DemoWindow.h"
#include "support/LoggedTest.h"
#include "support/test_env.h"
#include "vx/log/fatal.h"
#include "vx/os/os.h"
#include "vx/qt/event/EventFilter.h"
#include "vx/qt/GThemes.h"
#include "vx/store/GType.h"
#include "vx/tools/GSettings.h"

#include <gtest/gtest.h>

#include <QTouchEvent>

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

namespace {

using vx::qt::GApp;
using vx::qt::gApp;
using AppTest = vx::test::LoggedTest;

TEST(AppStartUp, SettingsAreNamedAndCheckedBeforeTheApplicationExists) {
    // The test main starts the process as a program does: prepare_settings
    // first, then the application object.
    EXPECT_EQ(QCoreApplication::applicationName(), vx::os::get_program_name_qs());
    EXPECT_EQ(QCoreApplication::organizationName(), "kestrun-tests");
    vx::qt::GSettings& store = vx::qt::GSettings::instance();
    // get_version reports the version found when the program started, while the store already
    // holds the current one.
    EXPECT_EQ(store.get_version(), 99u) << "a first start finds no version";
    EXPECT_EQ(store.value("config/version").toUInt(), 110u);

    ASSERT_NE(gApp, nullptr);
    EXPECT_EQ(static_cast<QCoreApplication*>(gApp), QCoreApplication::instance());
    // The numeric locale is "C", so decimal points are written and read the same way whatever the
    // system locale.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    // The type can be looked up under both namespace spellings, and both give the same meta type.
    EXPECT_EQ(QMetaType::fromName("virn::store::GType"), QMetaType::fromType<vx::store::GType>());
    EXPECT_EQ(QMetaType::fromName("vx::store::GType"), QMetaType::fromType<vx::store::GType>());
    EXPECT_TRUE(vx::log::is_configured());
    ASSERT_NE(vx::qt::filter, nullptr);
    EXPECT_EQ(gApp->get_event_filter(), vx::qt::filter);
    // The event filter is a child of the application object, which owns it.
    EXPECT_EQ(vx::qt::filter->parent(), gApp);
}

TEST_F(AppTest, BannerNamesFrameworkProgramConfigurationAndQt) {
    const std::string program = vx::os::get_program_name();
    GApp::show_basic_env();
    GApp::set_app_version(1, 2, 3);
    GApp::show_basic_env();
    GApp::set_app_version(0, 0, 0);

    const std::vector<std::string> info = at(vx::log::LEVEL_INFO);
    // Two banners of three lines each make six entries. Once a version is set, the program line
    // includes it. Resetting to 0.0.0 counts as having no version.
    ASSERT_EQ(info.size(), 6u);
    EXPECT_EQ(info[0], "VIRN/SELQ:" + vx::get_virn_SELQ_version() + ", " + vx::get_build_timestamp());
    EXPECT_EQ(info[1], program + ", config:99");
    EXPECT_EQ(info[2], vx::os::get_os_name() + " / Qt:" QT_VERSION_STR);
    EXPECT_EQ(info[4], program + ", version:1.2.3, config:99");
    EXPECT_FALSE(GApp::has_app_version());
}

TEST_F(AppTest, TouchGesturesReachTheApplicationsListeners) {
    std::vector<int> pans;
    std::vector<QPointF> deltas;
    gApp->listener_pan = [&](const int& d) { pans.push_back(d); };
    gApp->listener_delta = [&](const QPointF& d) { deltas.push_back(d); };

    vx::qt::event::GTouchAutomat& automat = vx::qt::filter->automat;
    const auto feed = [&](QEvent::Type type, QPointF p) {
        // Builds a touch event with one point at p and gives it straight to the automat, without
        // Qt's event delivery.
        QTouchEvent e(type, nullptr, Qt::NoModifier, {QEventPoint(0, QEventPoint::Updated, p, p)});
        automat.process_event(&e);
    };
    feed(QEvent::TouchBegin, {0, 0});
    feed(QEvent::TouchUpdate, {6, 8});
    GApp::reset_touch_automat();
    EXPECT_EQ(automat.state, vx::qt::event::GTouchAutomat::IDLE);
    feed(QEvent::TouchBegin, {50, 50});

    // The one pan and the one delta come from the move from (0, 0) to (6, 8): a length of 10 (a
    // 6-8-10 triangle) and a delta of (6, 8). After the reset, the begin at (50, 50) adds nothing.
    EXPECT_EQ(pans, std::vector<int>{10});
    EXPECT_EQ(deltas, std::vector<QPointF>{QPointF(6, 8)});
    // The listeners are cleared so that later tests do not write into this test's vectors.
    gApp->listener_pan.items.clear();
    gApp->listener_delta.items.clear();
}

TEST_F(AppTest, ApplicationThemeIsAppliedOnlyWhenItChanges) {
    gApp->set_theme(0);
    EXPECT_EQ(vx::qt::themes::get_theme_type(), 0u);
    // Setting the current theme again records 0 as applied.
    EXPECT_EQ(gApp->theme_applied, 0u);

    gApp->set_theme(1);
    EXPECT_EQ(vx::qt::themes::get_theme_type(), 1u);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              vx::qt::themes::get_palette_dark().color(QPalette::Window));
    // The theme set again is already applied, so the palette is not reapplied and theme_applied
    // keeps 1.
    gApp->set_theme(1);
    EXPECT_EQ(gApp->theme_applied, 1u);

    gApp->set_theme(0);
    EXPECT_EQ(vx::qt::themes::get_theme_type(), 0u);
}

TEST_F(AppTest, RegisteredWindowLeavesTheSetWhenItCloses) {
    vx::demo::DemoWindow window;
    window.setup();
    std::vector<vx::qt::GMainWindow*> removed;
    gApp->listener_window_removed = [&](vx::qt::GMainWindow* const& w) { removed.push_back(w); };

    gApp->add_window(&window);
    // A second add_window keeps one entry in the set and binds one closed listener.
    gApp->add_window(&window);
    EXPECT_EQ(gApp->windows.count(&window), 1u);
    EXPECT_EQ(window.listener_closed.items.size(), 1u) << "registered once";

    window.show();
    // Closing the window fires its closed listener. That removes the window from the set and calls
    // listener_window_removed once, and a later remove_window returns false without another call.
    window.close();
    EXPECT_TRUE(gApp->windows.empty());
    EXPECT_EQ(removed, std::vector<vx::qt::GMainWindow*>{&window});
    EXPECT_FALSE(gApp->remove_window(&window));
    EXPECT_EQ(removed.size(), 1u);
    // The debug line is logged under add_window's name.
    EXPECT_TRUE(log.contains(vx::log::LEVEL_DEBUG, "GApp::add_window, win is going to be destroyed:" +
                                                       window.to_string().toStdString()));
    gApp->listener_window_removed.items.clear();
}

TEST(AppDeathTest, NullWindowIsFatal) {
    EXPECT_EXIT(
        {
            vx::test::report_on_stderr();
            gApp->add_window(nullptr);
        },
        ::testing::ExitedWithCode(1), "win == NULL");
}

TEST_F(AppTest, SyncWritesTheApplicationNodeAndEveryVisibleWindow) {
    vx::qt::GSettings& store = vx::qt::GSettings::instance();
    vx::demo::DemoWindow a;
    vx::demo::DemoWindow b;
    vx::demo::DemoWindow hidden;
    // Stored entries for these windows are removed first, so the contains checks show only what
    // this sync wrote.
    for (vx::demo::DemoWindow* w : {&a, &b, &hidden}) {
        w->setup();
        store.remove("Window/" + w->get_object_name());
    }
    a.show();
    b.show();
    GApp::get_node().set("probe", 7);
    // The sync writes the application node and only the windows that are visible.
    // get_windows(true) uses the same filter, while false returns all three.
    GApp::sync_app_settings(true);

    EXPECT_EQ(store.get_app_node().get<int>("probe", 0), 7);
    EXPECT_TRUE(store.contains("Window/" + a.get_object_name()));
    EXPECT_TRUE(store.contains("Window/" + b.get_object_name()));
    EXPECT_FALSE(store.contains("Window/" + hidden.get_object_name()));
    const std::vector<vx::qt::GMainWindow*> visible = GApp::get_windows(true);
    EXPECT_EQ(visible.size(), 2u);
    EXPECT_EQ(GApp::get_windows(false).size(), 3u);
}

}  // namespace
