/*
 * Records log lines for tests: the constructor enables the appender and registers it with the log,
 * and the destructor unregisters it. log_string() appends each line under the mutex. Every query
 * takes a copy through lines() and filters that copy outside the lock, so lines logged meanwhile
 * do not change a result in progress.
 */
#include "support/RecordingAppender.h"

#include <algorithm>

namespace vx::test {

RecordingAppender::RecordingAppender() {
    set_enabled(true);
    vx::log::add_log_appender(this);
}

RecordingAppender::~RecordingAppender() { vx::log::remove_log_appender(this); }

void RecordingAppender::log_string(unsigned int counter, vx::log::LOG_LEVEL level, const char* text) {
    std::lock_guard<std::mutex> lock(mutex);
    // A null text is stored as the text "nullptr" with wasNull set, so texts stay comparable
    // strings.
    recorded.push_back(Line{counter, level, text != nullptr ? text : "nullptr", text == nullptr});
}

std::vector<RecordingAppender::Line> RecordingAppender::lines() const {
    std::lock_guard<std::mutex> lock(mutex);
    // Returns a copy, so callers read it without holding the lock.
    return recorded;
}

std::vector<std::string> RecordingAppender::texts() const {
    std::vector<std::string> result;
    for (const Line& line : lines()) {
        result.push_back(line.text);
    }
    return result;
}

std::vector<std::string> RecordingAppender::texts(vx::log::LOG_LEVEL level) const {
    std::vector<std::string> result;
    for (const Line& line : lines()) {
        if (line.level == level) {
            result.push_back(line.text);
        }
    }
    return result;
}

std::vector<std::string> RecordingAppender::texts_starting(const std::string& prefix) const {
    std::vector<std::string> result;
    for (const Line& line : lines()) {
        // rfind from position 0 only matches at the start; an empty prefix matches every line.
        if (line.text.rfind(prefix, 0) == 0) {
            result.push_back(line.text);
        }
    }
    return result;
}

bool RecordingAppender::contains(const std::string& text) const {
    const auto all = lines();
    return std::any_of(all.begin(), all.end(), [&](const Line& line) { return line.text == text; });
}

bool RecordingAppender::contains(vx::log::LOG_LEVEL level, const std::string& text) const {
    const auto all = lines();
    return std::any_of(all.begin(), all.end(),
                       [&](const Line& line) { return line.level == level && line.text == text; });
}

long RecordingAppender::count(vx::log::LOG_LEVEL level, const std::string& text) const {
    const auto all = lines();
    return std::count_if(all.begin(), all.end(),
                         [&](const Line& line) { return line.level == level && line.text == text; });
}

void RecordingAppender::clear() {
    std::lock_guard<std::mutex> lock(mutex);
    recorded.clear();
}

}  // namespace vx::test
