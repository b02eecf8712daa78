/*
 * Checks the fatal-exit helpers in death tests, which match each helper's stderr text and exit
 * code 1 and time its five-second wait. It then checks the per-thread numbering, the main-thread
 * check, and small process helpers for id reduction, sleeping and build information. The numbering
 * order is checked only inside a fresh child process, because earlier tests in the same process
 * already draw numbers. The test that changes the shared main-thread global restores it at the
 * end.
 */
#include "vx/log/fatal.h"

#include "vx/log/GLog.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <set>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using vx::test::report_on_stderr;

// Whole milliseconds from since to now on the steady clock, so wall-clock changes cannot skew the
// timing checks.
long long elapsed_ms(Clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

TEST(FatalDeathTest, NullPointerReportsWaitsAndExitsWithOne) {
    // The start is taken in the parent; EXPECT_EXIT waits for the child, so the elapsed time
    // includes the child's wait before it exits.
    const auto start = Clock::now();
    EXPECT_EXIT(
        {
            report_on_stderr();
            vx::nullPointerHandling("vx/qt/GWidget", 77, "window");
        },
        testing::ExitedWithCode(1), "^nullptr:window\nvx/qt/GWidget\nLINE:77\nprogram will exit in 5 sec\n$");
    // 4900 rather than 5000 leaves 100 ms of slack under the announced five seconds.
    EXPECT_GE(elapsed_ms(start), 4900);
}

TEST(FatalDeathTest, FailedConditionReportsAndAnnouncesTheExit) {
    const auto start = Clock::now();
    EXPECT_EXIT(
        {
            report_on_stderr();
            vx::boolExpressionHandling("count > 0", 12);
        },
        testing::ExitedWithCode(1),
        "^bool expression failure:\ncount > 0\nLINE:12\nprogram will exit in 5 sec\nprogram exit !\n$");
    EXPECT_GE(elapsed_ms(start), 4900);
}

TEST(FatalDeathTest, ExitFatalReportsItsText) {
    EXPECT_EXIT(
        {
            report_on_stderr();
            vx::exit_fatal("record without type number");
        },
        testing::ExitedWithCode(1), "^record without type number\nprogram will exit in 5 sec\nprogram exit !\n$");
}

// Numbers go out in order of first request, starting at 1: the worker asks first and gets 1, the
// main thread then gets 2 and keeps it on a second ask, the two other getters report that same 2,
// and the counter already holds the next number, 3. Any mismatch exits with 2, so it fails as a
// wrong exit code.
TEST(ThreadNumbersDeathTest, DrawnInOrderOfFirstAskAndKeptForLife) {
    // A fresh process, so the order of asking is ours alone.
    EXPECT_EXIT(
        {
            unsigned int worker = 0;
            std::thread([&] { worker = vx::get_fast_thread_id(); }).join();
            const unsigned int self = vx::get_fast_thread_id();
            const bool ok = worker == 1 && self == 2 && vx::get_fast_thread_id() == 2 && vx::get_thread_id() == 2 &&
                            vx::log::get_current_threadID() == 2 && vx::g_tid_counter == 3;
            std::exit(ok ? 0 : 2);
        },
        testing::ExitedWithCode(0), "");
}

// Sixteen threads each draw a number and insert it under the mutex; a set of size 16 shows that no
// two numbers collided.
TEST(ThreadNumbers, UniqueAcrossThreads) {
    std::mutex mutex;
    std::set<unsigned int> numbers;
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i) {
        threads.emplace_back([&] {
            const unsigned int number = vx::get_fast_thread_id();
            std::lock_guard<std::mutex> lock(mutex);
            numbers.insert(number);
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(numbers.size(), 16u);
    // The main thread's own number differs from every worker's number.
    EXPECT_EQ(numbers.count(vx::get_fast_thread_id()), 0u);
}

// th_id_main is a shared global, so it is saved first and restored at the end for later tests.
// Numbering starts at 1, so 0 matches no thread here.
TEST(ThreadNumbers, MainThreadIsTheConfiguringOne) {
    const unsigned int previous = vx::th_id_main;
    vx::th_id_main = 0;
    EXPECT_FALSE(vx::is_main_thread());
    vx::th_id_main = vx::get_fast_thread_id();
    EXPECT_TRUE(vx::is_main_thread());
    bool otherIsMain = true;
    std::thread([&] { otherIsMain = vx::is_main_thread(); }).join();
    EXPECT_FALSE(otherIsMain);
    vx::th_id_main = previous;
}

// Fixed outputs for known inputs, including both extremes of the input range; 0 maps to 0.
TEST(ProcessFacts, ReduceIdLenMixesDownToFourDigits) {
    for (const auto& [id, expected] : std::vector<std::pair<unsigned long long, unsigned int>>{
             {0ULL, 0u}, {1ULL, 1228u}, {42ULL, 3036u}, {0xdeadbeefULL, 7052u}, {~0ULL, 5233u}}) {
        EXPECT_EQ(vx::reduce_id_len(id), expected) << id;
    }
}

TEST(ProcessFacts, SleepOnlyForPositiveDurations) {
    // Zero and the two huge values must all return within 100 ms instead of sleeping.
    for (const unsigned long long ms : {0ULL, 1ULL << 63, ~0ULL}) {
        const auto start = Clock::now();
        vx::gSleep(ms);
        EXPECT_LT(elapsed_ms(start), 100) << ms;
    }
    const auto start = Clock::now();
    vx::gSleep(30);
    EXPECT_GE(elapsed_ms(start), 30);
}

TEST(ProcessFacts, BuildStampAndVersion) {
    // The stamp is a three-letter month, a day padded with a space or a digit, a four-digit year,
    // a dash, then hh:mm:ss.
    EXPECT_TRUE(std::regex_match(vx::get_build_timestamp(),
                                 std::regex("^[A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4} - [0-9]{2}:[0-9]{2}:[0-9]{2}$")))
        << vx::get_build_timestamp();
    EXPECT_EQ(vx::get_virn_SELQ_version(), "2.1.2");
}

}  // namespace
