#pragma once
// Store operations report through the log, mostly at trace level; tests see
// those lines only once the log is configured and lets trace lines through.

#include "support/RecordingAppender.h"
#include "vx/log/GLogConfigure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx::test {

class TracedLogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        vx::log::configure();
        vx::log::set_log_level(vx::log::LEVEL_TRACE);
    }

    /// Texts of the recorded lines of one level.
    std::vector<std::string> texts_at(vx::log::LOG_LEVEL level) const {
        std::vector<std::string> result;
        for (const auto& line : log.lines()) {
            if (line.level == level) {
                result.push_back(line.text);
            }
        }
        return result;
    }

    RecordingAppender log;
};

}  // namespace vx::test
