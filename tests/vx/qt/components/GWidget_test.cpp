/*
 * Exercises GWidget as a child placed at 10,10 with size 100x100 inside a shown Parent window.
 * Each fixture test sends real or hand-built Qt events and checks which listener_* callbacks fire,
 * in what order, what the captured log holds, and whether the event also reaches the parent. The
 * logged lines appear only after set_show_event(true). The theme tests use a subclass overriding
 * on_change_theme. They check that palette changes reach it only once the event loop runs, and
 * never after the widget is deleted.
 */
#include "vx/qt/components/GWidget.h"

#include "support/LoggedTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QtTest/QTest>

#include <string>
#include <vector>

using vx::qt::GWidget;

namespace {

// Records what reaches the parent, to see which events travel on.
class Parent : public QWidget {
public:
    // Counts key presses that the child lets through; a press accepted by a listener never reaches
    // it.
    int keyPresses = 0;
    int mousePresses = 0;

protected:
    // Counts first, then calls the base handler so the default handling still applies.
    void keyPressEvent(QKeyEvent* e) override {
        ++keyPresses;
        QWidget::keyPressEvent(e);
    }
    void mousePressEvent(QMouseEvent* e) override {
        ++mousePresses;
        QWidget::mousePressEvent(e);
    }
};

class GWidgetTest : public vx::test::LoggedTest {
protected:
    void SetUp() override {
        parent.resize(200, 200);
        // Owned by parent through the Qt parent pointer, so it is released by parent's destructor
        // and never deleted here.
        widget = new GWidget(&parent);
        widget->setGeometry(10, 10, 100, 100);
        parent.show();
        // Setup fails if the window is never exposed, since focus and event delivery in the tests
        // need a shown window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }

    // Declared first so that it outlives the widget: closing the window
    // still sends focus and leave events to the bound callbacks.
    std::vector<std::string> order;
    Parent parent;
    GWidget* widget = nullptr;
};

}  // namespace

TEST_F(GWidgetTest, TracksTheMouseAndTakesFocusOnTheDesktop) {
    EXPECT_TRUE(widget->hasMouseTracking());
    EXPECT_EQ(widget->focusPolicy(), Qt::StrongFocus);
    // Event logging is off by default, so the listeners fire but nothing is logged until
    // set_show_event(true).
    EXPECT_FALSE(widget->is_show_events());
}

TEST_F(GWidgetTest, MouseEventsFireTheirListenersAndStayWithTheWidget) {
    std::vector<std::string> seen;
    // Records the x of the press to show the listener gets the widget-local 5, not the parent
    // position 15.
    widget->listener_mouse_press += [&](QMouseEvent* const& e) { seen.push_back("press " + std::to_string(e->position().toPoint().x())); };
    widget->listener_mouse_move += [&](QMouseEvent* const&) { seen.push_back("move"); };
    widget->listener_mouse_release += [&](QMouseEvent* const&) { seen.push_back("release"); };
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseMove(widget, QPoint(20, 20));
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(seen, (std::vector<std::string>{"press 5", "move", "release"}));
    // The press stays with the widget even though no listener accepts it.
    EXPECT_EQ(parent.mousePresses, 0);
}

TEST_F(GWidgetTest, TraceWritesDragsButNotHovering) {
    widget->set_show_event(true);
    int moves = 0;
    widget->listener_mouse_move += [&](QMouseEvent* const&) { ++moves; };
    // A move with no button held is hovering: the listener fires but no debug line is written.
    QTest::mouseMove(widget, QPoint(30, 30));
    EXPECT_EQ(moves, 1);
    EXPECT_TRUE(at(vx::log::LEVEL_DEBUG).empty());

    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    // Built by hand with LeftButton in the buttons mask, so the widget sees a drag, logged as
    // {LEFT} at 40,41.
    QMouseEvent drag(QEvent::MouseMove, QPointF(40, 41), widget->mapToGlobal(QPointF(40, 41)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drag);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, QPoint(40, 41));
    EXPECT_EQ(moves, 2);
    // The release line lists no buttons because none remain held after it.
    EXPECT_EQ(at(vx::log::LEVEL_DEBUG),
              (std::vector<std::string>{"GWidget::mousePressEvent, QMouseEvent, {LEFT}, at 30,30",
                                        "GWidget::mouseMoveEvent, QMouseEvent, {LEFT}, at 40,41",
                                        "GWidget::mouseReleaseEvent, QMouseEvent, at 40,41"}));
}

TEST_F(GWidgetTest, KeyPressFiresThenTravelsToTheParentUnlessAccepted) {
    widget->setFocus();
    widget->set_show_event(true);
    int presses = 0;
    int releases = 0;
    widget->listener_key_press += [&](QKeyEvent* const&) { ++presses; };
    widget->listener_key_release += [&](QKeyEvent* const&) { ++releases; };
    // keyClick sends a press and then a release, so each listener fires once and the unaccepted
    // press reaches the parent.
    QTest::keyClick(widget, Qt::Key_A);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(parent.keyPresses, 1);
    EXPECT_EQ(at(vx::log::LEVEL_DEBUG),
              (std::vector<std::string>{"GWidget::keyPressEvent, A", "GWidget::keyReleaseEvent, A"}));

    // Accepting inside the listener keeps the B press from the parent, so its count stays at 1.
    widget->listener_key_press = [&](QKeyEvent* const& e) { e->accept(); };
    QTest::keyClick(widget, Qt::Key_B);
    EXPECT_EQ(parent.keyPresses, 1);
}

TEST_F(GWidgetTest, PayloadFreeListenerFiresBeforeTheOneWithTheEvent) {
    widget->listener_focus_in += [&] { order.push_back("in"); };
    widget->listener_focus_in_event += [&](QFocusEvent* const&) { order.push_back("in event"); };
    widget->listener_focus_out += [&] { order.push_back("out"); };
    widget->listener_focus_out_event += [&](QFocusEvent* const&) { order.push_back("out event"); };
    widget->listener_enter += [&] { order.push_back("enter"); };
    widget->listener_enter_event += [&](QEnterEvent* const&) { order.push_back("enter event"); };
    widget->listener_leave += [&] { order.push_back("leave"); };
    widget->listener_leave_event += [&](QEvent* const&) { order.push_back("leave event"); };

    // Sent straight to the widget, so no real focus change or pointer movement is needed; order
    // records both listeners of each pair.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(widget, &in);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(widget, &out);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(11, 11));
    QApplication::sendEvent(widget, &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
    EXPECT_EQ(order, (std::vector<std::string>{"in", "in event", "out", "out event", "enter", "enter event", "leave",
                                               "leave event"}));
}

TEST_F(GWidgetTest, DefaultThemeHookOnlyTraces) {
    // Without an object name the log names the bare class; after setObjectName the line reads
    // GWidget@field.
    widget->on_change_theme(2);
    widget->setObjectName("field");
    widget->on_change_theme(1);
    EXPECT_EQ(at(vx::log::LEVEL_TRACE),
              (std::vector<std::string>{"GWidget::on_change_theme(), theTheme:2 - overwrite me",
                                        "GWidget@field::on_change_theme(), theTheme:1 - overwrite me"}));
}

namespace {

class ThemedWidget : public GWidget {
public:
    using GWidget::GWidget;
    std::vector<unsigned int> themes;
    // Records each theme number in place of the base trace, so the tests can count the calls.
    void on_change_theme(unsigned int theme) override { themes.push_back(theme); }
};

}  // namespace

TEST(GWidgetTheme, EachPaletteChangeLeadsToOneLaterCall) {
    // No parent and never shown: with no main window the expected theme is 0.
    ThemedWidget widget(nullptr);
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, Qt::red);
    widget.setPalette(palette);
    palette.setColor(QPalette::Window, Qt::blue);
    widget.setPalette(palette);
    // Two palette changes must give two queued calls, not one merged call.
    EXPECT_TRUE(widget.themes.empty()) << "queued, not at once";
    QCoreApplication::processEvents();
    EXPECT_EQ(widget.themes, (std::vector<unsigned int>{0, 0})) << "no main window: theme 0";
    EXPECT_EQ(widget.get_main_window(), nullptr);
}

// Passes when a call queued for a widget that is already deleted is processed without a crash;
// reaching SUCCEED is the whole check.
TEST(GWidgetTheme, AWidgetDestroyedBeforeTheCallGetsNone) {
    auto* widget = new ThemedWidget(nullptr);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::red);
    widget->setPalette(palette);
    delete widget;
    QCoreApplication::processEvents();
    SUCCEED();
}
