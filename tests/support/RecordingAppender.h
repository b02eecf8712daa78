#pragma once
// A log appender for tests: registers itself (enabled) while it lives and
// records every line it receives, so tests can assert exact log texts.
//
// Lines only reach appenders once vx::log::configure() has run; a test that
// records lines calls it first. Lines are recorded from any thread.

#include "vx/log/GLog.h"

#include <mutex>
#include <string>
#include <vector>

namespace vx::test {

class RecordingAppender : public vx::log::LogAppender {
public:
    struct Line {
        unsigned int counter = 0;
        vx::log::LOG_LEVEL level = vx::log::LEVEL_DEBUG;
        std::string text;
        bool wasNull = false;  // the log handed a null text on
    };

    RecordingAppender();
    ~RecordingAppender() override;
    RecordingAppender(const RecordingAppender&) = delete;
    RecordingAppender& operator=(const RecordingAppender&) = delete;

    void log_string(unsigned int counter, vx::log::LOG_LEVEL level, const char* text) override;

    std::vector<Line> lines() const;
    /// The texts of all lines in order.
    std::vector<std::string> texts() const;
    /// The texts of the lines of one level, in order.
    std::vector<std::string> texts(vx::log::LOG_LEVEL level) const;
    /// The texts of all lines that start with `prefix`, in order.
    std::vector<std::string> texts_starting(const std::string& prefix) const;
    /// Whether some line has exactly this text (at this level).
    bool contains(const std::string& text) const;
    bool contains(vx::log::LOG_LEVEL level, const std::string& text) const;
    /// How many lines of this level have exactly this text.
    long count(vx::log::LOG_LEVEL level, const std::string& text) const;
    void clear();

private:
    mutable std::mutex mutex;
    std::vector<Line> recorded;
};

/// Whether the log currently hands its lines to `appender`.
inline bool is_registered(vx::log::LogAppender* appender) {
    std::lock_guard<std::mutex> lock(vx::mutexWorker);
    return vx::log::setLogAppender.count(appender) > 0;
}

}  // namespace vx::test
