#pragma once
// Fixture for tests that assert log lines: the log configured once per
// suite, every level let through, and a fresh recorder for each test.

#include "support/RecordingAppender.h"
#include "vx/log/GLogConfigure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx::test {

class LoggedTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        vx::log::configure();
        vx::log::set_log_level(vx::log::LEVEL_TRACE);
    }

    /// The texts recorded at `level`, in order.
    std::vector<std::string> at(vx::log::LOG_LEVEL level) const { return log.texts(level); }

    RecordingAppender log;
};

}  // namespace vx::test
