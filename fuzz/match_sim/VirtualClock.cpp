#include "match_sim/VirtualClock.h"

#include <algorithm>

namespace vx::fuzz::match {

void VirtualClock::clear() {
    nowMs = 0;
    sequence = 0;
    pending.clear();
    foreground = 0;
}

void VirtualClock::at(std::int64_t atMs, Action action, Kind kind) {
    pending.emplace(std::make_pair(std::max(atMs, nowMs), sequence++), Pending{std::move(action), kind});
    if (kind == Kind::FOREGROUND) {
        ++foreground;
    }
}

void VirtualClock::advance_to(std::int64_t ms) { nowMs = std::max(nowMs, ms); }

void VirtualClock::run_next() {
    auto first = pending.begin();
    nowMs = first->first.first;
    // The action may schedule others: it leaves the queue before it runs.
    const Action action = std::move(first->second.action);
    if (first->second.kind == Kind::FOREGROUND) {
        --foreground;
    }
    pending.erase(first);
    action();
}

}  // namespace vx::fuzz::match
