#pragma once
// A play field of the game's size on a connection the test switches, with
// the log recorded at every level.

#include "kestrun/v5/PlayField.h"
#include "kestrun/v5/PlayStats.h"
#include "support/LoggedTest.h"

#include <string>
#include <vector>

namespace kestrun::v5::test {

class FakeConnection : public vx::net::IConnectionState {
public:
    bool is_connected() const override { return connected; }
    bool connected = false;
};

class FieldTest : public vx::test::LoggedTest {
protected:
    /// The statistics are process-wide: each test starts them afresh.
    FieldTest() : field(800.0f, 400.0f, connection) { playStats = PlayStats(); }

    /// The log lines recorded so far at every level whose text starts with prefix.
    std::vector<std::string> lines_starting(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& text : log.texts()) {
            if (text.rfind(prefix, 0) == 0) {
                found.push_back(text);
            }
        }
        return found;
    }

    FakeConnection connection;
    PlayField field;
};

}  // namespace kestrun::v5::test
