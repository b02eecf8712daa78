#pragma once
// The chat-and-play server of a simulated match, as the test server
// behaves: a login is welcomed with the members present (in the order they
// logged in, the newcomer last) and announced to the others with "join"; a
// connection's end is announced with "bye"; chat and play messages to the
// group "#" are passed on to the group's other members with the sender's
// name put into "from". Each member's frames travel on its own link
// (SimLink). A restart drops every connection at once, without a bye:
// each client learns of it after what the server had sent it before.

#include "match_sim/Schedule.h"
#include "match_sim/SimLink.h"
#include "match_sim/VirtualClock.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace vx::fuzz::match {

class SimServer {
public:
    /// Hands a frame that reached a member's open connection to its game:
    /// its text and the object that text holds, read once at the server for
    /// every member it reaches.
    using Deliver = std::function<void(int member, const QString& text, const QJsonObject& object)>;
    /// The client learns that the server dropped its open connection.
    using Dropped = std::function<void(int connection)>;

    SimServer(VirtualClock& clock, Deliver deliver, Dropped dropped);

    /// No connection, the links of the schedule.
    void reset(const std::array<Link, MEMBERS_MAX>& links);
    /// The member opens a new connection; returns its id.
    int open(int member);
    int member_of(int connection) const { return connections.at(static_cast<std::size_t>(connection)).member; }
    /// The client sends a frame on its connection now.
    void send_up(int connection, const QString& text);
    /// The client ends its connection now: nothing reaches it any more, and
    /// the server learns of the end after what the client sent before.
    void close(int connection);
    /// The server drops every connection and listens again.
    void restart();
    /// The member's link stalls for `ms` from now.
    void stall(int member, std::int64_t ms) { link(member).stall(ms); }
    /// The members logged in, in the order they logged in.
    QStringList members() const;

private:
    struct Connection {
        int member = 0;
        bool openAtClient = true;
        bool openAtServer = true;
    };

    SimLink& link(int member) { return links.at(static_cast<std::size_t>(member)); }
    void on_frame(int connection, const QString& text);
    void on_login(int connection);
    void on_gone(int connection);
    void send_chat(int connection, const QJsonObject& frame);
    void send_down(int connection, const QString& text, const QJsonObject& object);
    static QString compact(const QJsonObject& frame);
    static QJsonObject chat(const QString& subType, const QString& from, const QString& to, const QString& extraData);

    VirtualClock& clock;
    Deliver deliver;
    Dropped dropped;
    std::array<SimLink, MEMBERS_MAX> links{};
    std::vector<Connection> connections;
    /// Logged-in connections in the order of their logins.
    std::vector<int> loggedIn;
};

}  // namespace vx::fuzz::match
