#include "vx/log/GLog.h"

#include "vx/log/fatal.h"
#include "vx/os/os.h"
#include "vx/str/strtools.h"
#include "vx/time/GTime.h"
#include "vx/time/time_format.h"

#include <algorithm>
#include <array>
#include <iostream>

namespace vx {

std::mutex mutexWorker;
std::atomic<unsigned int> th_id_main{0};

namespace log {

std::atomic<unsigned int> logLevel{LEVEL_DEBUG};
std::atomic<unsigned int> logLevelDefault{LEVEL_DEBUG};
std::atomic<bool> atomicFlagConfigured{false};
bool flagWeAreGuiApp = false;
std::atomic<std::int64_t> mcStart{0};
std::set<LogAppender*> setLogAppender;
unsigned int counterMessage = 0;
std::string sNumberFormat = "[%06d] ";
unsigned int digits = 6;
std::string sFormatTimeSimple = "%H:%M:%S";
LogConsole consoleLogger;

namespace {

const char* text_or_null(const char* text) { return text != nullptr ? text : "nullptr"; }

}  // namespace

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

void LogAppender::set_enabled(bool on) { logConfig.logControl.set_bits(CONTROL_ENABLED, on); }

bool LogAppender::is_enabled() const { return logConfig.is_enabled(); }

LogConsole::~LogConsole() = default;

void LogConsole::log_string(unsigned int counter, LOG_LEVEL level, const char* text) {
    std::cout << trailler(counter, level, logConfig.logControl) << text_or_null(text) << "\n";
}

void add_log_appender(LogAppender* appender) {
    if (appender == nullptr) {
        vx::nullPointerHandling("vx/log/GLog", __LINE__, "appender == NULL");
    }
    std::lock_guard<std::mutex> lock(mutexWorker);
    setLogAppender.insert(appender);
}

void remove_log_appender(LogAppender* appender) {
    if (appender == nullptr) {
        vx::nullPointerHandling("vx/log/GLog", __LINE__, "appender == NULL");
    }
    std::lock_guard<std::mutex> lock(mutexWorker);
    setLogAppender.erase(appender);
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
    sNumberFormat = str::xprintF(0, "[%0$d] ", n);
    digits = n;
}

unsigned int get_log_digits() {
    std::lock_guard<std::mutex> lock(mutexWorker);
    return digits;
}

// ---- writing -----------------------------------------------------------------

void log_string(LOG_LEVEL level, const char* text) {
    if (!atomicFlagConfigured.load()) {
        // One write per line, so lines from several threads stay whole.
        const std::string line = std::string(text_or_null(text)) + "\n";
        std::ostream& stream = level <= LEVEL_WARN ? std::cerr : std::cout;
        stream.write(line.data(), static_cast<std::streamsize>(line.size()));
        return;
    }
    const unsigned int global = logLevel.load();
    if (global == LEVEL_OFF || level > global) {
        return;
    }
    std::lock_guard<std::mutex> lock(mutexWorker);
    ++counterMessage;
    for (LogAppender* appender : setLogAppender) {
        if (appender->is_enabled()) {
            appender->log_string(counterMessage, level, text);
        }
    }
}

void log_string(LOG_LEVEL level, const std::string& text) { log_string(level, text.c_str()); }

// ---- prefix --------------------------------------------------------------------

std::string trailler(unsigned int counter, LOG_LEVEL level, const vx::GBits<unsigned int>& control) {
    std::string prefix;
    if (control.is_set(CONTROL_NUMBER)) {
        prefix += str::sprintF(sNumberFormat.c_str(), counter);
    }
    if (control.is_set(CONTROL_LEVEL)) {
        prefix += "[" + logLevel_to_string(level) + "] ";
    }
    if (control.is_set(CONTROL_TIME)) {
        const auto form = control.is_set(CONTROL_MICRO_SECONDS) ? vx::time::FORM_MICRO : vx::time::FORM_MILLI;
        prefix += "[" + get_time_stamp(control.is_set(CONTROL_ABS_TIME), sFormatTimeSimple, form) + "] ";
    }
    if (control.is_set(CONTROL_THREAD)) {
        prefix += str::sprintF("[%04d]", static_cast<int>(get_current_threadID()));
    }
    prefix += " ";
    return prefix;
}

QString qs_trailler(unsigned int counter, LOG_LEVEL level, const vx::GBits<unsigned int>& control) {
    return QString::fromStdString(trailler(counter, level, control));
}

bool has_trailler_bits(const vx::GBits<unsigned int>& control) {
    return control.is_set(CONTROL_NUMBER | CONTROL_LEVEL | CONTROL_TIME | CONTROL_THREAD);
}

std::string get_time_stamp(bool wallClock, const std::string& timeFormat, vx::time::FORM_SECOND form) {
    if (!wallClock) {
        return vx::time::formatMicrosecond_as_Hour_compact_mc(static_cast<std::uint64_t>(get_time_since_start()),
                                                              form);
    }
    // The time point numbers its fraction forms the other way round.
    const auto fraction = form == vx::time::FORM_MICRO   ? vx::time::GTime::FORMAT_MICRO
                          : form == vx::time::FORM_MILLI ? vx::time::GTime::FORMAT_MILLI
                                                         : vx::time::GTime::FORMAT_NONE;
    return vx::time::GTime(true).getTheTimeString(timeFormat, fraction);
}

std::string logLevel_to_string(unsigned int level) {
    static const std::array<const char*, 5> tags = {"ERR", "WRN", "INF", "DEB", "TRA"};
    return level < tags.size() ? tags[level] : "";
}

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
