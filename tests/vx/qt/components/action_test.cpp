/*
 * Tests GAction's listener lists as the action is triggered, hovered or changed. record_triggers
 * attaches listeners for the plain trigger and the checked-state trigger. Each test then drives
 * the action and compares the recorded order and the captured trace log. With delay set, the
 * triggered listeners run later from the event loop, carrying the checked state taken when trigger
 * ran. They are dropped if the action is deleted first.
 */
#include "vx/qt/components/GAction.h"

#include "support/LoggedTest.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

using vx::qt::GAction;
using vx::log::LEVEL_TRACE;

namespace {

using ActionTest = vx::test::LoggedTest;

/// Records the triggered listeners of an action as "triggered" and
/// "checked:<state>", in the order they fire.
void record_triggers(GAction& action, std::vector<std::string>& events) {
    // Captures events by reference, so the vector must outlive the last firing; the delayed test
    // waits before it leaves scope.
    action.listener_triggered += [&events]() { events.push_back("triggered"); };
    action.listener_triggered_checked +=
        [&events](const bool& checked) { events.push_back(checked ? "checked:true" : "checked:false"); };
}

TEST_F(ActionTest, TextIsSetOnlyWhenGiven) {
    QObject owner;
    GAction named(&owner, "Sound");
    EXPECT_EQ(named.text(), "Sound");
    EXPECT_EQ(named.parent(), &owner);
    // An empty QString leaves the text unset.
    GAction plain(&owner, QString());
    EXPECT_TRUE(plain.text().isEmpty());
    // set_short_cut returns the action itself, so calls can be chained.
    EXPECT_EQ(plain.set_short_cut(QKeySequence("Ctrl+L")), &plain);
    EXPECT_EQ(plain.shortcut(), QKeySequence("Ctrl+L"));
}

TEST_F(ActionTest, TriggeringACheckableActionFiresBothTriggeredListenersAtOnce) {
    GAction action(nullptr, "Sound");
    action.setCheckable(true);
    std::vector<std::string> events;
    record_triggers(action, events);
    action.listener_toggled += [&events](const bool& on) { events.push_back(on ? "toggled:true" : "toggled:false"); };
    // Drops log lines from construction and setup so that only the trigger's trace is compared.
    log.clear();

    action.trigger();
    // Qt toggles before it reports the trigger.
    EXPECT_EQ(events, (std::vector<std::string>{"toggled:true", "triggered", "checked:true"}));
    // Only the toggle is traced; the triggered listeners add no trace line.
    EXPECT_EQ(at(LEVEL_TRACE), std::vector<std::string>{"ACTION, toggled:true"});

    events.clear();
    action.trigger();
    EXPECT_EQ(events, (std::vector<std::string>{"toggled:false", "triggered", "checked:false"}));
}

TEST_F(ActionTest, DelayedTriggerFiresFromTheEventLoopWithTheStateOfTheTrigger) {
    // Both delay values defer the listeners to the event loop rather than running them inside
    // trigger.
    for (const qint64 delay : {200, -1}) {
        GAction action(nullptr, "Later");
        action.setCheckable(true);
        action.delay = delay;
        std::vector<std::string> events;
        record_triggers(action, events);

        action.trigger();
        // The expected checked:true proves the state was captured at trigger time, not when the
        // listeners run.
        action.setChecked(false);  // after the trigger: must not change what it reports
        EXPECT_TRUE(events.empty()) << delay;
        // Waits until a listener has fired; ASSERT stops this iteration if wait_until reports
        // failure.
        ASSERT_TRUE(vx::test::wait_until([&]() { return !events.empty(); })) << delay;
        EXPECT_EQ(events, (std::vector<std::string>{"triggered", "checked:true"})) << delay;
    }
}

TEST_F(ActionTest, DelayedTriggerOfAnActionDestroyedMeanwhileIsDropped) {
    // Shared, so the listener's copy keeps the counter valid whatever happens to the action.
    auto fired = std::make_shared<int>(0);
    auto* action = new GAction(nullptr, "Gone");
    action->delay = -1;
    action->listener_triggered += [fired]() { ++*fired; };
    action->trigger();
    delete action;
    // Runs the loop twice to give any queued trigger ample chance to fire before checking that
    // none did.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(*fired, 0);
}

TEST_F(ActionTest, HoverVisibilityAndCheckabilityReachTheirListeners) {
    GAction action(nullptr, "Entry");
    std::vector<std::string> events;
    action.listener_hovered += [&events]() { events.push_back("hovered"); };
    action.listener_visible_changed += [&events]() { events.push_back("visible"); };
    action.listener_checkable_changed +=
        [&events](const bool& on) { events.push_back(on ? "checkable:true" : "checkable:false"); };

    action.hover();
    action.setVisible(false);
    action.setCheckable(true);
    action.setCheckable(false);
    EXPECT_EQ(events, (std::vector<std::string>{"hovered", "visible", "checkable:true", "checkable:false"}));
    // Hovering adds no trace line, while each visibility or checkability change logs one.
    EXPECT_EQ(at(LEVEL_TRACE), (std::vector<std::string>{"ACTION, visibleChanged", "ACTION, checkableChanged:true",
                                                         "ACTION, checkableChanged:false"}));
}

}  // namespace
