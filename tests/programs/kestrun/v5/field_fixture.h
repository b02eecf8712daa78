#pragma once
// A play field of the game's size on a connection the test switches, with
// the log recorded at every level.

#include "kestrun/v5/PlayField.h"
#include "kestrun/v5/PlayStats.h"
#include "support/FakeConnection.h"
#include "support/LoggedTest.h"

namespace kestrun::v5::test {

using vx::test::FakeConnection;

class FieldTest : public vx::test::LoggedTest {
protected:
    /// The statistics are process-wide: each test starts them afresh.
    FieldTest() : field(800.0f, 400.0f, connection) { playStats = PlayStats(); }

    FakeConnection connection;
    PlayField field;
};

}  // namespace kestrun::v5::test
