#pragma once
// The one time base of a simulated match: actions run at their virtual
// millisecond, in the order they were scheduled among those of the same
// millisecond, and time jumps from one to the next, so that a run never
// sleeps and replays exactly. The keep-alive (the server's pings, the
// windows' watch of their server, and what these send) runs in the
// background: it goes on for good, so the clock counts as idle once only
// background actions are pending.
//
// Each action names its owner. An owner whose action, again and again,
// puts the next one on the same millisecond (a timer that comes due at once
// each time it runs, so that time never moves on) is stuck: its action runs
// no more, and stuck() names it and the time.

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace vx::fuzz::match {

class VirtualClock {
public:
    using Action = std::function<void()>;
    enum class Kind { FOREGROUND, BACKGROUND };

    /// How often an owner's action may come due again at the same
    /// millisecond before it counts as stuck: far more than any chain of
    /// the match's own.
    static constexpr int AGAIN_MAX = 1000;

    void clear();
    std::int64_t now() const { return nowMs; }
    /// Runs `action` of `owner` at `atMs`, never before now.
    void at(std::int64_t atMs, Action action, Kind kind = Kind::FOREGROUND, const QString& owner = QString());
    /// No foreground action is pending.
    bool idle() const { return foreground == 0; }
    /// The time of the next action, foreground or background; only when one is pending.
    std::int64_t next_ms() const { return pending.begin()->first.first; }
    bool empty() const { return pending.empty(); }
    /// Moves the time on to `ms`, which no pending action precedes.
    void advance_to(std::int64_t ms);
    /// Moves the time to the next action and runs it.
    void run_next();
    /// What got stuck, and when; empty while nothing did.
    const QString& stuck() const { return stuckLine; }

private:
    struct Pending {
        Action action;
        Kind kind;
        QString owner;
        /// How many actions of its owner before it came due at this
        /// millisecond, each putting the next on it.
        int again = 0;
    };

    std::int64_t nowMs = 0;
    std::uint64_t sequence = 0;
    std::map<std::pair<std::int64_t, std::uint64_t>, Pending> pending;
    /// Foreground actions pending.
    int foreground = 0;
    /// The action that runs now, while one does.
    const Pending* running = nullptr;
    QString stuckLine;
};

}  // namespace vx::fuzz::match
