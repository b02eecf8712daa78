// Themes, font size, the log panel with its control row, the options menu and
// the hot keys of a main window, driven as a user drives them.

#include "vx/qt/GMainWindow.h"

#include "DemoWindow.h"
#include "support/image_checks.h"
#include "support/LoggedTest.h"
#include "support/test_env.h"
#include "vx/qt/GApp.h"
#include "vx/qt/GPanel.h"
#include "vx/qt/components/BasicSlider.h"
#include "vx/qt/components/GAction.h"
#include "vx/qt/components/GButton.h"
#include "vx/qt/components/GMenu.h"
#include "vx/qt/components/GLogView.h"
#include "vx/qt/components/GPanelLogView.h"
#include "vx/qt/event/EventFilter.h"
#include "vx/qt/GThemes.h"
#include "vx/qt/guitools/GGui.h"
#include "vx/tools/GSettings.h"

#include <gtest/gtest.h>

#include <QGestureEvent>
#include <QPinchGesture>
#include <QTest>
#include <QWheelEvent>

#include <string>
#include <vector>

namespace {

using vx::demo::DemoWindow;
using vx::qt::GMainWindow;

// Each test gets a DemoWindow that is set up, shown and active before the test body starts, so key
// clicks and the event filter's active-window handling reach it.
class WindowThemes : public vx::test::LoggedTest {
protected:
    void SetUp() override {
        window.setup();
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    /// The entries of the options menu the window just opened.
    QMenu* open_options_menu() {
        // on_menu_options creates the menu as a direct child of the window. The last such child is
        // taken as the one just opened, or null when there is none.
        window.on_menu_options();
        const QList<QMenu*> menus = window.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
        return menus.isEmpty() ? nullptr : menus.last();
    }

    // Finds a menu action by its exact text, or null when none matches.
    static QAction* entry(QMenu* menu, const QString& text) {
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                return action;
            }
        }
        return nullptr;
    }

    // The buttons of the log control row, found by the row's object name in the order findChildren
    // returns them.
    std::vector<vx::qt::GButton*> row_buttons() {
        const vx::qt::GPanel* row = window.find_widget<vx::qt::GPanel>("panOptionLog");
        const QList<vx::qt::GButton*> buttons = row->findChildren<vx::qt::GButton*>();
        return {buttons.cbegin(), buttons.cend()};
    }

    DemoWindow window;
};

TEST_F(WindowThemes, RotationCyclesNormalDarkGreenAndWritesTheThemeAtOnce) {
    // Starting from theme 0, each rotation steps 0 to 1 to 2 and back to 0. After every step the
    // palette matches that theme, and the store already holds the new value without any close.
    const std::vector<unsigned int> expected{1, 2, 0};
    for (unsigned int next : expected) {
        window.on_rotate_themes();
        EXPECT_EQ(window.get_theme(), next);
        EXPECT_EQ(window.palette().color(QPalette::Window),
                  vx::qt::themes::get_palette(next).color(QPalette::Window));
        const vx::store::GNode stored = vx::qt::GSettings::instance().get_window_node(window.get_object_name());
        EXPECT_EQ(stored.get<unsigned int>("theme", 99), next);
    }
    EXPECT_EQ(window.get_theme_string(), "normal");

    // Following the application: the effective theme is the application's.
    vx::qt::gApp->set_theme(1);
    // Theme 3 follows the application, whose theme was just set to 1. So the window, and any
    // widget inside it, counts as dark and not green.
    window.set_theme(3);
    EXPECT_TRUE(window.is_theme_dark());
    EXPECT_TRUE(GMainWindow::is_theme_dark(window.get_main_panel()));
    EXPECT_FALSE(GMainWindow::is_theme_green(window.get_main_panel()));
    // A widget outside any main window, or a null pointer, never reports a theme.
    QWidget loose;
    EXPECT_FALSE(GMainWindow::is_theme_normal(&loose)) << "not inside a main window";
    EXPECT_FALSE(GMainWindow::is_theme_dark(nullptr));
    // From the follow state the rotation steps from the effective theme 1 to 2 and stores 2
    // itself.
    window.on_rotate_themes();
    EXPECT_EQ(window.theme, 2u) << "the first rotation leaves the follow state";
    // The application theme goes back to 0 for the tests that follow.
    vx::qt::gApp->set_theme(0);
}

TEST_F(WindowThemes, UnknownThemeIsReportedAndStillStored) {
    window.set_theme(2);
    // The unknown value 7 is logged as an error and leaves theme 2 in place, both on the window
    // and in the store.
    window.set_theme(7);
    EXPECT_TRUE(log.contains(vx::log::LEVEL_ERROR, "GMainWindow::set_theme, theme:7 is unknow"));
    EXPECT_EQ(window.theme, 2u);
    EXPECT_EQ(vx::qt::GSettings::instance().get_window_node(window.get_object_name()).get<unsigned int>("theme", 0),
              2u);
    QCoreApplication::processEvents();  // the reports of the changes above

    std::vector<unsigned int> changes;
    // One change reports once to listener_theme_changed and once to the application's
    // listener_ui_changed. Both are awaited, since they arrive through the event loop.
    window.listener_theme_changed += [&](const unsigned int& t) { changes.push_back(t); };
    int uiChanged = 0;
    vx::qt::gApp->listener_ui_changed = [&]() { ++uiChanged; };
    window.set_theme(1);
    vx::test::wait_until([&] { return !changes.empty() && uiChanged > 0; }, 2000);
    EXPECT_EQ(changes, std::vector<unsigned int>{1});
    EXPECT_EQ(uiChanged, 1);
    // The application listener is cleared, so it no longer refers to this test's locals.
    vx::qt::gApp->listener_ui_changed.items.clear();
}

TEST(WindowThemeAdaptations, IconsLogViewAndSlidersFollowTheWindowTheme) {
    // The control row's icon is looked up at setup, so the prefix comes first.
    vx::qt::set_res_prefix(QStringLiteral(":/zr/shared-res"));
    DemoWindow window;
    window.setup();
    auto* slider = new vx::qt::BasicSlider(nullptr);
    slider->setOrientation(Qt::Horizontal);
    window.get_main_panel()->add_widget(slider);
    const vx::qt::GButton* options = window.find_widget<vx::qt::GPanel>("panOptionLog")->findChild<vx::qt::GButton*>();
    ASSERT_NE(options, nullptr);
    const vx::qt::GLogView* logView = window.log_panel->logView;

    // For each theme: the icon path expected under the dark, green or plain folder, a stylesheet
    // fragment the slider must carry, and the log view's base color at debug level.
    const struct {
        unsigned int theme;
        const char* icon;
        const char* handle;
        QColor logBackground;
    } steps[] = {
        {1, ":/zr/shared-res/icons/dark/wheel.svg", "background: #6FA8C9;", vx::qt::bgDark[vx::log::LEVEL_DEBUG]},
        {2, ":/zr/shared-res/icons/green/wheel.svg", "background: #6FA8C9;", vx::qt::bgGreen[vx::log::LEVEL_DEBUG]},
        {0, ":/zr/shared-res/icons/wheel.svg", "background: #4A7B9B;", vx::qt::bgNormal[vx::log::LEVEL_DEBUG]},
    };
    for (const auto& step : steps) {
        window.set_theme(step.theme);
        // Icons are compared as drawn images.
        EXPECT_EQ(vx::test::drawn_icon(options->icon()), vx::test::drawn_icon(QIcon(step.icon))) << step.theme;
        EXPECT_TRUE(slider->styleSheet().contains(step.handle)) << step.theme;
        EXPECT_EQ(logView->palette().color(QPalette::Base), step.logBackground) << step.theme;
    }
    // The resource prefix is global, so it is cleared again.
    vx::qt::set_res_prefix(QString());
}

TEST_F(WindowThemes, DefaultThemeIsUsedOnlyWhileTheNodeHoldsNone) {
    DemoWindow other;
    // Default 3 is not taken and the theme stays 0. Default 2 is taken because the node of a
    // window that never ran setup() holds no theme.
    other.set_theme_default(3);
    EXPECT_EQ(other.theme, 0u);
    other.set_theme_default(2);
    other.restore_state();  // an empty node, as in a first start
    EXPECT_TRUE(other.is_theme_green());
}

TEST_F(WindowThemes, FontSizeIsClampedAndAnUnchangedSizeDoesNothing) {
    struct Case {
        int requested;
        int applied;
        const char* warning;
    };
    // The size limits are 8 and 20. Requests of 7 and 21 are clamped with one warning each, while
    // exactly 8 or 20 gives none.
    const Case cases[] = {
        {7, 8, "GMainWindow::set_font_size, cannot be smaller"},
        {8, 8, nullptr},
        {21, 20, "GMainWindow::set_font_size, cannot be BIGGER"},
        {20, 20, nullptr},
    };
    for (const Case& c : cases) {
        // The log is cleared per case, so the warning count belongs to this call only.
        log.clear();
        window.set_font_size(c.requested);
        EXPECT_EQ(window.font().pointSize(), c.applied) << c.requested;
        EXPECT_EQ(at(vx::log::LEVEL_WARN).size(), c.warning ? 1u : 0u) << c.requested;
        if (c.warning != nullptr) {
            EXPECT_TRUE(log.contains(vx::log::LEVEL_WARN, c.warning));
        }
    }
    int passes = 0;
    window.get_main_panel()->listener_layout += [&](vx::qt::LayoutEvent* const&) { ++passes; };
    // Asking for the size already in effect, 20, triggers no layout pass.
    window.set_font_size(20);
    EXPECT_EQ(passes, 0);
    // Scaling up at the top limit, and down at the bottom limit, leaves the size unchanged.
    window.gui_scale(vx::qt::BIGGER);
    EXPECT_EQ(window.font().pointSize(), 20);
    window.set_font_size(8);
    window.gui_scale(vx::qt::SMALLER);
    EXPECT_EQ(window.font().pointSize(), 8);
    EXPECT_TRUE(log.contains(vx::log::LEVEL_DEBUG, "GMainWindow::gui_scale:SMALLER"));
}

TEST_F(WindowThemes, CtrlAltWheelOverTheActiveWindowStepsTheFont) {
    window.set_font_size(12);
    struct Case {
        Qt::KeyboardModifiers mods;
        QPoint angle;
        bool consumed;
        int size;
    };
    // Only Ctrl and Alt together consume the wheel; one notch of 120 up or down steps the size by
    // 1. Either key alone passes the event on and leaves the size at 12.
    const Case cases[] = {
        {Qt::ControlModifier | Qt::AltModifier, QPoint(0, 120), true, 13},
        {Qt::ControlModifier | Qt::AltModifier, QPoint(0, -120), true, 12},
        {Qt::ControlModifier, QPoint(0, 120), false, 12},
        {Qt::AltModifier, QPoint(0, 120), false, 12},
    };
    for (const Case& c : cases) {
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), c.angle, Qt::NoButton, c.mods, Qt::NoScrollPhase,
                          false);
        // The global event filter is called directly and given the main panel, a child of the
        // active window, as the target.
        EXPECT_EQ(vx::qt::filter->eventFilter(window.get_main_panel(), &wheel), c.consumed);
        EXPECT_EQ(window.font().pointSize(), c.size);
    }
}

TEST_F(WindowThemes, GestureEventsGoToTheActiveWindow) {
    QPinchGesture pinch;
    pinch.setScaleFactor(1.5);
    QGestureEvent gesture({&pinch});
    // The filter returns false for the gesture, so the event is not consumed. The active window
    // still logs it with the pinch's scale factor.
    EXPECT_FALSE(vx::qt::filter->eventFilter(&window, &gesture));
    EXPECT_TRUE(log.contains(vx::log::LEVEL_DEBUG, "GMainWindow::on_gesture_event"));
    EXPECT_TRUE(log.contains(vx::log::LEVEL_DEBUG, "    GMainWindow::on_gesture_event, scaleFactor:1.500000"));
}

TEST_F(WindowThemes, LoggingSwitchShowsAndHidesTheControlRow) {
    ASSERT_NE(window.log_panel, nullptr);
    const std::vector<vx::qt::GButton*> buttons = row_buttons();
    // The row holds four buttons. The first stays shown, and the other three follow whether
    // logging is on.
    ASSERT_EQ(buttons.size(), 4u);
    const bool initially = window.is_logPanel_enabled();
    for (std::size_t i = 1; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->isVisibleTo(&window), initially) << i;
    }
    std::vector<bool> reported;
    window.listener_log_enabled += [&](const bool& on) { reported.push_back(on); };

    // Ctrl+L toggles logging and flips the three buttons. It also writes the new state into the
    // node's log config at once.
    QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(window.is_logPanel_enabled(), !initially);
    for (std::size_t i = 1; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->isVisibleTo(&window), !initially) << i;
    }
    EXPECT_TRUE(buttons[0]->isVisibleTo(&window));
    const vx::log::LogConfig stored = window.node.get_pod<vx::log::LogConfig>("log", vx::log::LogConfig());
    EXPECT_EQ(stored.is_enabled(), !initially);
    // on_logger toggles back, so the listener sees both changes in order.
    window.on_logger();
    EXPECT_EQ(reported, (std::vector<bool>{!initially, initially}));
}

TEST_F(WindowThemes, OptionsMenuOffersLoggingAndThemesAndGoesAwayWhenClosed) {
    // Logging is switched off first, so the menu opens in a known state.
    if (window.is_logPanel_enabled()) {
        window.on_logger();
    }
    // The action count before any menu exists; it later shows that the menus' actions are deleted
    // with them.
    const int actionsBefore = static_cast<int>(window.findChildren<QAction*>().size());
    QMenu* menu = open_options_menu();
    ASSERT_NE(menu, nullptr);
    QAction* logging = entry(menu, "Logging");
    QAction* options = entry(menu, "Options");
    ASSERT_NE(logging, nullptr);
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(logging->isCheckable());
    EXPECT_FALSE(logging->isChecked());
    EXPECT_FALSE(options->isEnabled()) << "no log options while logging is off";

    // Triggering the checkable Logging entry turns logging on. The menu is then opened again to
    // see Options enabled.
    logging->trigger();
    EXPECT_TRUE(window.is_logPanel_enabled());
    menu->hide();

    menu = open_options_menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(entry(menu, "Options")->isEnabled());
    QAction* themeEntry = entry(menu, "Theme");
    ASSERT_NE(themeEntry, nullptr);
    ASSERT_NE(themeEntry->menu(), nullptr);
    QAction* green = entry(themeEntry->menu(), "Green");
    ASSERT_NE(green, nullptr);
    EXPECT_FALSE(green->isChecked());
    green->trigger();
    EXPECT_TRUE(window.is_theme_green());
    menu->hide();

    // Hidden menus are deleted from the event loop, so the test waits until none is left.
    vx::test::wait_until([&] { return window.findChildren<QMenu*>().isEmpty(); }, 2000);
    EXPECT_TRUE(window.findChildren<QMenu*>().isEmpty());
    EXPECT_EQ(window.findChildren<QAction*>().size(), actionsBefore) << "the menus' actions went with them";
}

TEST_F(WindowThemes, SecondLogPanelIsRefusedAndAWrongParentGivesNone) {
    vx::qt::GPanelLogView* first = window.log_panel;
    // A second gen_log_panel call returns the existing panel and logs an error.
    EXPECT_EQ(window.gen_log_panel(window.get_main_panel()), first);
    EXPECT_TRUE(log.contains(vx::log::LEVEL_ERROR, "GMainWindow::gen_log_panel, already called"));

    DemoWindow bare;
    QWidget plain;
    // With log_panel null, gen_log_panel checks the parent, which must be a GPanel or
    // GPanelLogView; a plain QWidget or null gives null. on_logger without a panel only logs.
    bare.log_panel = nullptr;
    EXPECT_EQ(bare.gen_log_panel(&plain), nullptr);
    EXPECT_EQ(bare.gen_log_panel(nullptr), nullptr);
    EXPECT_TRUE(log.contains(vx::log::LEVEL_ERROR, "GMainWindow::gen_log_panel, parent must be GPanel | GPanelLogView"));
    bare.on_logger();
    EXPECT_TRUE(log.contains(vx::log::LEVEL_DEBUG, "GMainWindow::on_logger, panLogger == nullptr"));
}

TEST_F(WindowThemes, HotKeysAreTheNineBaseActions) {
    // The shortcuts of the window's actions must match exactly these nine, in this order.
    const QList<QKeySequence> expected{QKeySequence(QKeySequence::HelpContents), QKeySequence(QKeySequence::Close),
                                       QKeySequence(QKeySequence::New),          QKeySequence(QKeySequence::Open),
                                       QKeySequence(QKeySequence::FullScreen),   QKeySequence(QKeySequence::SelectAll),
                                       QKeySequence("Ctrl+L"),                    QKeySequence("Ctrl+Alt+Q"),
                                       QKeySequence("Ctrl+Shift+T")};
    QList<QKeySequence> found;
    for (QAction* action : window.actions()) {
        found.append(action->shortcut());
    }
    EXPECT_EQ(found, expected);

    window.set_theme(0);
    // Ctrl+Shift+T rotates the theme from 0 to 1, which is dark.
    QTest::keyClick(&window, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(window.is_theme_dark());

    // A shortcut text that cannot be parsed still yields an action, with an empty shortcut and an
    // error in the log. A valid text gives the matching key sequence.
    const vx::qt::GAction* broken = window.gen_action(QStringLiteral("Ctrl+Nonsense"));
    EXPECT_TRUE(log.contains(vx::log::LEVEL_ERROR, "GMainWindow::create_action, 'Ctrl+Nonsense' parsing problems"));
    EXPECT_TRUE(broken->shortcut().isEmpty());
    EXPECT_EQ(window.gen_action(QStringLiteral("Ctrl+K"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
}

}  // namespace
