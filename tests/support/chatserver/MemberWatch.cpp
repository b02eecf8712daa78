/*
 * Carries out the watch rules on two pieces of state: `watched`, which keeps each member's last
 * sign of life and last ping, and `claims`, the logins that wait on a holder. watch(), forget(),
 * heard() and claim() change that state as events come in. The server then calls due() at the time
 * next_due() gives, and acts on the pings, the silent members and the granted claims it returns.
 */
#include "chatserver/MemberWatch.h"

#include <algorithm>

namespace vx::test {

// A login counts as both a sign of life and a ping, so the first ping falls pingIntervalMs after
// it; watching an id again resets both times.
void MemberWatch::watch(ConnectionId member, qint64 nowMs) { watched.insert(member, Watched{nowMs, nowMs}); }

void MemberWatch::forget(ConnectionId id) {
    watched.remove(id);
    // Only the claims this id made are removed; a claim against it as holder stays, and due()
    // grants it because the holder is no longer watched.
    claims.removeIf([id](const Claim& c) { return c.claimant == id; });
}

std::optional<MemberWatch::Claim> MemberWatch::heard(ConnectionId id, qint64 nowMs) {
    const auto found = watched.find(id);
    if (found == watched.end()) {
        return std::nullopt;
    }
    // The max keeps a time passed out of order from moving the last sign of life back.
    found->heardMs = std::max(found->heardMs, nowMs);
    const auto claim = std::find_if(claims.cbegin(), claims.cend(), [id](const Claim& c) { return c.holder == id; });
    // A sign of life from before the claim does not refuse it: with a claim at 1000, a sign heard
    // at 999 leaves it waiting.
    if (claim == claims.cend() || nowMs < claim->sinceMs) {
        return std::nullopt;
    }
    const Claim refused = *claim;
    claims.erase(claim);
    return refused;
}

bool MemberWatch::claimed(ConnectionId holder) const {
    return std::any_of(claims.cbegin(), claims.cend(), [holder](const Claim& c) { return c.holder == holder; });
}

const MemberWatch::Claim* MemberWatch::claim_of(ConnectionId claimant) const {
    const auto found =
        std::find_if(claims.cbegin(), claims.cend(), [claimant](const Claim& c) { return c.claimant == claimant; });
    return found == claims.cend() ? nullptr : &*found;
}

bool MemberWatch::claim(ConnectionId claimant, ConnectionId holder, const Login& login, qint64 nowMs) {
    // claim() keeps this rule, so `claims` holds at most one claim for each holder and heard()
    // only needs the first match.
    if (claimed(holder)) {
        return false;
    }
    claims.append(Claim{claimant, holder, nowMs, login});
    return true;
}

bool MemberWatch::held_up(qint64 nowMs) const {
    // With a 5000 ms interval, a member last pinged at 0 makes the watch count as held up from
    // 10000 on.
    return std::any_of(watched.cbegin(), watched.cend(),
                       [&](const Watched& w) { return nowMs - w.pingedMs >= 2LL * bounds.pingIntervalMs; });
}

MemberWatch::Due MemberWatch::due(qint64 nowMs) {
    Due due;
    // Every time is reset before the loops below, so after a stall no member is found silent and
    // no claim runs out.
    if (held_up(nowMs)) {
        for (auto it = watched.begin(); it != watched.end(); ++it) {
            *it = Watched{nowMs, nowMs};
            due.ping.append(it.key());
        }
        for (Claim& c : claims) {
            c.sinceMs = nowMs;
        }
    }
    // Claims first: a holder that gives way to one is not dropped twice.
    claims.removeIf([&](const Claim& c) {
        // A claim waits only while its holder is watched and reclaimWaitMs has not passed: a claim
        // made at 1000 with a 2000 ms wait is granted at 3000.
        if (watched.contains(c.holder) && nowMs - c.sinceMs < bounds.reclaimWaitMs) {
            return false;
        }
        due.granted.append(c);
        // Removing the holder here keeps the loop below from also listing it as silent or pinging
        // it.
        watched.remove(c.holder);
        return true;
    });
    for (auto it = watched.begin(); it != watched.end();) {
        // Silence is checked before the ping, so a member that is dropped is never pinged as well.
        if (nowMs - it->heardMs >= bounds.silentMaxMs) {
            due.silent.append(it.key());
            it = watched.erase(it);
            continue;
        }
        if (nowMs - it->pingedMs >= bounds.pingIntervalMs) {
            due.ping.append(it.key());
            it->pingedMs = nowMs;
        }
        ++it;
    }
    // The order of the hash is no order: the same times give the same lists.
    std::sort(due.ping.begin(), due.ping.end());
    std::sort(due.silent.begin(), due.silent.end());
    return due;
}

std::optional<qint64> MemberWatch::next_due() const {
    std::optional<qint64> next;
    const auto earliest = [&next](qint64 ms) { next = next ? std::min(*next, ms) : ms; };
    for (const Claim& c : claims) {
        // A holder gone gives way at once.
        earliest(watched.contains(c.holder) ? c.sinceMs + bounds.reclaimWaitMs : c.sinceMs);
    }
    for (const Watched& w : watched) {
        // Whichever comes first counts: the end of the member's silence limit or its next ping.
        earliest(std::min(w.heardMs + bounds.silentMaxMs, w.pingedMs + bounds.pingIntervalMs));
    }
    return next;
}

}  // namespace vx::test
