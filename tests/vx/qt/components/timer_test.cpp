/*
 * Checks GTimer: every callback on listener_timeout runs on each time-out, including callbacks
 * added while the timer runs, a single-shot timer fires once and then goes inactive, and
 * set_start_stop switches activity without touching the interval. The destructor writes a debug
 * line that names the object when it has a name. LoggedTest supplies the captured log read through
 * at and log.
 */
#include "vx/qt/components/GTimer.h"
#include "support/LoggedTest.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <memory>

using vx::qt::GTimer;
using Timer = vx::test::LoggedTest;

TEST_F(Timer, TimeOutFiresEveryCallbackAddedSoFar) {
    GTimer timer(nullptr);
    // An interval of 0 makes time-outs follow one another as fast as events are processed, so the
    // waits stay short.
    timer.setInterval(0);
    int first = 0;
    int second = 0;
    timer.listener_timeout += [&]() { ++first; };
    timer.set_start_stop(true);
    ASSERT_TRUE(vx::test::wait_until([&]() { return first >= 2; }));
    EXPECT_EQ(second, 0);

    // Added while running: called from the next time-out on.
    timer.listener_timeout += [&]() { ++second; };
    // From here both callbacks fire on every time-out, so first grows by at least as much as
    // second.
    const int before = first;
    ASSERT_TRUE(vx::test::wait_until([&]() { return second >= 2; }));
    EXPECT_GE(first - before, second);
}

TEST_F(Timer, SingleShotFiresOnceAndSettingsStayQtDefaultsUntilChanged) {
    GTimer timer(nullptr);
    EXPECT_FALSE(timer.isActive());
    EXPECT_FALSE(timer.isSingleShot());
    // A new GTimer keeps the QTimer defaults: inactive, repeating, interval 0.
    EXPECT_EQ(timer.interval(), 0);

    int calls = 0;
    timer.listener_timeout += [&]() { ++calls; };
    timer.setSingleShot(true);
    timer.set_start_stop(true);
    ASSERT_TRUE(vx::test::wait_until([&]() { return calls == 1; }));
    // Once its single time-out has fired, the timer is no longer active.
    EXPECT_FALSE(timer.isActive());
}

TEST_F(Timer, StartStopKeepsTheIntervalAndStoppingTwiceIsHarmless) {
    GTimer timer(nullptr);
    // A one-minute interval keeps any time-out from firing during the test.
    timer.setInterval(60000);
    timer.set_start_stop(true);
    EXPECT_TRUE(timer.isActive());
    // Starting an already running timer leaves it active and keeps its interval.
    timer.set_start_stop(true);
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 60000);
    timer.set_start_stop(false);
    EXPECT_FALSE(timer.isActive());
    timer.set_start_stop(false);
    EXPECT_FALSE(timer.isActive());
}

TEST_F(Timer, DestructionNamesTheTimerWhenItHasAName) {
    // An unnamed timer with no parent logs the bare destructor name.
    delete new GTimer(nullptr);
    EXPECT_EQ(at(vx::log::LEVEL_DEBUG), std::vector<std::string>{"GTimer::~GTimer"});

    log.clear();
    QObject owner;
    auto* named = new GTimer(&owner);
    // With an object name set, the name is written after an @ in the debug line.
    named->setObjectName("frame");
    delete named;
    EXPECT_EQ(at(vx::log::LEVEL_DEBUG), std::vector<std::string>{"GTimer@frame::~GTimer"});
}
