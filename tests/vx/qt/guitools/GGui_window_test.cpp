// The tools that ask a widget for its main window: lookups, themes, flashing
// line edits, the base widget's theme hook and the panel's logger question.

#include "vx/qt/guitools/GGui.h"

#include "support/LoggedTest.h"
#include "support/test_env.h"
#include "vx/qt/GMainWindow.h"
#include "vx/qt/GPanel.h"
#include "vx/qt/components/GMainPanel.h"
#include "vx/qt/components/GPanelLogView.h"
#include "vx/qt/components/GWidget.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>

#include <vector>

namespace {

// ini builds a main panel holding the line edit, an inner vertical panel and a log panel; the
// fixture runs it before each test and cleanup after.
class Window : public vx::qt::GMainWindow {
public:
    void ini() override {
        vx::qt::GMainPanel* main = gen_main_panel(vx::qt::GLAYOUT::VBOX);
        edit = main->gen<QLineEdit>();
        inner = main->gen_pan_vert();
        gen_log_panel(main);
    }
    QLineEdit* edit = nullptr;
    vx::qt::GPanel* inner = nullptr;
};

// Records each theme passed to the hook, in call order.
class ThemedWidget : public vx::qt::GWidget {
public:
    using GWidget::GWidget;
    std::vector<unsigned int> themes;
    void on_change_theme(unsigned int theme) override { themes.push_back(theme); }
};

class GuiWindowTest : public vx::test::LoggedTest {
protected:
    void SetUp() override {
        window.ini();
        window.show();
    }
    void TearDown() override { window.cleanup(); }

    Window window;
};

}  // namespace

TEST_F(GuiWindowTest, WidgetsFindTheirMainWindowAndItsTheme) {
    EXPECT_EQ(vx::qt::get_main_window(window.edit), &window);
    EXPECT_EQ(vx::qt::get_main_window(&window), &window);
    // A theme set on the window is read by any descendant; 2 reads as green, 1 as dark.
    window.set_theme(2);
    EXPECT_EQ(vx::qt::get_theme(window.edit), 2u);
    EXPECT_TRUE(vx::qt::is_theme_green(window.edit));
    EXPECT_FALSE(vx::qt::is_theme_normal(window.edit));
    window.set_theme(1);
    EXPECT_TRUE(vx::qt::is_theme_dark(window.inner));
}

TEST_F(GuiWindowTest, LineEditsFlashLighterRedInTheNormalTheme) {
    window.set_theme(0);
    const QColor before = window.edit->palette().color(QPalette::Base);
    vx::qt::flash(window.edit, Qt::blue, 0);
    // In theme 0 a line edit flashes red lightened by 150, in theme 1 red darkened by 200; the
    // blue asked for is not used.
    EXPECT_EQ(window.edit->palette().color(QPalette::Base), QColor(Qt::red).lighter(150));
    ASSERT_TRUE(vx::test::wait_until([&] { return window.edit->palette().color(QPalette::Base) == before; }));

    window.set_theme(1);
    vx::qt::flash(window.edit, Qt::blue, 0);
    EXPECT_EQ(window.edit->palette().color(QPalette::Base), QColor(Qt::red).darker(200));
}

TEST_F(GuiWindowTest, ThemeHookGetsTheWindowsThemeWhenItRuns) {
    auto* widget = new ThemedWidget(nullptr);
    window.inner->add_widget(widget);
    // Lets calls pending from adding the widget run before the list is cleared.
    QCoreApplication::processEvents();
    widget->themes.clear();
    window.set_theme(1);
    window.set_theme(2);
    // Every recorded theme is 2, since each hook call reads the window's theme when it runs, after
    // both set_theme calls.
    ASSERT_TRUE(vx::test::wait_until([&] { return widget->themes.size() >= 2; }));
    for (const unsigned int theme : widget->themes) {
        EXPECT_EQ(theme, 2u) << "read when the call runs";
    }
    EXPECT_EQ(widget->get_main_window(), &window);
}

TEST_F(GuiWindowTest, PanelsAskTheirWindowWhetherTheLogIsVisible) {
    ASSERT_NE(window.get_panel_log_view(), nullptr);
    // is_logger_visible follows the log view's visibility in both directions.
    window.get_panel_log_view()->setVisible(true);
    EXPECT_TRUE(window.inner->is_logger_visible());
    window.get_panel_log_view()->setVisible(false);
    EXPECT_FALSE(window.inner->is_logger_visible());
}
