#pragma once
// What the test chat server holds for its connections, counted where it is
// held: what waits in a connection's TLS socket to be written (all the
// server hands on, its own welcome, join, bye and ERROR, and Qt's pongs),
// what it sent that waits in the socket's read buffer (at unreadCost a
// byte) and the message it has not sent its last frame of (at
// unfinishedCost a character, kept by Qt).
// - A connection with more than backlogMax bytes waiting to be written (a
//   member that does not read) is dropped.
// - All the server holds (the connections as counted here, and what it
//   keeps besides: its log, its records, its name bindings) stays under
//   memoryBudget: before it would pass, the connection that holds the most
//   gives way, then the next, until it fits, however each reads. What would
//   not fit even with every connection gone goes nowhere and costs nobody
//   their connection. (The server first writes to every connection as far
//   as the system takes it, so that a member that keeps up holds nothing.)

#include "chatserver/ConnectionId.h"

#include <QtGlobal>

#include <map>
#include <optional>

namespace vx::test {

class MemoryBudget {
public:
    /// What the budget counts for each byte a connection sent that the
    /// server has not taken in yet: in the TLS socket's read buffer, which
    /// Qt's allocation leaves at nearly twice what it holds (a frame of
    /// 1 MiB short of its last byte raised the resident memory by 1.8 MiB).
    static constexpr qint64 unreadCost = 2;
    /// ... and for each character of a message that has not had its last
    /// frame yet: Qt keeps the message in UTF-16 as it grows (a message of
    /// 1 MiB of ASCII short of its last frame raised it by 3.15 MiB).
    static constexpr qint64 unfinishedCost = 3;

    struct Bounds {
        qint64 backlogMax = 32 * 1024 * 1024;
        qint64 memoryBudget = 128 * 1024 * 1024;
    };

    explicit MemoryBudget(const Bounds& bounds) : bounds(bounds) {}
    void set_bounds(const Bounds& newBounds) { bounds = newBounds; }
    const Bounds& get_bounds() const { return bounds; }

    /// What a connection's socket holds now: `queued` bytes to write, and
    /// `unreadPlain` bytes decrypted and `unreadEncrypted` not yet decrypted
    /// that it sent.
    void count_socket(ConnectionId id, qint64 queued, qint64 unreadPlain, qint64 unreadEncrypted);
    /// A frame of `units` UTF-16 units or bytes of a message came; the last
    /// one hands the message on whole, and Qt forgets it.
    void count_frame(ConnectionId id, qint64 units, bool isLast);
    /// The connection is gone or dropped: it holds nothing any more.
    void forget(ConnectionId id);

    /// What `id` holds, and what waits to be written to it, in bytes.
    qint64 holds(ConnectionId id) const;
    qint64 queued(ConnectionId id) const;
    /// What all connections hold together.
    qint64 connections() const { return total; }

    /// Whether more than backlogMax bytes wait to be written to `id`.
    bool backlogged(ConnectionId id) const { return queued(id) > bounds.backlogMax; }
    /// Whether `more` bytes fit beside what the connections hold and
    /// `besides`.
    bool fits(qint64 more, qint64 besides) const { return total + besides + more <= bounds.memoryBudget; }
    /// Whether they would fit with every connection gone.
    bool could_fit(qint64 more, qint64 besides) const { return besides + more <= bounds.memoryBudget; }
    /// The connection that gives way first: the one that holds the most;
    /// none when none holds anything.
    std::optional<ConnectionId> most() const;

private:
    struct Holding {
        qint64 queued = 0;
        qint64 unread = 0;
        qint64 unfinished = 0;
        qint64 total() const { return queued + unread + unfinished; }
    };

    void set(ConnectionId id, const Holding& holding);

    Bounds bounds;
    /// By id, so in the order of their accept: the first of two that hold
    /// as much gives way.
    std::map<ConnectionId, Holding> holdings;
    qint64 total = 0;
};

}  // namespace vx::test
