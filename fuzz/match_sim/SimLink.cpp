#include "match_sim/SimLink.h"

#include <algorithm>
#include <limits>

namespace vx::fuzz::match {

void SimLink::reset(VirtualClock& newClock, const Link& link, unsigned int seed, const QString& name) {
    clock = &newClock;
    owner = name;
    up = Pipe{link.up, {}, 0, 0, -1, false};
    down = Pipe{link.down, {}, 0, 0, -1, false};
    jitter.seed(seed);
    stallFromMs = 0;
    stallUntilMs = 0;
    stalled = false;
}

void SimLink::send(Way way, Arrival arrival, VirtualClock::Kind kind) {
    Pipe& p = pipe(way);
    std::int64_t due = clock->now() + p.way.delayMs;
    if (p.way.jitterMs > 0) {
        due += static_cast<std::int64_t>(jitter() % static_cast<unsigned int>(p.way.jitterMs + 1));
    }
    // A link keeps its frames' order, however the delay varies.
    due = std::max(due, p.lastDueMs);
    p.lastDueMs = due;
    const std::uint64_t number = ++p.sent;
    p.frames.push_back(Frame{number, due, std::move(arrival), kind});
    // Each frame's delivery goes on the clock as it leaves, so that frames
    // of different links due in the same millisecond arrive in the order
    // they left.
    clock->at(arrival_ms(due), [this, &p, number] { deliver(p, number); }, kind, owner);
}

void SimLink::stall(std::int64_t ms) {
    const std::int64_t now = clock->now();
    if (now >= stallUntilMs) {
        if (stalled && now < stallUntilMs + STALL_GAP_MS) {
            return;
        }
        stalled = true;
        stallFromMs = now;
    }
    // One that begins while another holds the link lengthens it, but a link
    // is held for STALL_MS_MAX at most at a time.
    stallUntilMs = std::min(std::max(stallUntilMs, now + ms), stallFromMs + STALL_MS_MAX);
}

void SimLink::cut() {
    // The deliveries on the clock find nothing of theirs any more.
    up.frames.clear();
    down.frames.clear();
}

std::int64_t SimLink::round_trip_max_ms() const {
    return up.way.delayMs + up.way.jitterMs + down.way.delayMs + down.way.jitterMs;
}

std::int64_t SimLink::arrival_ms(std::int64_t dueMs) const {
    return dueMs >= stallFromMs && dueMs < stallUntilMs ? stallUntilMs : dueMs;
}

void SimLink::deliver(Pipe& p, std::uint64_t last) {
    // The frames due by now arrive, the earliest first (those a stall held
    // among them); an arrival may send more frames, this way too.
    while (!p.frames.empty() && p.frames.front().number <= last &&
           arrival_ms(p.frames.front().dueMs) <= clock->now()) {
        const Arrival arrival = std::move(p.frames.front().arrival);
        p.frames.pop_front();
        arrival();
    }
    // A stall that began after a frame left holds it to the stall's end,
    // when everything it held arrives: in the foreground when any of it is.
    if (!p.frames.empty() && p.frames.front().number <= last) {
        const std::int64_t wake = arrival_ms(p.frames.front().dueMs);
        const bool foreground = std::any_of(p.frames.cbegin(), p.frames.cend(), [last](const Frame& frame) {
            return frame.number <= last && frame.kind == VirtualClock::Kind::FOREGROUND;
        });
        if (wake > clock->now() && (wake != p.wakeMs || (foreground && !p.wakeForeground))) {
            p.wakeMs = wake;
            p.wakeForeground = foreground;
            clock->at(
                wake, [this, &p] { deliver(p, std::numeric_limits<std::uint64_t>::max()); },
                foreground ? VirtualClock::Kind::FOREGROUND : VirtualClock::Kind::BACKGROUND, owner);
        }
    }
}

}  // namespace vx::fuzz::match
