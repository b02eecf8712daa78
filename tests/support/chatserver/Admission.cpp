/*
 * Decides which accepted connections may wait for a login and keeps them in a list of id, address
 * and accept time. admit() weighs each new connection against two bounds in order: first its own
 * address's count, then the total. When the total is reached, take_oldest_of_most() removes a
 * waiting connection to make room. Callers must call leave() for every connection that ends or
 * logs in, or it keeps taking up a place.
 */
#include "chatserver/Admission.h"

#include <QHash>

#include <algorithm>

namespace vx::test {

Admission::Verdict Admission::admit(ConnectionId id, const QHostAddress& address, qint64 nowMs) {
    Verdict verdict;
    if (waiting_count(address) >= bounds.waitingPerAddressMax) {
        // One line for a run of them: a client that opens connections in a
        // loop would fill the log.
        verdict.admitted = false;
        if (!crowded.contains(address)) {
            // Drops addresses that fell under the bound since they were told of, so their next run
            // gets its own line.
            crowded.removeIf([this](const QHostAddress& other) {
                return waiting_count(other) < bounds.waitingPerAddressMax;
            });
            crowded.insert(address);
            verdict.tellCrowded = true;
        }
        return verdict;
    }
    crowded.remove(address);
    // With waitingMax 128 and 128 waiting, A holding 5 and B 3, A's oldest gives its place and the
    // total stays 128.
    if (waiting_count() >= bounds.waitingMax) {
        if (const std::optional<Waiting> oldest = take_oldest_of_most()) {
            verdict.displaced = oldest->id;
            verdict.displacedAddress = oldest->address;
            verdict.tellFull = !full;
            full = true;
        }
    } else {
        full = false;
    }
    wait(id, address, nowMs);
    return verdict;
}

void Admission::wait(ConnectionId id, const QHostAddress& address, qint64 nowMs) {
    waiting.append(Waiting{id, address, nowMs});
}

void Admission::leave(ConnectionId id) {
    waiting.removeIf([id](const Waiting& w) { return w.id == id; });
}

bool Admission::is_waiting(ConnectionId id) const {
    return std::any_of(waiting.cbegin(), waiting.cend(), [id](const Waiting& w) { return w.id == id; });
}

int Admission::waiting_count(const QHostAddress& address) const {
    if (address.isNull()) {
        return static_cast<int>(waiting.size());
    }
    return static_cast<int>(
        std::count_if(waiting.cbegin(), waiting.cend(), [&address](const Waiting& w) { return w.address == address; }));
}

std::optional<Admission::Waiting> Admission::take_oldest_of_most() {
    QHash<QHostAddress, int> counts;
    for (const Waiting& w : std::as_const(waiting)) {
        ++counts[w.address];
    }
    // QHash iterators compare values; on a tie the first address in hash order wins.
    const auto most = std::max_element(counts.cbegin(), counts.cend());
    if (most == counts.cend()) {
        return std::nullopt;
    }
    const QHostAddress address = most.key();
    // Sorts the chosen address ahead of the others, so the result is always one of its
    // connections.
    const auto oldest = std::min_element(waiting.cbegin(), waiting.cend(), [&address](const Waiting& a, const Waiting& b) {
        // Those of the address first, the oldest of them first.
        if ((a.address == address) != (b.address == address)) {
            return a.address == address;
        }
        return a.acceptedMs < b.acceptedMs;
    });
    const Waiting taken = *oldest;
    waiting.erase(oldest);
    return taken;
}

}  // namespace vx::test
