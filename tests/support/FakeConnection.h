#pragma once
// A connection state the test switches by hand, for code that only asks
// whether the connection is up.

#include "vx/net/IConnectionState.h"

namespace vx::test {

class FakeConnection : public vx::net::IConnectionState {
public:
    bool is_connected() const override { return connected; }
    bool connected = false;
};

}  // namespace vx::test
