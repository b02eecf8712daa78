#pragma once
// The simulated server's rules for members that fall silent, on a clock
// passed in, without sockets:
// - every member is pinged ("PING") every pingIntervalMs; anything that
//   arrives from a member (a frame, a BRELK, a WebSocket ping) is a sign of
//   life, and a member silent for silentMaxMs is dropped as a member that
//   leaves;
// - a LOGIN with a name's own password while another connection holds the
//   name (the owner's return) makes the server ping the holder at once: a
//   holder that shows no sign of life within reclaimWaitMs is dropped and
//   the waiting login is welcomed; a holder that answers keeps its name and
//   the login is refused. One login at a time waits for a name: another
//   for it meanwhile is refused at once. A name whose holder left while a
//   login waited for it goes to the waiting login.
// Connections are the server's ids; the rules say what to do, the server
// does it.

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vx::fuzz::match {

class SilenceRules {
public:
    static constexpr std::int64_t pingIntervalMs = 5000;
    static constexpr std::int64_t silentMaxMs = 25000;
    static constexpr std::int64_t reclaimWaitMs = 2000;

    void clear();
    /// Something arrived from the connection now.
    void on_life(int connection, std::int64_t nowMs);
    /// The connection ended, at either end; its wait, if any, lapses.
    void on_gone(int connection);
    /// The members to drop at a ping round now, of `members`; the others get a PING.
    std::vector<int> silent(const std::vector<int>& members, std::int64_t nowMs) const;

    enum class Claim {
        /// Ping the holder now; settle() at nowMs + reclaimWaitMs.
        WAIT,
        /// Another login waits for the name.
        REFUSE,
    };
    /// `login` claims the name `holder` holds, with the right password.
    Claim on_claim(int login, int holder, std::int64_t nowMs);

    enum class Outcome {
        /// The login lapsed meanwhile: nothing to do.
        NONE,
        /// The holder answered: it keeps the name, the login is refused.
        HOLDER_KEEPS,
        /// The holder was silent: it is dropped, the login welcomed.
        LOGIN_TAKES,
        /// The holder left meanwhile: the login is welcomed.
        NAME_FREE,
    };
    /// The end of the wait of `login`, reclaimWaitMs after its claim.
    Outcome settle(int login, std::int64_t nowMs);
    /// Whether `login` waits for a name.
    bool waits(int login) const;
    /// The holder `login` waits for; -1 when it waits for none or its holder left.
    int holder_of(int login) const;

private:
    struct Wait {
        int login = -1;
        int holder = -1;
        std::int64_t sinceMs = 0;
    };

    std::int64_t last_life(int connection) const;
    std::vector<Wait>::const_iterator wait_of(int login) const;

    std::unordered_map<int, std::int64_t> lastLifeMs;
    std::vector<Wait> pending;
};

}  // namespace vx::fuzz::match
