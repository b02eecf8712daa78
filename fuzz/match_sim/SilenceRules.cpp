/*
 * Keeps the time of each server connection's last sign of life, and a list of logins, each waiting
 * on a name's holder. on_claim() opens a wait, and settle() closes it by comparing the holder's
 * last life with the wait's start. on_gone() removes the connection's own wait and turns waits on
 * it as holder into free-name waits. silent() only reports and changes nothing.
 */
#include "match_sim/SilenceRules.h"

#include <algorithm>

namespace vx::fuzz::match {

void SilenceRules::clear() {
    lastLifeMs.clear();
    pending.clear();
}

void SilenceRules::on_life(int connection, std::int64_t nowMs) { lastLifeMs[connection] = nowMs; }

void SilenceRules::on_gone(int connection) {
    lastLifeMs.erase(connection);
    pending.erase(
        std::remove_if(pending.begin(), pending.end(), [connection](const Wait& w) { return w.login == connection; }),
        pending.end());
    // A wait for a holder that left settles as a free name.
    for (Wait& wait : pending) {
        if (wait.holder == connection) {
            wait.holder = -1;
        }
    }
}

std::int64_t SilenceRules::last_life(int connection) const {
    const auto found = lastLifeMs.find(connection);
    // A connection never heard from counts as alive at 0, so silent() drops it once nowMs reaches
    // silentMaxMs.
    return found == lastLifeMs.end() ? 0 : found->second;
}

std::vector<int> SilenceRules::silent(const std::vector<int>& members, std::int64_t nowMs) const {
    std::vector<int> dropped;
    for (const int member : members) {
        // Example: last life at 1000 and now at 26000 give 25000, which is not below silentMaxMs,
        // so the member is dropped.
        if (nowMs - last_life(member) >= silentMaxMs) {
            dropped.push_back(member);
        }
    }
    return dropped;
}

SilenceRules::Claim SilenceRules::on_claim(int login, int holder, std::int64_t nowMs) {
    // One wait per holder: a second claim on the same holder is refused, even if it comes from the
    // login that already waits.
    if (std::any_of(pending.cbegin(), pending.cend(), [holder](const Wait& w) { return w.holder == holder; })) {
        return Claim::REFUSE;
    }
    pending.push_back(Wait{login, holder, nowMs});
    return Claim::WAIT;
}

std::vector<SilenceRules::Wait>::const_iterator SilenceRules::wait_of(int login) const {
    return std::find_if(pending.cbegin(), pending.cend(), [login](const Wait& w) { return w.login == login; });
}

bool SilenceRules::waits(int login) const { return wait_of(login) != pending.cend(); }

int SilenceRules::holder_of(int login) const {
    const auto found = wait_of(login);
    return found == pending.cend() ? -1 : found->holder;
}

SilenceRules::Outcome SilenceRules::settle(int login, std::int64_t nowMs) {
    const auto found = wait_of(login);
    if (found == pending.cend()) {
        return Outcome::NONE;
    }
    const Wait wait = *found;
    pending.erase(found);
    if (wait.holder < 0) {
        return Outcome::NAME_FREE;
    }
    // A sign of life from the moment of the ping on counts as its answer.
    const bool answered = last_life(wait.holder) >= wait.sinceMs && last_life(wait.holder) <= nowMs;
    return answered ? Outcome::HOLDER_KEEPS : Outcome::LOGIN_TAKES;
}

}  // namespace vx::fuzz::match
