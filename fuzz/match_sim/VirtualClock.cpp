/*
 * Pending actions are keyed by due millisecond and then by scheduling sequence, so run_next always
 * takes the earliest and, within a millisecond, the first scheduled. at() counts an owner's chain
 * of same-millisecond reschedules, and run_next drops any action whose count reaches AGAIN_MAX,
 * recording the first such owner and time.
 */
#include "match_sim/VirtualClock.h"

#include <algorithm>

namespace vx::fuzz::match {

void VirtualClock::clear() {
    nowMs = 0;
    sequence = 0;
    pending.clear();
    foreground = 0;
    stuckLine.clear();
}

void VirtualClock::at(std::int64_t atMs, Action action, Kind kind, const QString& owner) {
    // A time already past is clamped to now, so the clock never moves back.
    const std::int64_t due = std::max(atMs, nowMs);
    // Only the running action of the same owner, rescheduling at this same millisecond, extends
    // the chain: running at again 4 gives 5; anything else starts at 0.
    const int again = running != nullptr && due == nowMs && running->owner == owner ? running->again + 1 : 0;
    pending.emplace(std::make_pair(due, sequence++), Pending{std::move(action), kind, owner, again});
    if (kind == Kind::FOREGROUND) {
        ++foreground;
    }
}

void VirtualClock::advance_to(std::int64_t ms) { nowMs = std::max(nowMs, ms); }

void VirtualClock::run_next() {
    auto first = pending.begin();
    nowMs = first->first.first;
    // The action may schedule others: it leaves the queue before it runs.
    const Pending next = std::move(first->second);
    if (next.kind == Kind::FOREGROUND) {
        --foreground;
    }
    pending.erase(first);
    if (next.again >= AGAIN_MAX) {
        // Only the first stuck action is recorded; later ones are dropped silently.
        if (stuckLine.isEmpty()) {
            stuckLine = QStringLiteral("%1 comes due at %2 ms again and again with nothing else happening")
                            .arg(next.owner.isEmpty() ? QStringLiteral("an action") : next.owner)
                            .arg(nowMs);
        }
        return;
    }
    // Points at the local copy, valid only while action() runs; at() reads it during that call.
    running = &next;
    next.action();
    running = nullptr;
}

}  // namespace vx::fuzz::match
