/*
 * Tests the log core: the level filter, the shared line counter, the appender set and its lock,
 * the prefix built from an appender's control bits, the console appender, LogConfig's presets and
 * byte image, and logging before configuration and after static destruction. log_string checks the
 * process-wide level, numbers each line that passes and hands it to every enabled registered
 * appender. Before configuration it writes plain text to stdout or stderr instead. The LogState
 * fixture switches the configured flag, level and start time for one test and restores them
 * afterwards. The death tests use a fresh child process where nothing has been configured or
 * numbered yet.
 */
#include "vx/log/GLog.h"

#include "support/RecordingAppender.h"
#include "vx/log/GLogConfigure.h"
#include "vx/log/pp.h"
#include "vx/str/strtools.h"
#include "vx/time/clock.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <regex>
#include <thread>
#include <vector>

namespace {

using vx::log::LEVEL_DEBUG;
using vx::test::report_on_stderr;
using vx::log::LEVEL_ERROR;
using vx::log::LEVEL_INFO;
using vx::log::LEVEL_TRACE;
using vx::log::LEVEL_WARN;
using vx::test::RecordingAppender;

// Switches the log into its configured state for one test and back, so the
// unconfigured path stays testable in the same process.
class LogState : public ::testing::Test {
protected:
    // exchange returns the old values for TearDown to put back. Forcing DEBUG means TRACE lines
    // are filtered out unless a test lowers the threshold.
    void SetUp() override {
        wasConfigured = vx::log::atomicFlagConfigured.exchange(true);
        previousLevel = vx::log::logLevel.exchange(LEVEL_DEBUG);
        // Saved because the time-since-start test moves mcStart.
        previousStart = vx::log::mcStart.load();
    }
    void TearDown() override {
        vx::log::atomicFlagConfigured = wasConfigured;
        vx::log::logLevel = previousLevel;
        vx::log::mcStart = previousStart;
    }

    // Read under mutexWorker, the lock held while lines are numbered, so the read does not race a
    // line logged from another thread.
    unsigned int counter() {
        std::lock_guard<std::mutex> lock(vx::mutexWorker);
        return vx::log::counterMessage;
    }

private:
    bool wasConfigured = false;
    unsigned int previousLevel = LEVEL_DEBUG;
    std::int64_t previousStart = 0;
};

using Unconfigured = LogState;
using Configured = LogState;

// Before configuration the level is not consulted and nothing is numbered. WARN and ERROR go to
// stderr, INFO and TRACE to stdout, each without a prefix, and a null text prints as nullptr.
// Registered appenders receive nothing.
TEST_F(Unconfigured, LinesGoToTheStandardStreamsWithoutPrefixOrLevelTest) {
    vx::log::atomicFlagConfigured = false;
    vx::log::logLevel = LEVEL_ERROR;  // not consulted before configuration
    RecordingAppender recorder;
    const unsigned int before = counter();

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    vx::log::log_string(LEVEL_WARN, "careful");
    vx::log::log_string(LEVEL_ERROR, static_cast<const char*>(nullptr));
    vx::log::log_string(LEVEL_TRACE, std::string("fine detail"));
    vx::log::log_string(LEVEL_INFO, "note");
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(err, "careful\nnullptr\n");
    EXPECT_EQ(out, "fine detail\nnote\n");
    EXPECT_TRUE(recorder.lines().empty());
    EXPECT_EQ(counter(), before);
}

// The level check comes before numbering, so the TRACE line takes no number. A line that passes is
// numbered even when no appender is enabled: 'nobody listens' takes start+3 and 'c' gets start+4.
// Both appenders see the same number for the same line.
TEST_F(Configured, LevelFiltersAndCounterNumbersEachPassingLineOnce) {
    RecordingAppender first;
    RecordingAppender second;
    const unsigned int start = counter();

    vx::log::log_string(LEVEL_DEBUG, "a");
    vx::log::log_string(LEVEL_TRACE, "dropped");  // above the level: no number
    second.set_enabled(false);
    vx::log::log_string(LEVEL_ERROR, "b");
    first.set_enabled(false);
    vx::log::log_string(LEVEL_INFO, "nobody listens");  // still numbered
    first.set_enabled(true);
    second.set_enabled(true);
    vx::log::log_string(LEVEL_WARN, "c");

    const auto a = first.lines();
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].counter, start + 1);
    EXPECT_EQ(a[0].text, "a");
    EXPECT_EQ(a[0].level, LEVEL_DEBUG);
    EXPECT_EQ(a[1].counter, start + 2);
    EXPECT_EQ(a[1].text, "b");
    EXPECT_EQ(a[2].counter, start + 4);
    EXPECT_EQ(a[2].text, "c");

    const auto b = second.lines();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].counter, start + 1);
    EXPECT_EQ(b[1].counter, start + 4);
    EXPECT_EQ(counter(), start + 4);
}

// With the threshold at LEVEL_OFF even ERROR is rejected. With the threshold at TRACE, TRACE lines
// pass.
TEST_F(Configured, LevelOffDropsEverythingAndTraceLevelLetsAllThrough) {
    RecordingAppender recorder;
    vx::log::logLevel = vx::log::LEVEL_OFF;
    vx::log::log_string(LEVEL_ERROR, "off");
    EXPECT_TRUE(recorder.lines().empty());

    vx::log::set_log_level(LEVEL_TRACE);
    vx::log::log_string(LEVEL_TRACE, "trace");
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"trace"});
}

// The pointer reaches appenders as null. Only the unconfigured path and the console print it as
// nullptr.
TEST_F(Configured, NullTextReachesAppendersUnchanged) {
    RecordingAppender recorder;
    vx::log::log_string(LEVEL_INFO, static_cast<const char*>(nullptr));
    ASSERT_EQ(recorder.lines().size(), 1u);
    EXPECT_TRUE(recorder.lines()[0].wasNull);
}

// 8 threads × 500 lines makes 4000 lines. The recorder must see them in counter order with no
// gaps, which holds only if numbering and delivery happen together under one lock.
TEST_F(Configured, LinesFromManyThreadsAreNumberedWithoutGapsOrLosses) {
    RecordingAppender recorder;
    const unsigned int start = counter();
    constexpr int threads = 8;
    constexpr int perThread = 500;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([] {
            for (int i = 0; i < perThread; ++i) {
                vx::log::log_string(LEVEL_DEBUG, "line");
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    const auto lines = recorder.lines();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(threads * perThread));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(lines[i].counter, start + 1 + i);
    }
}

// The child's configure() leaves the level at DEBUG, so the TRACE line takes no number and first
// is 000001. The console prefix is the six-digit counter, the level tag, a clock with six
// fractional digits and the thread column, which reads 0001 here.
TEST(ConfiguredLogDeathTest, FirstPassingLineIsNumberOneOnTheConsole) {
    // A fresh process: nothing has been numbered before configuration there.
    EXPECT_EXIT(
        {
            report_on_stderr();
            vx::log::configure();
            vx::log::log_string(LEVEL_TRACE, "too detailed");
            vx::log::log_string(LEVEL_DEBUG, "first");
            vx::log::log_string(LEVEL_ERROR, "second");
            std::fflush(stdout);
            std::exit(vx::log::is_configured() && vx::log::get_log_level() == LEVEL_DEBUG ? 0 : 2);
        },
        testing::ExitedWithCode(0),
        "^\\[000001\\] \\[DEB\\] \\[[0-9:]{8},[0-9]{6}\\] \\[0001\\] first\n"
        "\\[000002\\] \\[ERR\\] \\[[0-9:]{8},[0-9]{6}\\] \\[0001\\] second\n$");
}

// The set holds an appender at most once: a second add changes nothing and one remove unregisters
// it. Removing an appender that is not registered is ignored.
TEST(LogAppenders, AddingTwiceAndRemovingOnceUnregisters) {
    RecordingAppender recorder;  // registered once by its constructor
    vx::log::add_log_appender(&recorder);
    auto registered = [&] {
        std::lock_guard<std::mutex> lock(vx::mutexWorker);
        return vx::log::setLogAppender.count(&recorder);
    };
    EXPECT_EQ(registered(), 1u);
    vx::log::remove_log_appender(&recorder);
    EXPECT_EQ(registered(), 0u);
    vx::log::remove_log_appender(&recorder);  // not registered: ignored
    EXPECT_EQ(registered(), 0u);
}

// set_enabled sets or clears only bit 0x100000 and leaves the column bits (0x3C0 here) as they
// were.
TEST(LogAppenders, EnablingTouchesOnlyTheEnabledBit) {
    RecordingAppender recorder;
    recorder.logConfig.logControl = 0x3C0;
    recorder.set_enabled(true);
    EXPECT_EQ(recorder.logConfig.logControl.get(), 0x1003C0u);
    EXPECT_TRUE(recorder.is_enabled());
    recorder.set_enabled(false);
    EXPECT_EQ(recorder.logConfig.logControl.get(), 0x3C0u);
    EXPECT_FALSE(recorder.is_enabled());
}

// A null appender goes through the fatal path: message, source, line and a notice, then exit code
// 1.
TEST(LogAppendersDeathTest, NullAppenderIsFatal) {
    EXPECT_EXIT(
        {
            report_on_stderr();
            vx::log::add_log_appender(nullptr);
        },
        testing::ExitedWithCode(1), "^nullptr:appender == NULL\nvx/log/GLog\nLINE:[0-9]+\nprogram will exit in 5 sec\n$");
}

// Any level outside 0-4, negative included, prints a message and keeps the current level. The test
// puts back the level it found.
TEST(LogLevel, OutOfRangeIsReportedAndKeepsTheLevel) {
    const unsigned int before = vx::log::get_log_level();
    for (const auto& [level, message] : std::vector<std::pair<int, std::string>>{
             {-1, "set_log_level out of range 0-4, level:-1 ?\n"},
             {5, "set_log_level out of range 0-4, level:5 ?\n"},
             {70, "set_log_level out of range 0-4, level:70 ?\n"}}) {
        testing::internal::CaptureStdout();
        vx::log::set_log_level(level);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), message);
        EXPECT_EQ(vx::log::get_log_level(), before);
    }
    vx::log::set_log_level(LEVEL_ERROR);
    EXPECT_EQ(vx::log::get_log_level(), 0u);
    vx::log::set_log_level(static_cast<int>(before));
}

// Levels 5 and 6 have no tag, and both the std and Qt variants return empty text for them.
TEST(LogLevel, TagsAndTheirAbsenceOutsideTheRange) {
    const std::vector<std::string> tags = {"ERR", "WRN", "INF", "DEB", "TRA", "", ""};
    for (unsigned int level = 0; level < tags.size(); ++level) {
        EXPECT_EQ(vx::log::logLevel_to_string(level), tags[level]) << level;
        EXPECT_EQ(vx::log::logLevel_to_qstring(level), QString::fromStdString(tags[level]));
    }
}

// One prefix case: the control bits, the counter, the level, and the regex the prefix must match.
struct PrefixCase {
    unsigned int control;
    unsigned int counter;
    unsigned int level;
    std::string pattern;
};

// Each column bit adds a bracketed field followed by a space, and the prefix ends with one more
// space, so no bits gives a single space. 0x40 adds the counter, padded to six digits with wider
// numbers printed whole. 0x80 adds the tag, empty for an unknown level. 0x200 adds the thread, and
// 0x100 a time. The qs_ form must match in length.
TEST_F(Configured, PrefixHasOneColumnPerControlBit) {
    const std::string thread = vx::str::format_fill_zero(4, vx::log::get_current_threadID());
    const std::string clock = "[0-9]{2}:[0-9]{2}:[0-9]{2}";
    const std::vector<PrefixCase> cases = {
        {0x0, 1, LEVEL_INFO, "^ $"},
        {0x10000E, 1, LEVEL_INFO, "^ $"},
        {0x40, 1, LEVEL_INFO, "^\\[000001\\]  $"},
        {0x40, 1234567, LEVEL_INFO, "^\\[1234567\\]  $"},
        {0x80, 1, LEVEL_WARN, "^\\[WRN\\]  $"},
        {0x80, 1, 7, "^\\[\\]  $"},
        {0x200, 1, LEVEL_INFO, "^\\[" + thread + "\\] $"},
        {0x110, 1, LEVEL_INFO, "^\\[" + clock + ",[0-9]{3}\\]  $"},
        {0x130, 1, LEVEL_INFO, "^\\[" + clock + ",[0-9]{6}\\]  $"},
        {vx::log::CONTROL_CONSOLE, 1, LEVEL_INFO,
         "^\\[000001\\] \\[INF\\] \\[" + clock + ",[0-9]{6}\\] \\[" + thread + "\\] $"},
        {vx::log::CONTROL_DEFAULT, 12, LEVEL_ERROR,
         "^\\[000012\\] \\[ERR\\] \\[" + clock + ",[0-9]{3}\\] \\[" + thread + "\\] $"},
    };
    for (const auto& c : cases) {
        const auto level = static_cast<vx::log::LOG_LEVEL>(c.level);
        const std::string prefix = vx::log::trailler(c.counter, level, c.control);
        EXPECT_TRUE(std::regex_match(prefix, std::regex(c.pattern))) << std::hex << c.control << ": '" << prefix << "'";
        EXPECT_EQ(vx::log::qs_trailler(c.counter, level, c.control).toStdString().size(), prefix.size());
    }
}

// 25 h plus 1.5 s shows as 25:00,01, so hours don't wrap at a day. 0x100 gives milliseconds and
// 0x120 microseconds. A start in the future reads as zero rather than a negative time.
// start_log_time resets mcStart to now and returns it.
TEST_F(Configured, TimeSinceStartShowsHoursBeyondADayAndNeverGoesNegative) {
    vx::log::mcStart = vx::time::get_micro_seconds() - static_cast<std::int64_t>(25 * vx::time::US_HOUR + 1500000);
    EXPECT_TRUE(std::regex_match(vx::log::trailler(1, LEVEL_INFO, 0x100), std::regex("^\\[25:00,01,[0-9]{3}\\]  $")));
    EXPECT_TRUE(std::regex_match(vx::log::trailler(1, LEVEL_INFO, 0x120), std::regex("^\\[25:00,01,[0-9]{6}\\]  $")));

    // A wall clock stepped back behind the start reads as no time at all.
    vx::log::mcStart = vx::time::get_micro_seconds() + 3600LL * 1000000;
    EXPECT_EQ(vx::log::get_time_since_start(), 0);
    EXPECT_EQ(vx::log::trailler(1, LEVEL_INFO, 0x100), "[00:00,00,000]  ");

    const std::int64_t started = vx::log::start_log_time();
    EXPECT_EQ(vx::log::mcStart.load(), started);
    EXPECT_GE(vx::log::get_time_since_start(), 0);
    EXPECT_LT(vx::log::get_time_since_start(), 60LL * 1000000);
}

// set_log_digits rebuilds the counter's printf format, so 3 digits pads 7 to 007. The test sets 6
// again so later prefixes keep their width.
TEST_F(Configured, CounterDigitsChangeTheCounterColumn) {
    vx::log::set_log_digits(3);
    EXPECT_EQ(vx::log::get_log_digits(), 3u);
    EXPECT_EQ(vx::log::sNumberFormat, "[%03d] ");
    EXPECT_EQ(vx::log::trailler(7, LEVEL_INFO, 0x40), "[007]  ");
    vx::log::set_log_digits(6);
    EXPECT_EQ(vx::log::trailler(7, LEVEL_INFO, 0x40), "[000007]  ");
}

// True when any of 0x40, 0x80, 0x100 or 0x200 is set. 990 (0x3DE) has some of them, while 0x10003E
// has none.
TEST(LogPrefix, TrailerBitsAreTheFourColumnBits) {
    for (const auto& [control, expected] : std::vector<std::pair<unsigned int, bool>>{
             {0x0, false}, {0x10003E, false}, {0x40, true}, {0x80, true}, {0x100, true}, {0x200, true}, {990, true}}) {
        EXPECT_EQ(vx::log::has_trailler_bits(control), expected) << std::hex << control;
    }
}

// The console writes prefix, text and newline to stdout, with a null text as nullptr, and never
// checks its own logLevel because log_string does the filtering. Its line is searched for with
// find because other registered appenders may write to stdout too.
TEST_F(Configured, ConsoleWritesPrefixTextAndNewlineToStandardOutput) {
    vx::log::LogConsole console;
    console.logConfig.logControl = 0x1000C0;
    console.logConfig.logLevel = LEVEL_ERROR;  // not read by the console
    testing::internal::CaptureStdout();
    console.log_string(42, LEVEL_TRACE, "hello");
    console.log_string(43, LEVEL_DEBUG, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[000042] [TRA]  hello\n[000043] [DEB]  nullptr\n");

    vx::log::add_log_appender(&console);
    const unsigned int next = counter() + 1;
    testing::internal::CaptureStdout();
    vx::log::log_string(LEVEL_INFO, "through the log");
    const std::string out = testing::internal::GetCapturedStdout();
    vx::log::remove_log_appender(&console);
    EXPECT_NE(out.find(vx::str::sprintF("[%06u] [INF]  through the log\n", next)), std::string::npos) << out;
}

// A fresh config is disabled and has no columns. ini() sets the 990 mask without the enabled bit,
// and ini_mobile() sets the counter column plus the enabled bit. A LogConfigTemp built from config
// shows default values, not config's mask or font size 12.
TEST(LogConfig, DefaultsPresetsAndEnabledBit) {
    vx::log::LogConfig config;
    EXPECT_EQ(config.digits, 6u);
    EXPECT_EQ(config.logLevel, 3u);
    EXPECT_EQ(config.logControl.get(), 0u);
    EXPECT_EQ(config.fontSize, 10u);
    EXPECT_FALSE(config.autoScrollHorz);
    EXPECT_FALSE(config.is_enabled());

    config.fontSize = 12;
    config.ini();
    EXPECT_EQ(config.logControl.get(), 990u);
    EXPECT_EQ(config.fontSize, 12u);  // only Android has its own font size
    EXPECT_FALSE(config.is_enabled());

    config.ini_mobile();
    EXPECT_EQ(config.logControl.get(), 0x100040u);
    EXPECT_TRUE(config.is_enabled());

    const vx::log::LogConfigTemp temp(config);
    EXPECT_EQ(temp.digits, 6u);
    EXPECT_EQ(temp.logControl.get(), 0u);
    EXPECT_EQ(temp.fontSize, 10u);
}

// The first 17 bytes are fixed: digits, logLevel, logControl and fontSize as 4-byte little-endian
// fields, then autoScrollHorz as one byte at offset 16. The remaining bytes of the 20 are not
// compared. Copying the bytes back restores every field.
TEST(LogConfig, ByteImageIsTwentyLittleEndianBytes) {
    vx::log::LogConfig config;
    config.digits = 0x01020304;
    config.logLevel = 2;
    config.logControl = 0x1003FE;
    config.fontSize = 14;
    config.autoScrollHorz = true;
    unsigned char bytes[20];
    std::memcpy(bytes, &config, sizeof bytes);
    const unsigned char expected[17] = {4, 3, 2, 1, 2, 0, 0, 0, 0xFE, 0x03, 0x10, 0, 14, 0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof expected), 0);

    vx::log::LogConfig back;
    std::memcpy(&back, bytes, sizeof bytes);
    EXPECT_EQ(back.logControl.get(), 0x1003FEu);
    EXPECT_TRUE(back.autoScrollHorz);
}

// A clear enabled bit shows DISABLED and the level tag. With the bit set and level 9 the same
// place is empty. The $ in xprintF uses the same text, and show() prints each field on its own
// line.
TEST(LogConfig, TextsForEnabledAndDisabled) {
    vx::log::LogConfig config;
    config.logControl = 990;
    EXPECT_EQ(config.to_string(), "LogConfig, DISABLED,  DEB, logControl:990, digits:6, autoScrollHorz:false");
    config.logControl = 0x100040;
    config.logLevel = 9;
    config.autoScrollHorz = true;
    EXPECT_EQ(config.to_string(), "LogConfig, , logControl:1048640, digits:6, autoScrollHorz:true");
    EXPECT_EQ(vx::str::xprintF(0, "cfg: ($)", config), "cfg: (LogConfig, , logControl:1048640, digits:6, autoScrollHorz:true)");

    testing::internal::CaptureStdout();
    config.show();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "LogConfig:\n   logControl:1048640\n   digits:6\n   logLevel:9\n   fontSize:10\n   autoScrollHorz:1\n");
}

// The cached broken-down second must not carry one format into the next call. FORM_MILLI adds a
// comma and three digits.
TEST_F(Configured, WallClockStampFollowsItsFormatFromLineToLine) {
    // The broken-down second is kept between lines; a new format is a new text.
    const std::string year = vx::log::get_time_stamp(true, "<%Y>", static_cast<vx::time::FORM_SECOND>(2));
    EXPECT_TRUE(std::regex_match(year, std::regex("^<[0-9]{4}>$"))) << year;
    const std::string clock = vx::log::get_time_stamp(true, "%H:%M:%S", vx::time::FORM_MILLI);
    EXPECT_TRUE(std::regex_match(clock, std::regex("^[0-9]{2}:[0-9]{2}:[0-9]{2},[0-9]{3}$"))) << clock;
}

// Holding mutexWorker, as log_string does while writing, must block the changer's set_enabled.
// After 20 ms it has not finished and the recorder is still enabled. Once the lock is released the
// new config, whose enabled bit is set, applies and the next line reaches the recorder.
TEST_F(Configured, ConfigurationOfARegisteredAppenderChangesOnlyUnderTheLogsLock) {
    RecordingAppender recorder;
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    std::thread changer;
    {
        // While a line is being written (the lock held), a change must wait.
        std::lock_guard<std::mutex> lock(vx::mutexWorker);
        changer = std::thread([&] {
            started = true;
            recorder.set_enabled(false);
            vx::log::LogConfig config = recorder.get_log_config();
            config.logControl = 0x1000C0;
            recorder.set_log_config(config);
            done = true;
        });
        while (!started) {
            std::this_thread::yield();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(done);
        EXPECT_TRUE(recorder.logConfig.is_enabled());
    }
    changer.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(recorder.get_log_config().logControl.get(), 0x1000C0u);
    vx::log::log_string(LEVEL_INFO, "after the change");
    EXPECT_TRUE(recorder.contains("after the change"));
}

}  // namespace

namespace {

// Destroyed after every object of default priority, the log's own statics
// included: it stands for objects of other libraries that log at exit.
struct LogsAtExit {
    // Armed only in the death-test child, so ordinary runs log nothing at exit.
    bool armed = false;
    ~LogsAtExit() {
        if (armed) {
            vx::pp_info("written at exit");
        }
    }
};

// Priority 101 constructs it before statics of default priority, so it is destroyed after them,
// the log's included.
__attribute__((init_priority(101))) LogsAtExit logsAtExit;

// In the child, the line logged from the destructor after the log's statics are gone must still
// reach stdout with the full console prefix.
TEST(LogLifetimeDeathTest, LinesWrittenAfterStaticDestructionStillReachTheConsole) {
    EXPECT_EXIT(
        {
            report_on_stderr();
            vx::log::configure();
            logsAtExit.armed = true;
            std::exit(0);
        },
        testing::ExitedWithCode(0), "\\[INF\\] \\[[0-9:]{8},[0-9]{6}\\] \\[0001\\] written at exit\n$");
}

}  // namespace
