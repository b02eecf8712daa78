// A log panel that goes without its window being closed must leave the log
// first: otherwise the next line is written into freed memory.

#include "vx/qt/components/GPanelLogView.h"

#include "support/LoggedTest.h"
#include "vx/log/pp.h"
#include "vx/qt/GMainWindow.h"
#include "vx/qt/components/GMainPanel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using vx::qt::GPanelLogView;
using vx::test::is_registered;

namespace {

class LogWindow : public vx::qt::GMainWindow {
public:
    // The test expects setup() to leave the window with a log panel, made here inside a vertical
    // main panel and registered in the log.
    void ini() override { gen_log_panel(gen_main_panel(vx::qt::GLAYOUT::VBOX)); }
};

using LogPanelOfAWindow = vx::test::LoggedTest;

TEST_F(LogPanelOfAWindow, ANewMainPanelTakesTheOldLogPanelOutOfTheLog) {
    LogWindow window;
    window.setup();
    GPanelLogView* panel = window.get_panel_log_view();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(is_registered(panel));
    window.gen_main_panel(vx::qt::GLAYOUT::HBOX);
    // Flushing DeferredDelete events runs any pending deleteLater now, so the old panel is gone
    // before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.get_panel_log_view(), nullptr);
    EXPECT_FALSE(is_registered(panel));
    // If the old panel were still registered, this line would be written into freed memory.
    vx::pp_info("no panel to write to");
}

TEST_F(LogPanelOfAWindow, AWindowDeletedWithoutClosingTakesItsLogPanelAlong) {
    auto* window = new LogWindow();
    window->setup();
    window->show();
    GPanelLogView* panel = window->get_panel_log_view();
    ASSERT_TRUE(is_registered(panel));
    // Deleted while shown and never closed: the panel must still leave the log during the window's
    // destruction.
    delete window;
    EXPECT_FALSE(is_registered(panel));
    vx::pp_info("no panel to write to");
}

}  // namespace
