#include "vx/log/GLog.h"

#include "vx/log/fatal.h"
#include "vx/os/os.h"
#include "vx/str/strtools.h"
#include "vx/time/time_format.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <iostream>

namespace vx {

std::mutex mutexWorker;
std::atomic<unsigned int> th_id_main{0};

namespace log {

namespace {

// The part of the log's state that has a destructor. Objects of other
// libraries may be destroyed after this module's statics and still log, so
// it is built on first use (also when a line is written during static
// initialisation) and deliberately never destroyed.
struct SharedState {
    std::set<LogAppender*> appenders;
    std::string numberFormat = "[%06d] ";
    std::string timeFormat = "%H:%M:%S";
    LogConsole console;
};

SharedState& shared() {
    static SharedState* const state = new SharedState;
    return *state;
}

const char* text_or_null(const char* text) { return text != nullptr ? text : "nullptr"; }

const char* level_tag(unsigned int level) {
    static const std::array<const char*, 5> tags = {"ERR", "WRN", "INF", "DEB", "TRA"};
    return level < tags.size() ? tags[level] : "";
}

// The whole second as local time in `text`; the calendar is all zero when the
// second cannot be converted. Returns the length of the text.
std::size_t local_time_of_day(std::int64_t second, const std::string& format, std::array<char, 512>& text) {
    const std::time_t whole = static_cast<std::time_t>(second);
    std::tm calendar{};
    if (localtime_r(&whole, &calendar) == nullptr) {
        calendar = std::tm{};
    }
    return vx::time::format_tm_c_locale(calendar, format.c_str(), text);
}

}  // namespace

std::atomic<unsigned int> logLevel{LEVEL_DEBUG};
std::atomic<unsigned int> logLevelDefault{LEVEL_DEBUG};
std::atomic<bool> atomicFlagConfigured{false};
bool flagWeAreGuiApp = false;
std::atomic<std::int64_t> mcStart{0};
std::set<LogAppender*>& setLogAppender = shared().appenders;
unsigned int counterMessage = 0;
std::string& sNumberFormat = shared().numberFormat;
unsigned int digits = 6;
std::string& sFormatTimeSimple = shared().timeFormat;
LogConsole& consoleLogger = shared().console;

// ---- LogConfig ---------------------------------------------------------------

void LogConfig::ini() {
    logControl = CONTROL_DEFAULT;
    if (vx::os::is_android()) {
        fontSize = 13;
    }
}

void LogConfig::ini_mobile() { logControl = CONTROL_MOBILE; }

bool LogConfig::is_enabled() const { return logControl.is_set(CONTROL_ENABLED); }

// Settings go through the window's node as a typed record; nothing to do here.
void LogConfig::write_to_settings() {}
void LogConfig::read_from_settings() {}

QString LogConfig::to_string() const {
    const char* format = is_enabled() ? "LogConfig, $, logControl:$, digits:$, autoScrollHorz:$"
                                      : "LogConfig, DISABLED,  $, logControl:$, digits:$, autoScrollHorz:$";
    return QString::fromStdString(
        str::xprintF(0, format, logLevel_to_string(logLevel), logControl.get(), digits, autoScrollHorz));
}

void LogConfig::show() const {
    std::cout << "LogConfig:\n"
              << "   logControl:" << logControl.get() << "\n"
              << "   digits:" << digits << "\n"
              << "   logLevel:" << logLevel << "\n"
              << "   fontSize:" << fontSize << "\n"
              << "   autoScrollHorz:" << (autoScrollHorz ? 1 : 0) << "\n";
}

LogConfigTemp::LogConfigTemp(LogConfig) {}
LogConfigTemp::LogConfigTemp(unsigned int, bool) {}
LogConfigTemp::~LogConfigTemp() = default;

// ---- appenders ---------------------------------------------------------------

LogAppender::~LogAppender() = default;

void LogAppender::set_enabled(bool on) {
    std::lock_guard<std::mutex> lock(mutexWorker);
    logConfig.logControl.set_bits(CONTROL_ENABLED, on);
}

bool LogAppender::is_enabled() const { return logConfig.is_enabled(); }

void LogAppender::set_log_config(const LogConfig& config) {
    std::lock_guard<std::mutex> lock(mutexWorker);
    logConfig = config;
}

LogConfig LogAppender::get_log_config() const {
    std::lock_guard<std::mutex> lock(mutexWorker);
    return logConfig;
}

LogConsole::~LogConsole() = default;

void LogConsole::log_string(unsigned int counter, LOG_LEVEL level, const char* text) {
    std::string line;
    line.reserve(128);
    append_trailler(line, counter, level, logConfig.logControl);
    line += text_or_null(text);
    line += '\n';
    std::cout.write(line.data(), static_cast<std::streamsize>(line.size()));
}

void add_log_appender(LogAppender* appender) {
    if (appender == nullptr) {
        vx::nullPointerHandling("vx/log/GLog", __LINE__, "appender == NULL");
    }
    std::lock_guard<std::mutex> lock(mutexWorker);
    shared().appenders.insert(appender);
}

void remove_log_appender(LogAppender* appender) {
    if (appender == nullptr) {
        vx::nullPointerHandling("vx/log/GLog", __LINE__, "appender == NULL");
    }
    std::lock_guard<std::mutex> lock(mutexWorker);
    shared().appenders.erase(appender);
}

// ---- level and counter -------------------------------------------------------

bool is_configured() { return atomicFlagConfigured.load(); }

void set_log_level(int level) {
    if (static_cast<unsigned int>(level) > LEVEL_TRACE) {
        std::cout << "set_log_level out of range 0-4, level:" << level << " ?\n";
        return;
    }
    logLevel.exchange(static_cast<unsigned int>(level));
}

unsigned int get_log_level() { return logLevel.load(); }

void set_log_digits(unsigned int n) {
    std::lock_guard<std::mutex> lock(mutexWorker);
    shared().numberFormat = str::xprintF(0, "[%0$d] ", n);
    digits = n;
}

unsigned int get_log_digits() {
    std::lock_guard<std::mutex> lock(mutexWorker);
    return digits;
}

// ---- writing -----------------------------------------------------------------

void detail::write_line(LOG_LEVEL level, const char* text) {
    if (!atomicFlagConfigured.load()) {
        // One write per line, so lines from several threads stay whole.
        const std::string line = std::string(text_or_null(text)) + "\n";
        std::ostream& stream = level <= LEVEL_WARN ? std::cerr : std::cout;
        stream.write(line.data(), static_cast<std::streamsize>(line.size()));
        return;
    }
    std::lock_guard<std::mutex> lock(mutexWorker);
    ++counterMessage;
    for (LogAppender* appender : shared().appenders) {
        if (appender->logConfig.is_enabled()) {
            appender->log_string(counterMessage, level, text);
        }
    }
}

// ---- prefix --------------------------------------------------------------------

std::string trailler(unsigned int counter, LOG_LEVEL level, const vx::GBits<unsigned int>& control) {
    std::string prefix;
    append_trailler(prefix, counter, level, control);
    return prefix;
}

void append_trailler(std::string& line, unsigned int counter, LOG_LEVEL level,
                     const vx::GBits<unsigned int>& control) {
    // Written in place digit by digit: the prefix is built for every line of
    // every appender. The counter goes out as "[%0<digits>d] " does, which is
    // what set_log_digits keeps in sNumberFormat.
    if (control.is_set(CONTROL_NUMBER)) {
        line += '[';
        str::append_fill_zero(line, digits, static_cast<int>(counter));
        line += "] ";
    }
    if (control.is_set(CONTROL_LEVEL)) {
        line += '[';
        line += level_tag(level);
        line += "] ";
    }
    if (control.is_set(CONTROL_TIME)) {
        const auto form = control.is_set(CONTROL_MICRO_SECONDS) ? vx::time::FORM_MICRO : vx::time::FORM_MILLI;
        line += '[';
        append_time_stamp(line, control.is_set(CONTROL_ABS_TIME), shared().timeFormat, form);
        line += "] ";
    }
    if (control.is_set(CONTROL_THREAD)) {
        line += '[';
        str::append_fill_zero(line, 4, static_cast<int>(get_current_threadID()));
        line += ']';
    }
    line += ' ';
}

QString qs_trailler(unsigned int counter, LOG_LEVEL level, const vx::GBits<unsigned int>& control) {
    return QString::fromStdString(trailler(counter, level, control));
}

bool has_trailler_bits(const vx::GBits<unsigned int>& control) {
    return control.is_set(CONTROL_NUMBER | CONTROL_LEVEL | CONTROL_TIME | CONTROL_THREAD);
}

std::string get_time_stamp(bool wallClock, const std::string& timeFormat, vx::time::FORM_SECOND form) {
    std::string stamp;
    append_time_stamp(stamp, wallClock, timeFormat, form);
    return stamp;
}

void append_time_stamp(std::string& line, bool wallClock, const std::string& timeFormat,
                       vx::time::FORM_SECOND form) {
    if (!wallClock) {
        vx::time::append_Hour_compact_mc(line, static_cast<std::uint64_t>(get_time_since_start()), form);
        return;
    }
    const std::int64_t now = vx::time::get_micro_seconds();
    // Floor division: the fraction of a time before the epoch counts up from
    // the second before it.
    std::int64_t second = now / 1000000;
    std::int64_t micros = now % 1000000;
    if (micros < 0) {
        micros += 1000000;
        --second;
    }
    // Lines come many to a second: the local time of day is broken down and
    // formatted once per second (and format) on each thread. Plain bytes
    // without a destructor, so lines written late at exit still find them.
    struct SecondText {
        std::int64_t second;
        bool valid;
        std::size_t formatLength;
        char format[64];
        std::size_t textLength;
        std::array<char, 512> text;
    };
    thread_local SecondText cached{};
    const std::size_t formatLength = timeFormat.size();
    if (formatLength >= sizeof cached.format) {
        std::array<char, 512> text;
        line.append(text.data(), local_time_of_day(second, timeFormat, text));
    } else {
        if (!cached.valid || cached.second != second || cached.formatLength != formatLength ||
            std::memcmp(cached.format, timeFormat.data(), formatLength) != 0) {
            cached.textLength = local_time_of_day(second, timeFormat, cached.text);
            cached.second = second;
            std::memcpy(cached.format, timeFormat.data(), formatLength);
            cached.formatLength = formatLength;
            cached.valid = true;
        }
        line.append(cached.text.data(), cached.textLength);
    }
    if (form == vx::time::FORM_MICRO) {
        line += ',';
        str::append_fill_zero(line, 6, micros);
    } else if (form == vx::time::FORM_MILLI) {
        line += ',';
        str::append_fill_zero(line, 3, micros / 1000);
    }
}

std::string logLevel_to_string(unsigned int level) { return level_tag(level); }

QString logLevel_to_qstring(unsigned int level) { return QString::fromStdString(logLevel_to_string(level)); }

std::int64_t get_time_since_start() {
    // The wall clock may step back; the time since start never does.
    return std::max<std::int64_t>(0, vx::time::get_micro_seconds() - mcStart.load());
}

std::int64_t start_log_time() {
    const std::int64_t now = vx::time::get_micro_seconds();
    mcStart.exchange(now);
    return now;
}

unsigned int get_current_threadID() { return vx::get_fast_thread_id(); }

unsigned int process_ID() { return 0; }

}  // namespace log

template <>
void obj_to_stream<vx::log::LogConfig>(std::ostream& out, const vx::log::LogConfig& config) {
    out << config.to_string().toStdString();
}

}  // namespace vx
