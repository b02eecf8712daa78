/*
 * Exercises GSplitter: panes made with gen or add_widget are kept in order and owned by the
 * splitter, and a mouse drag on a divider raises listener_moved, then listener_divider, then the
 * application's listener_ui_changed. do_layout hands a LayoutEvent to each pane that is a
 * Layouter, in pane order. The drag tests need fill_and_show first, so the handle has real
 * geometry before drag_divider presses on it. A death test checks that a null widget ends the
 * process with the reported text.
 */
#include "vx/qt/components/GSplitter.h"

#include "support/test_env.h"
#include "vx/qt/GApp.h"
#include "vx/qt/GPanel.h"

#include <gtest/gtest.h>

#include <QSplitterHandle>
#include <QTest>

#include <string>
#include <vector>

using vx::qt::DividerEvent;
using vx::qt::GPanel;
using vx::qt::GSplitter;
using vx::qt::LayoutEvent;

namespace {

/// A pane that is a Layouter without being a panel.
class RecordingPane : public QWidget, public vx::qt::Layouter {
public:
    // The log is held by reference, so the vector must outlive the pane.
    explicit RecordingPane(std::vector<std::string>& log) : log(log) {}
    // Writes "pane" so the layout test can see where this plain Layouter was reached among the
    // panel panes.
    void do_layout(LayoutEvent&) override { log.push_back("pane"); }

private:
    std::vector<std::string>& log;
};

/// Two panel panes side by side, shown.
void fill_and_show(GSplitter& splitter) {
    splitter.gen<GPanel>(vx::qt::GLAYOUT::VBOX);
    splitter.gen<GPanel>(vx::qt::GLAYOUT::VBOX);
    // The 400 pixel width leaves room to drag the divider both ways by tens of pixels.
    splitter.resize(400, 200);
    splitter.show();
    // The window must be exposed before dragging, or the handle has no on-screen geometry; an
    // ASSERT in this void helper only returns from the helper.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splitter));
}

/// Drags the divider between the two panes `dx` pixels with the mouse.
void drag_divider(GSplitter& splitter, int dx) {
    // QSplitter never shows handle 0, so handle 1 is the divider between the first and second
    // pane.
    QSplitterHandle* handle = splitter.handle(1);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(handle, grip + QPoint(dx, 0));
    // Move and release use the same offset, so the drag ends dx pixels from where it was grabbed.
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, grip + QPoint(dx, 0));
}

TEST(Splitter, PanesAreAppendedAndOwned) {
    GSplitter splitter(Qt::Vertical);
    EXPECT_EQ(splitter.orientation(), Qt::Vertical);
    // A splitter made without parent stays a top-level widget.
    EXPECT_EQ(splitter.parent(), nullptr);
    auto* top = splitter.gen<GPanel>(vx::qt::GLAYOUT::VBOX);
    auto* bottom = new QWidget();
    EXPECT_EQ(splitter.add_widget(bottom), bottom);
    EXPECT_EQ(splitter.count(), 2);
    EXPECT_EQ(splitter.widget(0), top);
    EXPECT_EQ(splitter.widget(1), bottom);
    EXPECT_EQ(bottom->parent(), &splitter);
}

TEST(Splitter, DraggingADividerFiresMovedDividerAndUiChangedInThisOrder) {
    GSplitter splitter(Qt::Horizontal);
    fill_and_show(splitter);

    std::vector<std::string> events;
    std::vector<DividerEvent> dividers;
    splitter.listener_moved += [&](const int& pos) { events.push_back("moved:" + std::to_string(pos)); };
    splitter.listener_divider += [&](const DividerEvent& e) {
        dividers.push_back(e);
        events.push_back("divider:" + std::to_string(e.pos));
    };
    vx::qt::gApp->listener_ui_changed = [&]() { events.push_back("ui"); };

    drag_divider(splitter, 40);
    vx::qt::gApp->listener_ui_changed.enable_all_listener(false);

    ASSERT_FALSE(dividers.empty());
    const int pos = dividers.front().pos;
    // In a horizontal splitter the divider position equals the width of pane 0, so both values
    // must agree.
    EXPECT_EQ(pos, splitter.sizes().at(0));
    EXPECT_EQ(dividers.front().splitter, &splitter);
    EXPECT_EQ(dividers.front().index, 1);
    // Only the first three events are compared because one drag may report more than one move.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + 3),
              (std::vector<std::string>{"moved:" + std::to_string(pos), "divider:" + std::to_string(pos), "ui"}));
}

TEST(Splitter, ListenersWithoutCallbacksAreSkipped) {
    GSplitter splitter(Qt::Horizontal);
    fill_and_show(splitter);
    std::vector<int> moved;
    splitter.listener_moved += [&](const int& pos) { moved.push_back(pos); };
    // Only listener_moved has a callback: listener_divider has none and the UI listener is off,
    // yet the drag must still report the position.
    vx::qt::gApp->listener_ui_changed.enable_all_listener(false);

    drag_divider(splitter, -30);
    ASSERT_FALSE(moved.empty());
    // The last reported position matches the final width of the first pane after dragging 30
    // pixels left.
    EXPECT_EQ(moved.back(), splitter.sizes().at(0));
}

TEST(Splitter, LayoutEventsReachLayouterPanesInPaneOrder) {
    std::vector<std::string> log;
    GSplitter splitter(Qt::Horizontal);
    auto* first = splitter.gen<GPanel>(vx::qt::GLAYOUT::VBOX);
    // A plain QWidget is not a Layouter, so it adds nothing to the log.
    splitter.gen<QWidget>();
    splitter.add_widget(new RecordingPane(log));
    auto* last = splitter.gen<GPanel>(vx::qt::GLAYOUT::HBOX);
    first->listener_layout += [&](vx::qt::LayoutEvent* const&) { log.push_back("first"); };
    last->listener_layout += [&](vx::qt::LayoutEvent* const&) { log.push_back("last"); };
    // The handle width is taken before do_layout to show that the layout pass leaves it unchanged.
    const int handleWidth = splitter.handleWidth();

    LayoutEvent event;
    // Expected order: the first panel, then the Layouter pane, then the last panel; the plain
    // widget is passed over.
    splitter.do_layout(event);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "pane", "last"}));
    // On the desktop the style keeps its handle width.
    EXPECT_EQ(splitter.handleWidth(), handleWidth);
}

TEST(SplitterDeathTest, NullWidgetIsFatal) {
    // The block runs in a child process; report_on_stderr sends the fatal report to stderr, where
    // the matcher reads it, and the child must exit with code 1.
    EXPECT_EXIT(
        {
            vx::test::report_on_stderr();
            GSplitter splitter(Qt::Horizontal);
            splitter.add_widget(nullptr);
        },
        testing::ExitedWithCode(1), "nullptr:widget == NULL\nvx/qt/components/GSplitter\n");
}

}  // namespace
