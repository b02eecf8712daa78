/*
 * Tests EventFilter installed on the application. Touch events feed its automat once per step in
 * window coordinates and leave it IDLE after firing its delta and pan listeners, wheel events on a
 * QTabBar are swallowed whatever the modifiers, and the dump writes a debug line only for events
 * that pass its type, object name and object filters. SetUp installs the filter and TearDown
 * removes it, so it sees every event sent during each test.
 */
#include "vx/qt/event/EventFilter.h"
#include "vx/qt/event/Event_to_string.h"

#include "support/LoggedTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <string>
#include <vector>

namespace {

/// Takes every touch event, so that Qt hands the touch on to it after the window.
class TouchTarget : public QWidget {
public:
    // Without WA_AcceptTouchEvents the widget would not receive touch events.
    explicit TouchTarget(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_AcceptTouchEvents); }

protected:
    bool event(QEvent* e) override {
        switch (e->type()) {
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
                ++touches;
                // Accepting and returning true makes Qt keep delivering the later touch steps to
                // this widget.
                e->accept();
                return true;
            default:
                return QWidget::event(e);
        }
    }

public:
    int touches = 0;
};

class EventFilterTest : public vx::test::LoggedTest {
protected:
    void SetUp() override { qApp->installEventFilter(&filter); }
    void TearDown() override { qApp->removeEventFilter(&filter); }

    // The filter has no parent; the fixture owns it.
    vx::qt::EventFilter filter{nullptr};
};

TEST_F(EventFilterTest, EachTouchStepReachesTheAutomatonOnceInWindowCoordinates) {
    std::vector<std::string> gestures;
    filter.automat.listener_delta += [&](const QPointF& d) {
        gestures.push_back(vx::str::xprintF(0, "delta $", d.toPoint()));
    };
    filter.automat.listener_pan += [&](const int& d) { gestures.push_back(vx::str::xprintF(0, "pan $", d)); };

    QWidget window;
    window.resize(400, 300);
    auto* target = new TouchTarget(&window);
    target->setGeometry(100, 50, 200, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QPointingDevice* device = QTest::createTouchDevice();
    // The press alone fires no gesture.
    QTest::touchEvent(&window, device).press(0, QPoint(10, 10), target);
    EXPECT_TRUE(gestures.empty());
    QTest::touchEvent(&window, device).move(0, QPoint(13, 14), target);
    // From (10,10) to (13,14) the step is 3,4, and the pan is its length, 5.
    QTest::touchEvent(&window, device).release(0, QPoint(13, 14), target);

    // At least two touch events reach the target itself, so the filter does not swallow them.
    EXPECT_GE(target->touches, 2) << "the widget got its own copies";
    EXPECT_EQ(gestures, (std::vector<std::string>{"delta 3,4", "pan 5"}));
    // After the release the automaton is back in IDLE.
    EXPECT_EQ(filter.automat.state, vx::qt::event::GTouchAutomat::IDLE);
}

TEST_F(EventFilterTest, WheelOverATabBarIsConsumedWhateverTheModifiers) {
    QTabBar tabs;
    tabs.addTab("one");
    tabs.addTab("two");
    QWidget plain;
    for (Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::NoModifier),
                                       Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier)}) {
        // An angle delta of 0,-120 is one standard wheel notch backwards.
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, mods,
                          Qt::NoScrollPhase, false);
        // Called directly, eventFilter returns true, which consumes the event, for the tab bar and
        // false for the plain widget.
        EXPECT_TRUE(filter.eventFilter(&tabs, &wheel));
        EXPECT_FALSE(filter.eventFilter(&plain, &wheel));
    }
    QWheelEvent down(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    // Sent through the application, the wheel event is consumed by the filter, so the current tab
    // stays at 0.
    QApplication::sendEvent(&tabs, &down);
    EXPECT_EQ(tabs.currentIndex(), 0) << "the wheel never switches tabs";
}

TEST_F(EventFilterTest, DumpWritesOnlyWhatPassesAllThreeFilters) {
    QObject named;
    named.setObjectName("watched");
    QObject other;
    QEvent timer(QEvent::Timer);
    QEvent show(QEvent::Show);

    filter.eventFilter(&named, &timer);
    EXPECT_TRUE(at(vx::log::LEVEL_DEBUG).empty()) << "the dump is off by default";

    filter.set_dump_events(true);
    EXPECT_TRUE(filter.is_dump_events());
    // After the removal only Timer remains in the type filter.
    filter.add_filter(QList<QEvent::Type>{QEvent::Timer, QEvent::Show});
    filter.remove_filter(QEvent::Show);
    filter.add_object_name_filter(QList<QString>{"watched", ""});
    filter.add_object_filter(QList<QObject*>{&named, nullptr});

    filter.eventFilter(&named, &timer);
    filter.eventFilter(&named, &show);
    filter.eventFilter(&other, &timer);
    // Of the three calls only the Timer event on named writes a line; the Show event no longer
    // passes the type filter.
    const std::vector<std::string> lines = at(vx::log::LEVEL_DEBUG);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], vx::str::xprintF(0, "EVENT <Timer>, <$>", vx::qt::event::obj_to_string(&named)));

    filter.remove_object_filter(&named);
    filter.remove_object_name_filter("watched");
    // Once named and "watched" are removed, the same event on other writes a second line.
    filter.eventFilter(&other, &timer);
    EXPECT_EQ(at(vx::log::LEVEL_DEBUG).size(), 2u);
    // The common filter list holds 21 event types.
    EXPECT_EQ(vx::qt::EventFilter::gen_common_filter().size(), 21);
}

}  // namespace
