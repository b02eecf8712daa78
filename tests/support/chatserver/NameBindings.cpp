/*
 * Keeps name bindings in a list ordered by last use, with three hashes pointing into it: by name,
 * by as-is skeleton and by folded skeleton. A per-address deque records when each address made its
 * new bindings. find() tries the as-is skeleton before the folded one, and use() stamps a binding
 * and moves it to the back. bind() first drops the address's old times and refuses a busy address.
 * While the list is full it evicts from the front, skipping connected names. It then appends the
 * new entry and indexes it in every hash.
 */
#include "chatserver/NameBindings.h"

#include <chrono>
#include <iterator>
#include <utility>

namespace vx::test {

namespace {

// The default clock: milliseconds of the steady clock, which never goes back.
qint64 steady_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

NameBindings::NameBindings(const Bounds& bounds, Clock clock) : bounds(bounds) { set_clock(std::move(clock)); }

// An empty clock is replaced by steady_ms, so clock() can always be called.
void NameBindings::set_clock(Clock time) { clock = time ? std::move(time) : Clock(steady_ms); }

const NameBindings::Binding* NameBindings::find(const vx::net::name_rule::Skeletons& skeletons) const {
    // The as-is skeleton wins; the folded one is tried only when the as-is one misses.
    auto found = bySkeleton.constFind(skeletons.asIs);
    if (found == bySkeleton.cend()) {
        found = byFoldedSkeleton.constFind(skeletons.folded);
        if (found == byFoldedSkeleton.cend()) {
            return nullptr;
        }
    }
    return &(*found)->binding;
}

void NameBindings::use(const QString& name) {
    const auto found = byName.constFind(name);
    if (found == byName.cend()) {
        return;
    }
    (*found)->usedMs = clock();
    // splice moves the node without invalidating the iterators the hashes hold, and keeps the list
    // ordered by last use.
    order.splice(order.end(), order, *found);
}

void NameBindings::forget_old_news(const QString& address, qint64 now) {
    const auto found = newsByAddress.find(address);
    if (found == newsByAddress.end()) {
        return;
    }
    std::deque<qint64>& times = *found;
    // Times are pushed as they come, oldest first, so the loop stops at the first recent one; with
    // keptMs 86400000, now 90000000 and times {1000, 5000000}, 1000 is 89999000 old and dropped,
    // while 5000000 is 85000000 old and kept.
    while (!times.empty() && now - times.front() >= bounds.keptMs) {
        times.pop_front();
    }
    if (times.empty()) {
        newsByAddress.erase(found);
    }
}

NameBindings::Refusal NameBindings::bind(Binding binding, const QString& address, const QSet<QString>& connected) {
    const qint64 now = clock();
    forget_old_news(address, now);
    // value() gives an empty deque for an unknown address, so its count is 0.
    if (newsByAddress.value(address).size() >= static_cast<size_t>(bounds.newPerAddressMax)) {
        return Refusal::addressBusy;
    }
    // The scan position survives the loop, so connected entries already skipped are not checked
    // again.
    auto oldest = order.begin();
    while (size() >= bounds.max) {
        while (oldest != order.end() && connected.contains(oldest->binding.name)) {
            ++oldest;
        }
        // Used longest ago first: when this one is too new, so are the rest.
        if (oldest == order.end() || now - oldest->usedMs < bounds.keptMs) {
            return Refusal::full;
        }
        byName.remove(oldest->binding.name);
        bySkeleton.remove(oldest->binding.skeletons.asIs);
        byFoldedSkeleton.remove(oldest->binding.skeletons.folded);
        const QString oldAddress = oldest->address;
        // erase() returns the next entry, so the scan resumes right after the evicted one.
        oldest = order.erase(oldest);
        forget_old_news(oldAddress, now);
    }
    // The new entry goes to the back as the most recently used, stamped with now.
    const auto added = order.insert(order.end(), Entry{std::move(binding), address, now});
    byName.insert(added->binding.name, added);
    bySkeleton.insert(added->binding.skeletons.asIs, added);
    byFoldedSkeleton.insert(added->binding.skeletons.folded, added);
    newsByAddress[address].push_back(now);
    return Refusal::none;
}

}  // namespace vx::test
