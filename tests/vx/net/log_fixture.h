#pragma once
// Tests that assert log lines: the log configured once, every level let
// through (the send trace is at trace level) and a fresh recorder per test.

#include "support/RecordingAppender.h"
#include "vx/log/GLogConfigure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

class LoggedTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        vx::log::configure();
        vx::log::set_log_level(vx::log::LEVEL_TRACE);
    }

    /// The texts recorded at `level`, in order.
    std::vector<std::string> at(vx::log::LOG_LEVEL level) const {
        std::vector<std::string> texts;
        for (const auto& line : log.lines()) {
            if (line.level == level) {
                texts.push_back(line.text);
            }
        }
        return texts;
    }

    vx::test::RecordingAppender log;
};
