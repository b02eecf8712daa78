/*
 * Tests GMainWindow through two concrete windows: DemoWindow and PlainWindow, which keeps the base
 * setup(). Each test builds a window and calls setup() before it relies on the object name, the
 * node or the main panel. It then drives the window through show, hide, close, state changes,
 * resizes, drag and drop or command-line options. It checks the settings store, the listeners and
 * the log captured by LoggedTest. The tests share the GSettings instance and GApp::argv, so they
 * remove keys or put argv back to stay independent of one another.
 */
#include "vx/qt/GMainWindow.h"

#include "DemoWindow.h"
#include "support/LoggedTest.h"
#include "support/test_env.h"
#include "vx/qt/GApp.h"
#include "vx/qt/GPanel.h"
#include "vx/qt/components/GMainPanel.h"
#include "vx/qt/components/GPanelLogView.h"
#include "vx/tools/GSettings.h"

#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QUrl>

#include <memory>
#include <string>
#include <vector>

namespace {

using vx::demo::DemoWindow;
using vx::qt::GApp;
using vx::qt::GMainWindow;

/// A window that keeps the base setup() and so the class "CMainWindow".
class PlainWindow : public GMainWindow {
public:
    // Runs during the base setup(), as the main panel found after setup() shows. It builds only a
    // vertical main panel, so this window has no log panel and no dock.
    void ini() override { gen_main_panel(vx::qt::GLAYOUT::VBOX); }
};

using MainWindowTest = vx::test::LoggedTest;

// Reads what the settings store holds for a window name, not the window's live node.
vx::store::GNode stored_node(const QString& name) { return vx::qt::GSettings::instance().get_window_node(name); }

// Ids within one window class are reused. Once window 0 is stored and destroyed, the next window
// takes 0 again instead of 2 and loads the node window 0 left behind.
TEST_F(MainWindowTest, WindowsOfOneClassTakeTheSmallestFreeIdAndItsNode) {
    auto first = std::make_unique<DemoWindow>();
    first->setup();
    DemoWindow second;
    second.setup();
    EXPECT_EQ(first->get_object_name(), "DurIdud2_0");
    EXPECT_EQ(second.get_object_name(), "DurIdud2_1");

    // The probe value is synced to the store before the window goes away, so the third window can
    // only get 42 back from the store.
    first->node.set("probe", 42);
    first->sync_win_settings(false);
    first.reset();

    DemoWindow third;
    third.setup();
    EXPECT_EQ(third.get_object_name(), "DurIdud2_0");
    EXPECT_EQ(third.node.get<int>("probe", 0), 42) << "reads the first window's node";

    // A window using the base setup() gets the class name CMainWindow and id 0. Closing it after
    // show stores its node under "Window/" plus that name.
    PlainWindow plain;
    plain.setup();
    EXPECT_EQ(plain.get_object_name(), "CMainWindow_0");
    plain.show();
    plain.close();
    EXPECT_TRUE(vx::qt::GSettings::instance().contains("Window/CMainWindow_0"));
}

TEST_F(MainWindowTest, ClosingWritesTheNodeAndHidingDoesNot) {
    PlainWindow window;
    window.setup();
    const QString key = "Window/" + window.get_object_name();
    // The key is removed first, so that contains() afterwards proves this close wrote it and not
    // an earlier test.
    vx::qt::GSettings::instance().remove(key);
    std::vector<std::string> order;
    // The recorded order shows that close_hook runs before listener_closed fires.
    window.close_hook = [&]() { order.push_back("hook"); };
    window.listener_closed += [&]() { order.push_back("closed"); };

    window.show();
    // Hiding a shown window writes nothing to the store; only close does.
    window.hide();
    EXPECT_FALSE(vx::qt::GSettings::instance().contains(key));
    window.show();
    window.close();
    EXPECT_TRUE(vx::qt::GSettings::instance().contains(key));
    EXPECT_EQ(order, (std::vector<std::string>{"hook", "closed"}));
    // The stored node holds the font point size and non-empty geometry and state byte arrays.
    const vx::store::GNode node = stored_node(window.get_object_name());
    EXPECT_EQ(node.get<int>("pointSize", 0), window.font().pointSize());
    EXPECT_FALSE(node.get<QByteArray>("geometry", QByteArray()).isEmpty());
    EXPECT_FALSE(node.get<QByteArray>("state", QByteArray()).isEmpty());
}

TEST_F(MainWindowTest, ClosingTakesTheLogPanelOutOfTheLog) {
    DemoWindow window;
    window.setup();
    ASSERT_NE(window.log_panel, nullptr);
    window.show();
    window.close();
    // After close, the log panel must no longer be registered as an appender: counting its raw
    // pointer gives 0.
    const std::size_t registered = vx::log::setLogAppender.count(window.log_panel.data());
    EXPECT_EQ(registered, 0u);
}

TEST_F(MainWindowTest, BoundsOptionPlacesTheShownWindow) {
    struct Case {
        const char* value;  // null: the option given as a flag
        QRect expected;
    };
    // A text that is no rectangle and a bare flag both fall back to 50,50,800,600. A well-formed
    // x,y,w,h value is used as given.
    const Case cases[] = {
        {"10,20,300,400", QRect(10, 20, 300, 400)},
        {"not a rectangle", QRect(50, 50, 800, 600)},
        {nullptr, QRect(50, 50, 800, 600)},
    };
    // argv is global to the application, so it is saved here and restored at the end.
    const vx::store::GArgv saved = GApp::argv;
    for (const Case& c : cases) {
        if (c.value != nullptr) {
            GApp::argv.set("__bounds", QString::fromLatin1(c.value));
        } else {
            GApp::argv.set_flag("__bounds", true);
        }
        PlainWindow window;
        window.setup();
        window.show();
        EXPECT_EQ(window.geometry(), c.expected) << (c.value ? c.value : "flag");
    }
    // With no __bounds option, the geometry the caller set before show is left as it is.
    GApp::argv = vx::store::GArgv();
    PlainWindow untouched;
    untouched.setup();
    untouched.setGeometry(30, 40, 500, 300);
    untouched.show();
    EXPECT_EQ(untouched.geometry(), QRect(30, 40, 500, 300));
    GApp::argv = saved;
    // The debug line shows the rectangle parsed in the valid case.
    EXPECT_TRUE(log.contains(vx::log::LEVEL_DEBUG, "__bounds, r:10,20,300,400"));
}

TEST_F(MainWindowTest, StoredPointSizeIsAppliedOnlyFrom6To28) {
    struct Case {
        int stored;
        bool applied;
    };
    // Boundary values: 5 and 29 are ignored and leave the size 11 set below, while 6 and 28 are
    // applied.
    for (const Case c : {Case{5, false}, Case{6, true}, Case{28, true}, Case{29, false}}) {
        PlainWindow window;
        QFont font = window.font();
        font.setPointSize(11);
        window.setFont(font);
        window.node.set("pointSize", c.stored);
        // Called without setup(), so the only source is the node value set just above.
        window.restore_state();
        EXPECT_EQ(window.font().pointSize(), c.applied ? c.stored : 11) << c.stored;
    }
}

TEST_F(MainWindowTest, WindowStateChangesFireTheirListeners) {
    PlainWindow window;
    window.setup();
    std::vector<std::string> fired;
    window.listener_minimized += [&]() { fired.push_back("min"); };
    window.listener_maximized += [&]() { fired.push_back("max"); };
    window.listener_fullscreen += [&]() { fired.push_back("full"); };
    window.listener_normal += [&]() { fired.push_back("normal"); };
    window.show();

    // Minimized and maximized set together fire both listeners, minimized first. Going back to no
    // state then fires only the normal listener.
    window.setWindowState(Qt::WindowMinimized | Qt::WindowMaximized);
    EXPECT_EQ(fired, (std::vector<std::string>{"min", "max"}));
    fired.clear();
    window.setWindowState(Qt::WindowNoState);
    EXPECT_EQ(fired, std::vector<std::string>{"normal"});
    fired.clear();
    window.setWindowState(Qt::WindowFullScreen);
    EXPECT_EQ(fired, std::vector<std::string>{"full"});
}

TEST_F(MainWindowTest, FirstResizeIsReportedOnceAndLayoutPassesStartAtTheFirstShow) {
    PlainWindow window;
    window.setup();
    int resized = 0;
    std::vector<int> reasons;
    window.listener_resized += [&]() { ++resized; };
    window.get_main_panel()->listener_layout += [&](vx::qt::LayoutEvent* const& e) { reasons.push_back(e->reason); };

    // These resizes happen before the first show and produce no layout pass, even after events are
    // processed.
    window.resize(300, 200);
    window.resize(320, 220);
    QCoreApplication::processEvents();
    EXPECT_TRUE(reasons.empty()) << "no layout pass before the first show";

    window.show();
    window.resize(400, 300);
    window.resize(420, 320);
    // The resized listener may fire from the event loop, so the test waits for it. Two resizes
    // after show still give one report.
    EXPECT_TRUE(vx::test::wait_until([&] { return resized > 0; }, 2000));
    QCoreApplication::processEvents();
    EXPECT_EQ(resized, 1);
    // At least two layout passes follow the show; the first reports reason 0 and the last reason
    // 1.
    ASSERT_GE(reasons.size(), 2u);
    EXPECT_EQ(reasons[0], 0);
    EXPECT_EQ(reasons.back(), 1);
}

TEST_F(MainWindowTest, PostInitialisationRunsFromTheEventLoop) {
    int calls = 0;
    {
        PlainWindow window;
        // setup() does not run post_ini_hook itself; it runs once, when the event loop processes
        // events.
        window.post_ini_hook = [&]() { ++calls; };
        window.setup();
        EXPECT_EQ(calls, 0);
        vx::test::wait_until([&] { return calls > 0; }, 2000);
        EXPECT_EQ(calls, 1);
    }
    // A window destroyed before the loop runs drops its queued step.
    {
        auto window = std::make_unique<PlainWindow>();
        window->post_ini_hook = [&]() { ++calls; };
        window->setup();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
}

TEST_F(MainWindowTest, MainPanelAndWidgetLookUps) {
    PlainWindow window;
    // Before setup() there is no central widget, so the lookup returns null and logs a warning.
    EXPECT_EQ(window.get_main_panel(), nullptr);
    EXPECT_TRUE(log.contains(vx::log::LEVEL_WARN, "GMainWindow::get_main_panel, centralWidget() == nullpr"));

    window.setup();
    vx::qt::GPanel* main = window.get_main_panel();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->objectName(), "main");
    // A second gen_main_panel call is refused with an error in the log.
    window.gen_main_panel(vx::qt::GLAYOUT::HBOX);
    EXPECT_TRUE(log.contains(vx::log::LEVEL_ERROR, "GMainWindow::gen_main_panel, already called!"));

    // Two labels share one object name. find_widget returns the one added first and logs the hit
    // count. An empty name also yields a, and an unknown name yields null.
    auto* a = new QLabel("a");
    auto* b = new QLabel("b");
    a->setObjectName("twin");
    b->setObjectName("twin");
    window.get_main_panel()->add_widget(a);
    window.get_main_panel()->add_widget(b);
    EXPECT_EQ(window.find_widget<QLabel>("twin"), a);
    EXPECT_TRUE(log.contains(vx::log::LEVEL_DEBUG,
                             "GMainWindow::find_widget, return first found object 'twin' but we have 2 hits"));
    EXPECT_EQ(window.find_widget<QLabel>(QString()), a);
    EXPECT_EQ(window.find_widget<QLabel>("missing"), nullptr);
    // from_widget maps a widget placed inside the window to that window; null in gives null out.
    EXPECT_EQ(GMainWindow::from_widget(b), &window);
    EXPECT_EQ(GMainWindow::from_widget(nullptr), nullptr);
    EXPECT_EQ(window.to_string(), "GMainWindow@" + window.objectName());
}

// A central widget that is not a GPanel ends the process with exit code 1 and the text "pan ==
// NULL", so this runs as a death test. report_on_stderr is called inside the child, where
// EXPECT_EXIT matches the message.
TEST(MainWindowDeathTest, CentralWidgetThatIsNoPanelIsFatal) {
    EXPECT_EXIT(
        {
            vx::test::report_on_stderr();
            PlainWindow window;
            window.setCentralWidget(new QLabel("x"));
            window.get_main_panel();
        },
        ::testing::ExitedWithCode(1), "pan == NULL");
}

TEST_F(MainWindowTest, OnlyDragsWithUrlsAreAcceptedAndDropsListThem) {
    PlainWindow window;
    QMimeData withUrls;
    withUrls.setUrls({QUrl::fromLocalFile("/tmp/a.txt"), QUrl::fromLocalFile("/tmp/b.txt")});
    QMimeData textOnly;
    textOnly.setText("plain");

    QDragEnterEvent enterUrls(QPoint(1, 1), Qt::CopyAction, &withUrls, Qt::LeftButton, Qt::NoModifier);
    QDragEnterEvent enterText(QPoint(1, 1), Qt::CopyAction, &textOnly, Qt::LeftButton, Qt::NoModifier);
    // Both events start as not accepted, so isAccepted() afterwards shows only what the window
    // decided.
    enterUrls.setAccepted(false);
    enterText.setAccepted(false);
    QCoreApplication::sendEvent(&window, &enterUrls);
    QCoreApplication::sendEvent(&window, &enterText);
    EXPECT_TRUE(enterUrls.isAccepted());
    EXPECT_FALSE(enterText.isAccepted());

    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &withUrls, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    // The drop logs a count line, then one indented line per local path. They are matched as a
    // consecutive run of debug lines.
    const std::vector<std::string> lines = at(vx::log::LEVEL_DEBUG);
    const std::vector<std::string> expected{"GMainWindow::dropEvent, urls:2", "    GMainWindow::dropEvent, <<</tmp/a.txt>>>",
                                            "    GMainWindow::dropEvent, <<</tmp/b.txt>>>"};
    EXPECT_NE(std::search(lines.begin(), lines.end(), expected.begin(), expected.end()), lines.end());
}

}  // namespace
