/*
 * Tests GAtomicBitsWatcher, a 32-bit flag word that threads can block on: its readers and setters,
 * the lines some setters log, the bit wait and the state-change wait, stop and reset, and
 * run_worker serving request bits. Each blocking test starts a Waiter, whose thread sits in one
 * wait call, then changes the watcher from the test thread and checks with timed polls whether
 * that wait returned. eventually is a plain thread-level poll, so none of these tests needs an
 * event loop.
 */
#include "vx/bits/GAtomicBitsWatcher.h"

#include "support/LoggedTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <thread>
#include <vector>

using vx::GAtomicBitsWatcher;
using namespace std::chrono_literals;

namespace {

// Checks every millisecond and returns false once the limit is past, so a wait that never ends
// fails the test instead of hanging it.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A thread that runs one wait and tells when it has returned. Destroying it
// stops the watcher first, so a failing test cannot hang on the join.
class Waiter {
public:
    // Returns only after the thread has begun and has had 20 ms more, so the changes a test makes
    // next are meant to land after the wait has started; the 20 ms is a margin, not a guarantee.
    Waiter(GAtomicBitsWatcher& watcher, std::function<void()> wait)
        : watcher(watcher), thread([this, wait] {
              started = true;
              wait();
              returned = true;
          }) {
        eventually([this] { return started.load(); });
        std::this_thread::sleep_for(20ms);  // let it reach the condition variable
    }
    // Stopping with ALL ends any wait still blocked, so the join finishes even when the awaited
    // change never came.
    ~Waiter() {
        watcher.stop(GAtomicBitsWatcher::ALL);
        thread.join();
    }
    bool has_returned() const { return returned.load(); }
    // Gives the wait up to five seconds to return.
    bool returns() const {
        return eventually([this] { return returned.load(); });
    }
    // Still blocked a while later.
    bool keeps_waiting() const {
        // A fixed 50 ms: this can only show that the wait did not end within that time.
        std::this_thread::sleep_for(50ms);
        return !returned.load();
    }

private:
    GAtomicBitsWatcher& watcher;
    std::atomic<bool> started{false};
    std::atomic<bool> returned{false};
    // Declared last, so it is constructed after the two flags its thread writes; declared earlier,
    // the thread could run before those atomics exist.
    std::thread thread;
};

}  // namespace

// is_flag is true when any bit of the mask is set, so 0x4 | 0x8 matches the word 0x5 through 0x4.
TEST(GAtomicBitsWatcher, ReadersAndSetters) {
    GAtomicBitsWatcher watcher(0x5);
    EXPECT_EQ(watcher.get_flags(), 0x5u);
    EXPECT_TRUE(watcher.is_flag(0x4 | 0x8));
    EXPECT_FALSE(watcher.is_flag(0x8));
    EXPECT_FALSE(watcher.is_flag(0));
    EXPECT_TRUE(watcher.is_running());

    // 0x5 | 0x8 is 0xD; clearing 0x1 then leaves 0xC.
    watcher.set_flag(0x8, true);
    watcher.set_notify_flag(0x1, GAtomicBitsWatcher::ONE, false);
    EXPECT_EQ(watcher.get_flags(), 0xCu);
    // Bit 31 adds 0x80000000; clearing bit 2 removes 0x4 from 0xC, leaving 0x80000008.
    watcher.set_bit_number(31, true, GAtomicBitsWatcher::ALL);
    watcher.set_bit_number(2, false, GAtomicBitsWatcher::ONE);
    EXPECT_EQ(watcher.get_flags(), 0x80000008u);
    watcher.set_all_flags(0x30, GAtomicBitsWatcher::ALL, false);
    EXPECT_EQ(watcher.get_flags(), 0x30u);

    watcher.stop(GAtomicBitsWatcher::ALL);
    EXPECT_FALSE(watcher.is_running());
    // Brings the watcher back to running, and the word reads zero afterwards.
    watcher.reset(GAtomicBitsWatcher::ALL, true);
    EXPECT_TRUE(watcher.is_running());
    EXPECT_TRUE(watcher.is_zero());
}

using GAtomicBitsWatcherLog = vx::test::LoggedTest;

// Bit numbers run 0 to 31: 32 is refused with a warning and the word keeps its value.
TEST_F(GAtomicBitsWatcherLog, BitNumberOutOfRangeChangesNothing) {
    GAtomicBitsWatcher watcher(0x1);
    watcher.set_bit_number(32, true, GAtomicBitsWatcher::ALL);
    EXPECT_EQ(watcher.get_flags(), 0x1u);
    EXPECT_TRUE(log.contains(vx::log::LEVEL_WARN,
                             "GAtomicBitsWatcher::set_bit_number, bit number out of range 0-31: '32'"));
}

TEST_F(GAtomicBitsWatcherLog, SetAllFlagsLogsOnlyAChangedWordWokenOneByOne) {
    const std::string line = "AtomicBitsWatcher::set_min_max - notify ONE";
    GAtomicBitsWatcher watcher(0x3);

    // The same word woken with ONE, whatever the last argument, and a changed word woken with ALL:
    // none of these writes a line.
    watcher.set_all_flags(0x3, GAtomicBitsWatcher::ONE, true);
    watcher.set_all_flags(0x3, GAtomicBitsWatcher::ONE, false);
    watcher.set_all_flags(0x7, GAtomicBitsWatcher::ALL, true);
    EXPECT_TRUE(log.texts().empty());

    // 0x3 to 0x1, and then reset to zero, are both changes woken with ONE, so each writes the
    // debug line once.
    watcher.set_all_flags(0x1, GAtomicBitsWatcher::ONE, true);
    watcher.reset(GAtomicBitsWatcher::ONE, true);
    EXPECT_EQ(log.texts(), (std::vector<std::string>{line, line}));
    EXPECT_TRUE(log.contains(vx::log::LEVEL_DEBUG, line));
}

// A bit wait returns at once when any bit of its mask is already set (0x6 shares 0x2 with the
// word); once stopped, neither the state-change wait nor an unmatched or zero mask blocks, and
// SUCCEED marks that reaching the end is the check.
TEST(GAtomicBitsWatcher, WaitsReturnAtOnceWhenStoppedOrBitAlreadySet) {
    GAtomicBitsWatcher watcher(0x2);
    watcher.wait_until_bit_is_set(0x6);  // already set: no block
    watcher.stop(GAtomicBitsWatcher::ONE);
    watcher.wait_stateChange();
    watcher.wait_until_bit_is_set(0x8);
    watcher.wait_until_bit_is_set(0);
    SUCCEED();
}

TEST(GAtomicBitsWatcher, StateChangeWaitIgnoresWakeUpsThatChangeNothing) {
    GAtomicBitsWatcher watcher(0x1);
    Waiter waiter(watcher, [&] { watcher.wait_stateChange(); });
    watcher.set_flag(0x1, true);  // wakes, but the word is as it was
    // Rewriting the same word, even with ALL, still leaves the waiter blocked.
    watcher.set_all_flags(0x1, GAtomicBitsWatcher::ALL, false);
    EXPECT_TRUE(waiter.keeps_waiting());
    watcher.set_flag(0x1, false);  // clearing is a change too
    EXPECT_TRUE(waiter.returns());
    EXPECT_TRUE(watcher.is_running());
}

TEST(GAtomicBitsWatcher, EverySetterThatChangesTheWordWakesAWaiter) {
    using W = GAtomicBitsWatcher;
    struct Case {
        const char* name;
        std::function<void(W&)> change;
    };
    // The word starts at 0x1; each change below moves it, and a single
    // waiter must hear of it whether the setter wakes one or all.
    const Case cases[] = {
        {"set_notify_flag ONE", [](W& w) { w.set_notify_flag(0x2, W::ONE, true); }},
        {"set_notify_flag ALL clear", [](W& w) { w.set_notify_flag(0x1, W::ALL, false); }},
        {"set_flag", [](W& w) { w.set_flag(0x8, true); }},
        {"set_all_flags ONE only if changed", [](W& w) { w.set_all_flags(0x6, W::ONE, true); }},
        {"set_all_flags ALL only if changed", [](W& w) { w.set_all_flags(0x6, W::ALL, true); }},
        {"set_all_flags ONE always", [](W& w) { w.set_all_flags(0x6, W::ONE, false); }},
        {"reset ONE only if changed", [](W& w) { w.reset(W::ONE, true); }},
        {"set_bit_number ONE", [](W& w) { w.set_bit_number(4, true, W::ONE); }},
        {"set_bit_number ALL clear", [](W& w) { w.set_bit_number(0, false, W::ALL); }},
        {"any NOTIFY value but 0 wakes one", [](W& w) { w.set_notify_flag(0x2, static_cast<W::NOTIFY>(7), true); }},
    };
    // Each case gets a fresh watcher at 0x1 and its own Waiter, whose destructor stops and joins
    // before the next case; SCOPED_TRACE names the case in any failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        W watcher(0x1);
        Waiter waiter(watcher, [&] { watcher.wait_stateChange(); });
        c.change(watcher);
        EXPECT_TRUE(waiter.returns());
        EXPECT_TRUE(watcher.is_running());
    }
}

// Neither 0x1 nor bit 1 (0x2) intersects the mask 0x4, so the waiter stays blocked although both
// setters wake it; bit 2 is 0x4 and ends the wait.
TEST(GAtomicBitsWatcher, BitWaitEndsOnlyForItsMask) {
    GAtomicBitsWatcher watcher(0);
    Waiter waiter(watcher, [&] { watcher.wait_until_bit_is_set(0x4); });
    watcher.set_notify_flag(0x1, GAtomicBitsWatcher::ONE, true);
    watcher.set_bit_number(1, true, GAtomicBitsWatcher::ALL);
    EXPECT_TRUE(waiter.keeps_waiting());
    watcher.set_bit_number(2, true, GAtomicBitsWatcher::ONE);
    EXPECT_TRUE(waiter.returns());
}

// A zero mask intersects no word, not even all 32 bits set, so only stop ends this wait; stopping
// with ONE is enough for the single waiter.
TEST(GAtomicBitsWatcher, ZeroMaskWaitEndsOnlyWithStop) {
    GAtomicBitsWatcher watcher(0);
    Waiter waiter(watcher, [&] { watcher.wait_until_bit_is_set(0); });
    watcher.set_all_flags(0xFFFFFFFF, GAtomicBitsWatcher::ALL, true);
    EXPECT_TRUE(waiter.keeps_waiting());
    watcher.stop(GAtomicBitsWatcher::ONE);
    EXPECT_TRUE(waiter.returns());
}

TEST(GAtomicBitsWatcher, StopAllEndsEveryWaitAndResetMakesThemBlockAgain) {
    GAtomicBitsWatcher watcher(0);
    {
        std::vector<std::unique_ptr<Waiter>> waiters;
        std::atomic<int> sawStopped{0};
        for (int i = 0; i < 3; ++i) {
            // Three bit waiters and three state-change waiters block together; one stop with ALL
            // must release all six, and each sees is_running false once its wait returns.
            waiters.push_back(std::make_unique<Waiter>(watcher, [&] {
                watcher.wait_until_bit_is_set(0x1);
                sawStopped += watcher.is_running() ? 0 : 1;
            }));
            waiters.push_back(std::make_unique<Waiter>(watcher, [&] {
                watcher.wait_stateChange();
                sawStopped += watcher.is_running() ? 0 : 1;
            }));
        }
        watcher.stop(GAtomicBitsWatcher::ALL);
        for (const auto& waiter : waiters) {
            EXPECT_TRUE(waiter->returns());
        }
        EXPECT_EQ(sawStopped.load(), 6);
    }

    watcher.set_flag(0x10, true);
    // After the stop and a changed word, reset leaves the word zero and the watcher running, so a
    // new bit wait blocks again until its Waiter's destructor stops it.
    watcher.reset(GAtomicBitsWatcher::ALL, false);
    EXPECT_TRUE(watcher.is_zero());
    Waiter waiter(watcher, [&] { watcher.wait_until_bit_is_set(0x1); });
    EXPECT_TRUE(waiter.keeps_waiting());
}

// run_worker calls the callback each time it sees the request bit set; a second request made while
// the first run is still inside the callback must cause a second run, after which the request bit
// reads clear, and another bit causes no run.
TEST(GAtomicBitsWatcher, WorkerServesARequestMadeWhileItIsBusy) {
    constexpr unsigned int REQUEST = 0x1;
    GAtomicBitsWatcher watcher(0);
    std::atomic<int> runs{0};
    std::atomic<bool> release{false};
    std::thread worker([&] {
        watcher.run_worker(REQUEST, [&] {
            ++runs;
            // Keeps the first run busy until the test releases it.
            eventually([&] { return release.load(); });
        });
    });

    watcher.set_flag(REQUEST, true);
    ASSERT_TRUE(eventually([&] { return runs.load() == 1; }));
    watcher.set_flag(REQUEST, true);  // while the first run is still busy
    release = true;
    EXPECT_TRUE(eventually([&] { return runs.load() == 2; }));
    EXPECT_TRUE(eventually([&] { return !watcher.is_flag(REQUEST); }));

    watcher.set_flag(0x2, true);  // other bits are no request
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(runs.load(), 2);
    EXPECT_TRUE(watcher.is_flag(0x2));

    // Stopping with ALL is what makes run_worker return, so the join can finish.
    watcher.stop(GAtomicBitsWatcher::ALL);
    worker.join();
}

TEST(GAtomicBitsWatcher, NoRequestFromManyThreadsIsLost) {
    // Each request is made while the worker may be anywhere in its loop; the
    // requester then needs a run that began after its request.
    constexpr unsigned int REQUEST = 0x4;
    GAtomicBitsWatcher watcher(0);
    std::atomic<int> runsStarted{0};
    std::thread worker([&] {
        // A fixed seed: the sleeps of up to 200 microseconds vary within a run but repeat from run
        // to run.
        std::minstd_rand jitter(7);
        watcher.run_worker(REQUEST, [&] {
            ++runsStarted;
            std::this_thread::sleep_for(std::chrono::microseconds(jitter() % 200));
        });
    });

    std::atomic<int> lost{0};
    std::vector<std::thread> requesters;
    for (int t = 0; t < 3; ++t) {
        requesters.emplace_back([&] {
            // Each of the three threads makes up to 150 requests and stops early once any loss has
            // been counted.
            for (int i = 0; i < 150 && lost.load() == 0; ++i) {
                // A request counts as served once runsStarted grows past the value read just
                // before it; two seconds without that count it as lost.
                const int before = runsStarted.load();
                watcher.set_notify_flag(REQUEST, GAtomicBitsWatcher::ONE, true);
                if (!eventually([&] { return runsStarted.load() > before; }, 2000ms)) {
                    ++lost;
                }
            }
        });
    }
    for (auto& requester : requesters) {
        requester.join();
    }
    EXPECT_EQ(lost.load(), 0);

    watcher.set_flag(REQUEST, true);  // a pending request does not keep a stopped worker alive
    watcher.stop(GAtomicBitsWatcher::ALL);
    worker.join();
}
