#pragma once
// The chat-and-play server of a simulated match, as the test server
// behaves: a login is welcomed with the members present (in the order they
// logged in, the newcomer last) and announced to the others with "join"; a
// connection's end is announced with "bye"; chat and play messages to the
// group "#" are passed on to the group's other members with the sender's
// name put into "from". Members that fall silent and logins for a name
// another connection holds go by the test server's own rule (MemberWatch),
// on the virtual clock: the server pings every member, drops a silent one
// as a member that leaves (its client learns of it, when its link carries
// that), and lets a login with the name's password wait for a silent
// holder's place, refused once the holder answers. Each
// member's frames travel on its own link (SimLink); a link that dies takes
// the member's connections of the moment with it, and a connection opened
// later travels on the link anew. A restart drops every connection at
// once, without a bye: each client learns of it after what the server had
// sent it before. A second game of a member logs in on a path of no delay
// beside the link, answers pings, and closes as soon as its login is
// answered.

#include "match_sim/Schedule.h"
#include "chatserver/MemberWatch.h"
#include "match_sim/SimLink.h"
#include "match_sim/VirtualClock.h"

#include "vx/net/GAbstractMessage.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace vx::fuzz::match {

class SimServer {
public:
    /// Hands a frame that reached a member's open connection to its game:
    /// its text and the object that text holds, read once at the server for
    /// every member it reaches.
    using Deliver = std::function<void(int connection, const QString& text, const QJsonObject& object)>;
    /// The client learns that the server dropped its open connection.
    using Dropped = std::function<void(int connection)>;
    /// The pong to a WebSocket ping reached the client of an open connection.
    using Pong = std::function<void(int connection)>;
    /// Why the server let a member go.
    enum class Drop { SILENCE, RECLAIM };
    /// The server drops a member now, for silence or for a login that takes its place.
    using Drops = std::function<void(int connection, Drop why)>;

    struct Clients {
        Deliver deliver;
        Dropped dropped;
        Pong pong;
        Drops drops;
    };

    /// The test server's limits: its pings, its silence limit and the wait for a holder's answer.
    static constexpr vx::test::MemberWatch::Bounds LIMITS{};

    SimServer(VirtualClock& clock, Clients clients);

    /// No connection, the links of the schedule; the pings begin.
    void reset(const std::array<Link, MEMBERS_MAX>& links);
    /// The member opens a new connection; returns its id.
    int open(int member);
    int member_of(int connection) const { return at(connection).member; }
    /// The client sends a frame on its connection now.
    void send_up(int connection, const QString& text);
    /// The client sends a WebSocket ping on its connection now.
    void ping_up(int connection);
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

private:
    struct Frame {
        QString text;
        QJsonObject object;
    };
    struct Connection {
        int member = 0;
        bool openAtClient = true;
        bool openAtServer = true;
        bool dead = false;
        /// A second game: no link, no window.
        bool second = false;
        /// Its login waits for a holder of its name to answer or not.
        bool claiming = false;
    };
    static constexpr std::int64_t NOT_ARMED = std::numeric_limits<std::int64_t>::max();

    const Connection& at(int connection) const { return connections.at(static_cast<std::size_t>(connection)); }
    Connection& at(int connection) { return connections.at(static_cast<std::size_t>(connection)); }
    SimLink& link(int member) { return links.at(static_cast<std::size_t>(member)); }
    /// Sends on the connection, `way` up or down: on its link, at once for
    /// a second game, and nowhere once its link died.
    void send_way(SimLink::Way way, int connection, const std::function<void()>& arrival, VirtualClock::Kind kind);
    /// What reached the server on the connection, at the server.
    void on_arrival(int connection);
    void on_frame(int connection, const QString& text);
    void on_login(int connection);
    static vx::test::ConnectionId id_of(int connection) { return static_cast<vx::test::ConnectionId>(connection); }
    bool is_logged_in(int connection) const;
    /// No member, no login waiting, nothing armed.
    void forget_everyone();
    /// Does what the watch has due now.
    void on_watch_due();
    /// Puts the watch's next due time on the clock, unless something armed comes no later.
    void arm_watch();
    void welcome(int connection);
    void refuse(int connection, const QString& why);
    void drop(int connection, Drop why);
    /// The client learns that the server dropped the connection, after
    /// what the server had sent it before.
    void tell_dropped(int connection);
    void on_gone(int connection);
    /// The logged-in connection of `name`; -1 for none.
    int holder_of(const QString& name) const;
    void send_chat(int connection, const QJsonObject& frame);
    void send_down(int connection, const QString& text, const QJsonObject& object, VirtualClock::Kind kind);
    void on_second_game_frame(int connection, const QJsonObject& object);
    static QJsonObject json_of(const vx::net::GAbstractMessage& message);
    static QString compact(const QJsonObject& frame);
    static QString compact(const vx::net::GAbstractMessage& message);
    /// Pings the member of the connection ("PING"), in the background.
    void send_ping(int connection);
    static QJsonObject chat(const QString& subType, const QString& from, const QString& to, const QString& extraData);

    VirtualClock& clock;
    Clients clients;
    vx::test::MemberWatch watch{LIMITS};
    /// The latest action put on the clock for the watch, and when it runs.
    std::uint64_t armed = 0;
    std::int64_t armedMs = NOT_ARMED;
    std::array<SimLink, MEMBERS_MAX> links{};
    std::vector<Connection> connections;
    /// Logged-in connections in the order of their logins.
    std::vector<int> loggedIn;
};

}  // namespace vx::fuzz::match
