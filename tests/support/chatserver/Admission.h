#pragma once
// Which connections the test chat server lets wait for a login. A
// connection waits from its accept until it logs in or ends: its TLS
// handshake and WebSocket upgrade must finish within handshakeTimeoutMs of
// the accept, and its login come within loginTimeoutMs of the upgrade (the
// server arms both when they begin). One client address holds at most
// waitingPerAddressMax waiting connections: a further one from it is closed
// as soon as it is accepted, and one line tells of a run of them. All
// addresses together hold at most waitingMax: a further one takes the place
// of the oldest of the address that holds the most, and one line tells when
// that begins. So accepting never stops, and no address keeps another out.

#include "chatserver/ConnectionId.h"

#include <QHostAddress>
#include <QList>
#include <QSet>

#include <optional>

namespace vx::test {

class Admission {
public:
    struct Bounds {
        int handshakeTimeoutMs = 5000;
        int loginTimeoutMs = 10000;
        int waitingPerAddressMax = 8;
        int waitingMax = 128;
    };

    /// What admit() decided.
    struct Verdict {
        /// Closed at once when false.
        bool admitted = true;
        /// A line tells of it: the first refused of a run from its address.
        bool tellCrowded = false;
        /// The connection that gives its place to this one; it waits no more.
        std::optional<ConnectionId> displaced;
        /// ... of this address.
        QHostAddress displacedAddress;
        /// A line tells that every place is taken: the first displacement
        /// since there was room.
        bool tellFull = false;
    };

    explicit Admission(const Bounds& bounds) : bounds(bounds) {}
    /// Takes effect for what comes next.
    void set_bounds(const Bounds& newBounds) { bounds = newBounds; }
    const Bounds& get_bounds() const { return bounds; }

    /// A connection accepted from `address`: it waits unless refused.
    Verdict admit(ConnectionId id, const QHostAddress& address, qint64 nowMs);
    /// Counts a connection as waiting without weighing it.
    void wait(ConnectionId id, const QHostAddress& address, qint64 nowMs);
    /// The connection logged in, ended or was closed: it waits no more.
    void leave(ConnectionId id);

    bool is_waiting(ConnectionId id) const;
    /// Connections waiting from `address`; all of them when it is null.
    int waiting_count(const QHostAddress& address = QHostAddress()) const;

private:
    struct Waiting {
        ConnectionId id = 0;
        QHostAddress address;
        qint64 acceptedMs = 0;
    };

    /// Takes the oldest waiting connection of the address that holds the
    /// most out of the waiting ones.
    std::optional<Waiting> take_oldest_of_most();

    Bounds bounds;
    QList<Waiting> waiting;
    /// Addresses whose further connections are closed at once, each told
    /// of by one line.
    QSet<QHostAddress> crowded;
    /// Set while every place is taken, told of by one line.
    bool full = false;
};

}  // namespace vx::test
