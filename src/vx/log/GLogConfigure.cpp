/*
 * Sets the log up from the command line. configure stores the gui flag, resets the time zero and
 * the main thread number, and registers the console appender with the console columns. It then
 * takes the level from `__log_level` through parse_log_level, or else the default level, and sets
 * the configured flag only at the end, so should_log lets every line through until the appender
 * and level are in place.
 */
#include "vx/log/GLogConfigure.h"

#include "vx/log/fatal.h"
#include "vx/os/os.h"
#include "vx/store/GArgv.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <utility>

namespace vx::log {

namespace {

const QString levelKey = QStringLiteral("__log_level");

}  // namespace

void configure(int argc, char** argv, bool gui) {
    flagWeAreGuiApp = gui;
    if (!gui) {
        // Only console programs switch the numeric locale to C, so numbers print with a point as
        // decimal separator.
        std::setlocale(LC_NUMERIC, "C");
    }
    vx::store::GArgv arguments;
    arguments.set_arguments(argc, argv);

    start_log_time();
    vx::th_id_main = vx::get_fast_thread_id();

    consoleLogger.logConfig.logControl = CONTROL_CONSOLE;
    add_log_appender(&consoleLogger);

    unsigned int level = logLevelDefault;
    // When the arguments fail to parse, set_log_level is not called and the level stays as it was.
    if (!arguments.parse()) {
        std::printf("log::configure, GArgv parser error\n");
    } else {
        if (arguments.contains(levelKey)) {
            // A value that is neither a number nor a known name gives information level, not the
            // default level.
            level = parse_log_level(arguments.get<QString>(levelKey, QString()), LEVEL_INFO);
        }
        set_log_level(static_cast<int>(level));
    }

    if (vx::os::is_mobile()) {
        set_log_digits(3);
    }
    atomicFlagConfigured = true;
}

void configure() { configure(0, nullptr, false); }

unsigned int parse_log_level(const QString& text, unsigned int def) {
    // Only plain decimal digits count as a number: no sign, no blanks.
    const bool digitsOnly = !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    bool fits = false;
    // toUInt fails on a number too big for unsigned int, so the name lookup also fails and def is
    // returned; "7" gives 4.
    const unsigned int number = digitsOnly ? text.toUInt(&fits, 10) : 0;
    if (fits) {
        return number > LEVEL_TRACE ? static_cast<unsigned int>(LEVEL_TRACE) : number;
    }
    static const std::pair<const char*, unsigned int> names[] = {
        {"err", LEVEL_ERROR}, {"error", LEVEL_ERROR}, {"inf", LEVEL_INFO},   {"in", LEVEL_INFO},
        {"info", LEVEL_INFO}, {"deb", LEVEL_DEBUG},   {"debug", LEVEL_DEBUG}, {"tra", LEVEL_TRACE},
        {"trace", LEVEL_TRACE}, {"wrn", LEVEL_WARN},  {"warn", LEVEL_WARN},   {"warning", LEVEL_WARN},
        {"no", LEVEL_OFF},    {"nop", LEVEL_OFF},
    };
    const QString lower = text.toLower();
    for (const auto& [name, level] : names) {
        if (lower == QLatin1String(name)) {
            return level;
        }
    }
    return def;
}

void set_log_level_default(LOG_LEVEL level) { logLevelDefault = level; }

bool is_gui_app() { return flagWeAreGuiApp; }

}  // namespace vx::log
