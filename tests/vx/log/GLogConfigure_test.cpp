/*
 * Tests how configure reads the log level from the command line, falls back to a default,
 * registers the console appender and sets the numeric locale, and how parse_log_level turns text
 * into a level. The tests share process-wide log state, so each one sets the level it starts from.
 * configure reports its errors on standard output, which configure_with captures. The death test
 * runs in a fresh child process so that the very first configuration can be seen.
 */
#include "vx/log/GLogConfigure.h"

#include "support/Argv.h"
#include "support/RecordingAppender.h"
#include "vx/log/fatal.h"
#include "vx/log/pp.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

using namespace vx::log;

namespace {

using vx::test::Argv;

/// Configures from the arguments, starting from `before` as the process-wide
/// level; returns what configure printed on standard output.
std::string configure_with(std::vector<std::string> arguments, unsigned int before = LEVEL_ERROR) {
    // Seeding a known level first means a case that expects the level to stay put really proves
    // something.
    set_log_level(static_cast<int>(before));
    Argv args(std::move(arguments));
    testing::internal::CaptureStdout();
    configure(args.argc(), args.argv(), false);
    return testing::internal::GetCapturedStdout();
}

// Numbers above 4 clamp to 4 while they fit in 32 bits, and 4294967296 falls to the default 9.
// Names match without regard to case, short prefixes such as in and deb included, but a longer
// text such as errors does not match. no gives 5.
TEST(ParseLogLevel, NumbersAndNames) {
    struct Case {
        const char* text;
        unsigned int level;
    };
    const Case cases[] = {
        {"0", 0}, {"3", 3}, {"4", 4}, {"7", 4}, {"4294967295", 4}, {"007", 4},
        {"err", 0}, {"ERROR", 0}, {"wrn", 1}, {"Warn", 1}, {"WARNING", 1}, {"inf", 2}, {"in", 2}, {"info", 2},
        {"deb", 3}, {"DeBuG", 3}, {"tra", 4}, {"trace", 4}, {"no", 5}, {"NOP", 5},
        // Not a plain number and no name: the default.
        {"4294967296", 9}, {"-1", 9}, {"+1", 9}, {" 1", 9}, {"1 ", 9}, {"xyz", 9}, {"", 9}, {"errors", 9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_log_level(QString::fromLatin1(c.text), 9), c.level) << "'" << c.text << "'";
    }
}

// The options start from ERROR (0). A value of 7 clamps to 4. An unreadable value, one starting
// with a hyphen, or the option with no value all give INFO (2). Without the option, or with its
// name in other case, the default applies.
TEST(Configure, LevelFromTheCommandLine) {
    struct Case {
        std::vector<std::string> arguments;
        unsigned int level;
    };
    const Case cases[] = {
        {{"-__log_level", "7"}, 4},
        {{"--__log_level", "WARNING"}, 1},
        {{"-__log_level", "xyz"}, 2},
        // -1 begins with a hyphen, so the option stands alone.
        {{"-__log_level", "-1"}, 2},
        {{"-user", "u", "-__log_level"}, 2},
        {{"-user", "u"}, 3},
        {{"-__LOG_LEVEL", "0"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        configure_with(c.arguments);
        EXPECT_EQ(get_log_level(), c.level);
    }
}

TEST(Configure, DefaultLevelAppliesWithoutTheOption) {
    set_log_level_default(LEVEL_WARN);
    configure_with({});
    EXPECT_EQ(get_log_level(), 1u);
    set_log_level_default(LEVEL_DEBUG);
    configure_with({});
    EXPECT_EQ(get_log_level(), 3u);
}

// no parses to 5, which set_log_level rejects. A stray positional argument makes the parser fail,
// so even the valid 4 that follows is ignored.
TEST(Configure, OffAndParseErrorsLeaveTheLevel) {
    EXPECT_EQ(configure_with({"-__log_level", "no"}, LEVEL_INFO), "set_log_level out of range 0-4, level:5 ?\n");
    EXPECT_EQ(get_log_level(), 2u);

    const std::string printed = configure_with({"stray", "-__log_level", "4"}, LEVEL_INFO);
    EXPECT_NE(printed.find("log::configure, GArgv parser error\n"), std::string::npos) << printed;
    EXPECT_EQ(get_log_level(), 2u);
}

// The console gets its control mask with the enabled bit set, and it is registered once, read
// under mutexWorker. The calling thread becomes the main thread, and a plain configure() clears
// the GUI flag.
TEST(Configure, RegistersTheConsoleAndRecordsTheCaller) {
    Argv args({});
    configure(args.argc(), args.argv(), true);
    EXPECT_TRUE(is_gui_app());
    EXPECT_TRUE(is_configured());
    EXPECT_EQ(consoleLogger.logConfig.logControl.get(), 0x1003FEu);
    {
        std::lock_guard<std::mutex> lock(vx::mutexWorker);
        EXPECT_EQ(setLogAppender.count(&consoleLogger), 1u);
    }
    EXPECT_EQ(vx::th_id_main.load(), vx::get_fast_thread_id());
    configure();
    EXPECT_FALSE(is_gui_app());
}

// Switching to C.UTF-8 first makes any change to C visible. Only the non-GUI call resets the
// locale.
TEST(Configure, OnlyAConsoleProgramSetsTheNumericLocaleToC) {
    if (std::setlocale(LC_NUMERIC, "C.UTF-8") == nullptr) {
        GTEST_SKIP() << "no second locale on this machine";
    }
    configure(0, nullptr, true);
    EXPECT_STRNE(std::setlocale(LC_NUMERIC, nullptr), "C");
    configure(0, nullptr, false);
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

// A fresh process: nothing configured yet.
TEST(ConfigureDeathTest, FirstConfigurationOfTheProcess) {
    // A flag with no value fails its typed read before the log exists, so the message goes to
    // stdout unprefixed. The level still ends at INFO and the next line is numbered 1.
    EXPECT_EXIT(
        {
            Argv args({"-__log_level"});
            testing::internal::CaptureStdout();
            configure(args.argc(), args.argv(), false);
            const std::string printed = testing::internal::GetCapturedStdout();
            vx::test::RecordingAppender log;
            vx::pp_info("first");
            const auto lines = log.lines();
            // The strict read of the flag reported its wrong type before the
            // log was configured: straight to standard output, no prefix.
            const bool ok = printed == "GAttributes::get, wrong type\n" && get_log_level() == 2 &&
                            lines.size() == 1 && lines[0].counter == 1 && lines[0].text == "first";
            std::cerr << (ok ? "first configuration ok" : "unexpected: " + printed);
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "first configuration ok");
}

}  // namespace
