#pragma once

namespace vx::net {

/// Lets a client ask whether the connection to the server is up without
/// knowing the socket.
class IConnectionState {
public:
    virtual ~IConnectionState() = default;
    virtual bool is_connected() const = 0;
};

}  // namespace vx::net
