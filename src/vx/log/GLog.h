#pragma once
// The one log of the process: a process-wide level, a line counter and a set
// of appenders that each write a line with their own prefix columns.
//
// Until vx::log::configure() has run, lines go straight to standard error
// (errors and warnings) or standard output, without prefix and level test.
//
// A line the level drops costs two relaxed atomic loads: log_string and the
// print shortcuts test the level inline, before anything is formatted.
//
// The appender set, the counter format, the time format and the console
// appender are built on first use and never destroyed, so objects destroyed
// late at exit can still log.

#include "vx/bits/GBits.h"
#include "vx/str/xprint.h"
#include "vx/time/clock.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <type_traits>

namespace vx {

/// The log's one lock (not recursive): guards the appender set, the counter
/// and its format, and every call of an appender. An appender must neither
/// log nor add or remove appenders from its own log_string.
extern std::mutex mutexWorker;

/// Thread number of the thread that configured the log; 0 before that.
extern std::atomic<unsigned int> th_id_main;

namespace log {

enum LOG_LEVEL : unsigned int {
    LEVEL_ERROR = 0,
    LEVEL_WARN = 1,
    LEVEL_INFO = 2,
    LEVEL_DEBUG = 3,
    LEVEL_TRACE = 4,
    LEVEL_OFF = 5,
};

/// Control bits of LogConfig::logControl.
enum LOG_CONTROL : unsigned int {
    CONTROL_ABS_TIME = 0x10,
    CONTROL_MICRO_SECONDS = 0x20,
    CONTROL_NUMBER = 0x40,
    CONTROL_LEVEL = 0x80,
    CONTROL_TIME = 0x100,
    CONTROL_THREAD = 0x200,
    CONTROL_ENABLED = 0x100000,
};

constexpr unsigned int CONTROL_CONSOLE = 0x1003FE;
constexpr unsigned int CONTROL_DEFAULT = 990;
constexpr unsigned int CONTROL_MOBILE = 0x100040;

/// Configuration of one appender. Stored byte for byte in settings (20 bytes,
/// little-endian, fields in this order), so its layout must not change.
struct LogConfig {
    unsigned int digits = 6;
    unsigned int logLevel = LEVEL_DEBUG;
    vx::GBits<unsigned int> logControl = 0;
    unsigned int fontSize = 10;
    bool autoScrollHorz = false;

    /// Default columns (counter, tag, wall-clock time, thread), not enabled.
    void ini();
    /// Counter only, enabled.
    void ini_mobile();
    bool is_enabled() const;
    void write_to_settings();
    void read_from_settings();
    QString to_string() const;
    /// Writes the fields to standard output, one per line.
    void show() const;
};

static_assert(sizeof(LogConfig) == 20, "LogConfig is stored as a 20-byte record");
static_assert(std::is_trivially_copyable_v<LogConfig>, "LogConfig is stored as plain bytes");

/// The five LogConfig fields with their defaults, whatever it is built from.
struct LogConfigTemp {
    explicit LogConfigTemp(LogConfig config);
    LogConfigTemp(unsigned int level, bool enabled);
    ~LogConfigTemp();

    unsigned int digits = 6;
    unsigned int logLevel = LEVEL_DEBUG;
    vx::GBits<unsigned int> logControl = 0;
    unsigned int fontSize = 10;
    bool autoScrollHorz = false;
};

/// A log sink. Registered by address and owned by its creator; the log never
/// deletes one, and destroying one does not unregister it.
///
/// The log reads logConfig under mutexWorker while it writes a line. So once
/// an appender is registered, its configuration is changed only through
/// set_enabled and set_log_config, which take that lock; they must not be
/// called from the appender's own log_string (the lock is not recursive).
/// logConfig may be written directly while the appender is not registered.
class LogAppender {
public:
    virtual ~LogAppender();
    /// Writes one line; called under mutexWorker.
    virtual void log_string(unsigned int counter, LOG_LEVEL level, const char* text) = 0;
    /// Sets or clears the enabled bit, leaving the other control bits; under mutexWorker.
    virtual void set_enabled(bool on);
    /// Reads without the lock: for the appender's own log_string and for the
    /// thread that changes the configuration.
    bool is_enabled() const;
    /// The whole configuration, replaced or read under mutexWorker.
    void set_log_config(const LogConfig& config);
    LogConfig get_log_config() const;

    LogConfig logConfig;
};

/// Writes each line with its prefix to standard output.
class LogConsole : public LogAppender {
public:
    ~LogConsole() override;
    void log_string(unsigned int counter, LOG_LEVEL level, const char* text) override;
};

extern std::atomic<unsigned int> logLevel;
extern std::atomic<unsigned int> logLevelDefault;
extern std::atomic<bool> atomicFlagConfigured;
extern bool flagWeAreGuiApp;
/// Wall-clock microseconds at configuration: the zero of the time since start.
extern std::atomic<std::int64_t> mcStart;
/// Registered appenders, guarded by mutexWorker.
extern std::set<LogAppender*>& setLogAppender;
/// Lines that passed the process-wide level, guarded by mutexWorker.
extern unsigned int counterMessage;
/// printf format of the line counter, guarded by mutexWorker. The prefix
/// writes the counter as this format does, zero-filled to `digits`; both
/// change together in set_log_digits.
extern std::string& sNumberFormat;
extern unsigned int digits;
extern std::string& sFormatTimeSimple;
extern LogConsole& consoleLogger;

bool is_configured();
/// A level 0 to 4 becomes the process-wide level; anything else is reported
/// on standard output and changes nothing.
void set_log_level(int level);
unsigned int get_log_level();
void set_log_digits(unsigned int n);
unsigned int get_log_digits();

void add_log_appender(LogAppender* appender);
void remove_log_appender(LogAppender* appender);

/// Whether a line of `level` goes on to the log's lock: always before
/// configuration, afterwards when the process-wide level lets it pass.
inline bool should_log(unsigned int level) {
    if (!atomicFlagConfigured.load(std::memory_order_relaxed)) {
        return true;
    }
    const unsigned int global = logLevel.load(std::memory_order_relaxed);
    return level <= global && global != LEVEL_OFF;
}

namespace detail {
/// log_string behind its level test: every caller has passed should_log.
void write_line(LOG_LEVEL level, const char* text);
}  // namespace detail

inline void log_string(LOG_LEVEL level, const char* text) {
    if (should_log(level)) {
        detail::write_line(level, text);
    }
}

inline void log_string(LOG_LEVEL level, const std::string& text) { log_string(level, text.c_str()); }

/// The line prefix for `control`; reads the counter digits, so callers hold mutexWorker.
std::string trailler(unsigned int counter, LOG_LEVEL level, const vx::GBits<unsigned int>& control);
/// trailler appended to `line`, for appenders that build each line in a buffer of their own.
void append_trailler(std::string& line, unsigned int counter, LOG_LEVEL level,
                     const vx::GBits<unsigned int>& control);
QString qs_trailler(unsigned int counter, LOG_LEVEL level, const vx::GBits<unsigned int>& control);
bool has_trailler_bits(const vx::GBits<unsigned int>& control);
std::string get_time_stamp(bool wallClock, const std::string& timeFormat, vx::time::FORM_SECOND form);
void append_time_stamp(std::string& line, bool wallClock, const std::string& timeFormat,
                       vx::time::FORM_SECOND form);

std::string logLevel_to_string(unsigned int level);
QString logLevel_to_qstring(unsigned int level);

/// Microseconds since configuration, never negative.
std::int64_t get_time_since_start();
std::int64_t start_log_time();
unsigned int get_current_threadID();
unsigned int process_ID();

}  // namespace log

template <>
void obj_to_stream<vx::log::LogConfig>(std::ostream& out, const vx::log::LogConfig& config);

}  // namespace vx
