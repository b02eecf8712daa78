#pragma once
// Which members of the test chat server still show signs of life, for a
// link that dies without a close (a laptop that sleeps, a router that
// forgets the connection).
// - Every member gets a ping every pingIntervalMs from its login. Anything
//   that arrives from it (an answer, any frame, a WebSocket ping or pong) is
//   a sign of life. A member with no sign for silentMaxMs is silent: the
//   server drops it as a member that leaves.
// - The owner's return: a login with a name's own password while another
//   connection holds the name claims it. The holder is pinged at once; one
//   that shows a sign of life within reclaimWaitMs of the claim keeps its
//   name, and the claim is refused, so two running games of one player
//   never take the name from each other; one that does not (or that leaves
//   meanwhile) gives way, and the claim is granted. One claim at a time
//   waits for a holder.
// - The watch's own stall: a member whose ping is overdue by a whole
//   interval shows that the server's checks stopped (the process stopped,
//   swapped out, held in a debugger), not that the member fell silent; what
//   it sent meanwhile may wait unread. Every member then gets a fresh ping
//   and a fresh limit, and every claim a fresh wait, from the moment the
//   server runs again.
// Connections are known by their ids, and the time is passed in: the
// server and a simulation apply the same rule.

#include "chatserver/ConnectionId.h"
#include "chatserver/Login.h"

#include <QHash>
#include <QList>

#include <optional>

namespace vx::test {

class MemberWatch {
public:
    struct Bounds {
        int pingIntervalMs = 5000;
        int silentMaxMs = 25000;
        int reclaimWaitMs = 2000;
    };

    /// A login that waits for a holder's sign of life.
    struct Claim {
        ConnectionId claimant = 0;
        ConnectionId holder = 0;
        qint64 sinceMs = 0;
        /// What the claimant asked for: it logs in as that once granted.
        Login login;
    };

    /// What is due at a time.
    struct Due {
        /// Members to ping now.
        QList<ConnectionId> ping;
        /// Members silent for silentMaxMs: to drop. They are watched no more.
        QList<ConnectionId> silent;
        /// Claims whose holder gave way: the holder, if it is still there,
        /// is to drop, then the claimant logs in. They wait no more.
        QList<Claim> granted;
    };

    explicit MemberWatch(const Bounds& bounds) : bounds(bounds) {}
    /// Takes effect for what comes next.
    void set_bounds(const Bounds& newBounds) { bounds = newBounds; }
    const Bounds& get_bounds() const { return bounds; }

    /// `member` logged in at `nowMs`: its login is its first sign of life.
    void watch(ConnectionId member, qint64 nowMs);
    /// The connection `id` ended or left: it is watched no more, and its
    /// own claim waits no more. A claim it held a name against is granted
    /// at the next due().
    void forget(ConnectionId id);

    /// A sign of life of `id` at `nowMs`; the claim it refuses, if any.
    std::optional<Claim> heard(ConnectionId id, qint64 nowMs);

    /// Whether a claim waits for `holder`.
    bool claimed(ConnectionId holder) const;
    /// The claim `claimant` waits with; nullptr when none.
    const Claim* claim_of(ConnectionId claimant) const;
    /// `claimant` claims, as `login`, the name `holder` holds; the server
    /// pings the holder now. False, with nothing claimed, when a claim waits
    /// for it already.
    bool claim(ConnectionId claimant, ConnectionId holder, const Login& login, qint64 nowMs);

    /// What is due at `nowMs`; the pinged members' next ping is
    /// pingIntervalMs later.
    Due due(qint64 nowMs);
    /// The earliest time something is due; none when nothing is watched.
    std::optional<qint64> next_due() const;

private:
    struct Watched {
        qint64 heardMs = 0;
        qint64 pingedMs = 0;
    };

    /// Whether the checks stopped for a while before `nowMs` (see above).
    bool held_up(qint64 nowMs) const;

    Bounds bounds;
    QHash<ConnectionId, Watched> watched;
    QList<Claim> claims;
};

}  // namespace vx::test
