#pragma once
// A member's link to the simulated server, both ways: each frame arrives
// after the way's delay and up to its jitter more, drawn anew per frame,
// and never before a frame sent earlier the same way. A stall holds what
// would arrive during it, either way, and delivers it in order as it ends.
// A cut loses what is on its way, both ways, without a word to either end.

#include "match_sim/Schedule.h"
#include "match_sim/VirtualClock.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <random>

namespace vx::fuzz::match {

class SimLink {
public:
    using Arrival = std::function<void()>;
    enum class Way { UP, DOWN };

    /// Empty ways with `link`'s delays; the jitter repeats with `seed`. The
    /// clock knows its deliveries as `owner`'s.
    void reset(VirtualClock& clock, const Link& link, unsigned int seed, const QString& owner);
    /// A frame leaves now; `arrival` runs when it arrives. A keep-alive
    /// frame travels in the background (see VirtualClock).
    void send(Way way, Arrival arrival, VirtualClock::Kind kind = VirtualClock::Kind::FOREGROUND);
    /// Nothing arrives either way from now for `ms`, then all of it in order;
    /// a stall that began meanwhile goes on for STALL_MS_MAX at most, and
    /// one less than STALL_GAP_MS after the last ended holds nothing.
    void stall(std::int64_t ms);
    /// Whatever is on its way now, either way, never arrives.
    void cut();
    /// Whether a stall held the link at any time from `fromMs` to now.
    bool stalled_since(std::int64_t fromMs) const { return stallUntilMs > fromMs; }
    /// The longest a frame can take there and back.
    std::int64_t round_trip_max_ms() const;

private:
    struct Frame {
        std::uint64_t number = 0;
        std::int64_t dueMs = 0;
        Arrival arrival;
        VirtualClock::Kind kind = VirtualClock::Kind::FOREGROUND;
    };
    struct Pipe {
        LinkWay way;
        std::deque<Frame> frames;
        std::uint64_t sent = 0;
        std::int64_t lastDueMs = 0;
        /// When the delivery of frames a stall holds is on the clock.
        std::int64_t wakeMs = -1;
        /// Whether that delivery runs in the foreground.
        bool wakeForeground = false;
    };

    Pipe& pipe(Way way) { return way == Way::UP ? up : down; }
    /// When a frame due at `dueMs` arrives: a stall holds it to the stall's end.
    std::int64_t arrival_ms(std::int64_t dueMs) const;
    /// Delivers the frames due by now up to the one numbered `last`.
    void deliver(Pipe& pipe, std::uint64_t last);

    VirtualClock* clock = nullptr;
    QString owner;
    Pipe up;
    Pipe down;
    std::minstd_rand jitter;
    std::int64_t stallFromMs = 0;
    std::int64_t stallUntilMs = 0;
    /// Whether a stall held the link yet.
    bool stalled = false;
};

}  // namespace vx::fuzz::match
