#pragma once
// Whether the server is still there. A link that dies without a close (a
// laptop asleep, Wi-Fi gone, a router that forgot the connection) tells
// neither end anything, so the game asks: while connected it pings every
// `pingEveryMs`, and any server answers a WebSocket ping with a pong by
// itself. A server that sent nothing, no frame and no pong, for
// `silentMaxMs` is given up.
//
// The ping gap is short enough that a link stall of up to 20 s, plus a ping
// gap and the link's delay both ways, stays under the limit: such a stall
// rides through. The watch holds no timer: its owner asks `check()` what is
// due, about once a second, and does it. Its clock is passed in, so that a
// simulation can run it on a clock of its own.
//
// A gap of `stallGapMs` or more between two checks is the game's own stall
// (the process stopped, swapped out, held in a debugger), not the server's
// silence: what the server sent meanwhile may wait unread in the socket. The
// check after it pings at once and counts the limit afresh from then.

#include <cstdint>
#include <functional>

namespace kestrun::v5 {

class ServerWatch {
public:
    using Clock = std::function<std::int64_t()>;

    enum class Decision {
        Nothing,
        /// Send a ping now.
        Ping,
        /// The server has been silent for `silentMaxMs`: the connection is
        /// given up. The watch stops.
        GiveUp,
    };

    /// Pings go out on this beat from the start of a connection.
    static constexpr std::int64_t pingEveryMs = 2000;
    /// A server silent this long is given up.
    static constexpr std::int64_t silentMaxMs = 25000;
    /// A gap this long between two checks is the watch's own stall.
    static constexpr std::int64_t stallGapMs = 2 * pingEveryMs;

    /// Milliseconds of a steady clock: a change of the wall clock moves
    /// neither a ping nor the limit.
    static std::int64_t steady_ms();

    explicit ServerWatch(Clock clock = steady_ms);

    /// Another clock from now on; a running watch keeps the time since its
    /// last sign of life, since its last check, and its next ping.
    void set_clock(Clock clock);

    /// The connection is up: counts as a sign of life and as a check; the
    /// first ping is due `pingEveryMs` later.
    void start();
    void stop();
    bool is_running() const { return running; }
    /// Anything arrived from the server. Ignored while stopped.
    void on_sign_of_life();
    /// What is due now. A ping returned counts as sent.
    Decision check();

private:
    Clock clock;
    bool running = false;
    std::int64_t lastLifeMs = 0;
    std::int64_t lastCheckMs = 0;
    std::int64_t nextPingMs = 0;
};

}  // namespace kestrun::v5
