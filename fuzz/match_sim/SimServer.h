#pragma once
// The chat-and-play server of a simulated match: the test server's own
// decisions (ServerCore, with the test server's limits) on the virtual
// clock, carried out on simulated links. Each member's frames travel on its
// own link (SimLink); a link that dies takes the member's connections of
// the moment with it, and a connection opened later travels on the link
// anew. Whom the server drops learns of it after what the server had sent
// it before, when its link carries that. A restart drops every connection
// at once, without a bye, and the server starts afresh. A second game of a
// member logs in on a path of no delay beside the link, answers pings, and
// closes as soon as its login is answered. What the server answers is held
// against what the test server is known to send (ServerChecks).

#include "chatserver/ServerCore.h"
#include "chatserver/ServerLimits.h"
#include "match_sim/Schedule.h"
#include "match_sim/ServerChecks.h"
#include "match_sim/SimLink.h"
#include "match_sim/VirtualClock.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace vx::fuzz::match {

class SimServer {
public:
    /// Hands a frame that reached a member's open connection to its game:
    /// its text and the object that text holds, made once at the server for
    /// every member it reaches.
    using Deliver = std::function<void(int connection, const QString& text, const QJsonObject& object)>;
    /// The client learns that the server dropped its open connection.
    using Dropped = std::function<void(int connection)>;
    /// The pong to a WebSocket ping reached the client of an open connection.
    using Pong = std::function<void(int connection)>;
    /// Why the server let a member go: for silence, or for a login that takes its place.
    using Drop = vx::test::ServerCore::Act::Why;
    /// The server drops a member now.
    using Drops = std::function<void(int connection, Drop why)>;

    struct Clients {
        Deliver deliver;
        Dropped dropped;
        Pong pong;
        Drops drops;
    };

    /// The test server's limits.
    static constexpr vx::test::ServerLimits LIMITS{};

    SimServer(VirtualClock& clock, Clients clients);

    /// No connection, the links of the schedule; the pings begin.
    void reset(const std::array<Link, MEMBERS_MAX>& links);
    /// The member opens a new connection; returns its id.
    int open(int member);
    int member_of(int connection) const { return at(connection).member; }
    /// The client sends a frame on its connection now.
    void send_up(int connection, const QString& text);
    /// The client sends a WebSocket ping on its connection now.
    void ping_up(int connection) { ping(SimLink::Way::UP, connection); }
    /// The client ends its connection now: nothing reaches it any more, and
    /// the server learns of the end after what the client sent before.
    void close(int connection);
    /// The server drops every connection and listens again.
    void restart();
    /// The member's link stalls for `ms` from now.
    void stall(int member, std::int64_t ms) { link(member).stall(ms); }
    /// The member's link dies now.
    void cut(int member);
    /// The member's second game logs in under its name now.
    void second_game(int member);
    /// Whether the connection's link died.
    bool dead(int connection) const { return at(connection).dead; }
    /// Whether a member or a waiting login is on a connection whose link died.
    bool holds_dead() const;
    /// Whether the client ended the connection.
    bool closed_by_client(int connection) const { return !at(connection).openAtClient; }
    const SimLink& link_of(int member) const { return links.at(static_cast<std::size_t>(member)); }
    /// The members logged in, in the order they logged in.
    QStringList members() const;
    /// What the server answered that the test server would not have, one
    /// line each.
    const QStringList& faults() const { return checks.faults(); }

private:
    struct Connection {
        int member = 0;
        bool openAtClient = true;
        bool openAtServer = true;
        bool dead = false;
        /// A second game: no link, no window.
        bool second = false;
    };
    static constexpr std::int64_t NOT_ARMED = std::numeric_limits<std::int64_t>::max();

    const Connection& at(int connection) const { return connections.at(static_cast<std::size_t>(connection)); }
    Connection& at(int connection) { return connections.at(static_cast<std::size_t>(connection)); }
    SimLink& link(int member) { return links.at(static_cast<std::size_t>(member)); }
    static vx::test::ConnectionId id_of(int connection) { return static_cast<vx::test::ConnectionId>(connection); }
    /// The server starts afresh: no member, no login waiting, nothing armed.
    void start_afresh();
    /// Sends on the connection, `way` up or down: on its link, at once for
    /// a second game, and nowhere once its link died.
    void send_way(SimLink::Way way, int connection, const std::function<void()>& arrival, VirtualClock::Kind kind);
    /// What travelled `way` on the connection arrived: whether its end is
    /// still open there. Anything that reaches the server is a sign of life.
    bool arrives(int connection, SimLink::Way way);
    /// A WebSocket ping that leaves on the connection `way`: up the
    /// client's, down the server's.
    void ping(SimLink::Way way, int connection);
    /// A frame reached the server on the connection.
    void on_frame(int connection, const QString& text);
    /// Anything reached the server on the connection: a sign of life.
    void heard(int connection);
    /// Carries out what the server decided.
    void apply(const vx::test::ServerCore::Acts& acts);
    void on_watch_due();
    /// Puts the watch's next due time on the clock, unless something armed
    /// comes no later; in the foreground while a login waits for a holder,
    /// whose answer is part of the match.
    void arm_watch();
    bool claim_waits() const;
    /// The client learns that the server dropped the connection, after
    /// what the server had sent it before.
    void tell_dropped(int connection);
    void send_down(int connection, const QString& text, const QJsonObject& object, VirtualClock::Kind kind);
    void on_second_game_frame(int connection, const QJsonObject& object);

    VirtualClock& clock;
    Clients clients;
    std::optional<vx::test::ServerCore> core;
    ServerChecks checks{LIMITS.reclaimWaitMs};
    /// The latest action put on the clock for the watch, when it runs, and
    /// whether in the foreground.
    std::uint64_t armed = 0;
    std::int64_t armedMs = NOT_ARMED;
    bool armedForeground = false;
    std::array<SimLink, MEMBERS_MAX> links{};
    std::vector<Connection> connections;
};

}  // namespace vx::fuzz::match
