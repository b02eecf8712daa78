/*
 * Keeps what each connection holds in `holdings` and keeps `total` equal to their sum. Each update
 * goes through set(), which changes `total` by the difference, and forget() takes a connection's
 * part back out.
 */
#include "chatserver/MemoryBudget.h"

namespace vx::test {

void MemoryBudget::count_socket(ConnectionId id, qint64 queued, qint64 unreadPlain, qint64 unreadEncrypted) {
    // operator[] creates an all-zero holding for an id not yet known, so the first count needs no
    // setup.
    Holding holding = holdings[id];
    holding.queued = queued;
    // For example, 100 plain bytes and 50 encrypted bytes count as 100 × 2 + 50 = 250.
    holding.unread = unreadPlain * unreadCost + unreadEncrypted;
    set(id, holding);
}

void MemoryBudget::count_frame(ConnectionId id, qint64 units, bool isLast) {
    Holding holding = holdings[id];
    // Two frames of 10 units that are not the last add up to 60; the last frame sets the count
    // back to 0.
    holding.unfinished = isLast ? 0 : holding.unfinished + units * unfinishedCost;
    set(id, holding);
}

void MemoryBudget::set(ConnectionId id, const Holding& holding) {
    Holding& kept = holdings[id];
    total += holding.total() - kept.total();
    kept = holding;
}

void MemoryBudget::forget(ConnectionId id) {
    const auto found = holdings.find(id);
    if (found != holdings.end()) {
        total -= found->second.total();
        holdings.erase(found);
    }
}

qint64 MemoryBudget::holds(ConnectionId id) const {
    const auto found = holdings.find(id);
    return found == holdings.end() ? 0 : found->second.total();
}

qint64 MemoryBudget::queued(ConnectionId id) const {
    const auto found = holdings.find(id);
    return found == holdings.end() ? 0 : found->second.queued;
}

std::optional<ConnectionId> MemoryBudget::most() const {
    std::optional<ConnectionId> most;
    qint64 mostHeld = 0;
    for (const auto& [id, holding] : holdings) {
        // The strict > keeps the lower id when two hold the same, and a connection that holds 0 is
        // never chosen.
        if (holding.total() > mostHeld) {
            most = id;
            mostHeld = holding.total();
        }
    }
    return most;
}

}  // namespace vx::test
