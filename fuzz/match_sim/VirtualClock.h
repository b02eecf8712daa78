#pragma once
// The one time base of a simulated match: actions run at their virtual
// millisecond, in the order they were scheduled among those of the same
// millisecond, and time jumps from one to the next, so that a run never
// sleeps and replays exactly.

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace vx::fuzz::match {

class VirtualClock {
public:
    using Action = std::function<void()>;

    void clear();
    std::int64_t now() const { return nowMs; }
    /// Runs `action` at `atMs`, never before now.
    void at(std::int64_t atMs, Action action);
    bool idle() const { return pending.empty(); }
    /// The time of the next action; only when one is pending.
    std::int64_t next_ms() const { return pending.begin()->first.first; }
    /// Moves the time on to `ms`, which no pending action precedes.
    void advance_to(std::int64_t ms);
    /// Moves the time to the next action and runs it.
    void run_next();

private:
    std::int64_t nowMs = 0;
    std::uint64_t sequence = 0;
    std::map<std::pair<std::int64_t, std::uint64_t>, Action> pending;
};

}  // namespace vx::fuzz::match
