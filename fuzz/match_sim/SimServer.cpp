/*
 * Plays the server's side of the match on the virtual clock: a ServerCore decides, and each frame
 * travels over the member's SimLink in either direction. What the core answers (sends, pings,
 * drops) is applied toward the windows through the clients' callbacks, and every batch is shown to
 * the checks first. Each connection keeps separate flags for being open at the client and at the
 * server, so a frame in flight is lost at whichever end has closed, and a dead connection carries
 * nothing. A second game's connection skips the link and arrives at once. The core's watch is
 * armed for its next due time, and only the latest arming fires.
 */
#include "match_sim/SimServer.h"

#include "vx/net/GLogin.h"

#include <QHostAddress>
#include <QJsonDocument>

#include <algorithm>
#include <utility>

namespace vx::fuzz::match {

using vx::test::ServerCore;

namespace {

// The name a login is addressed to when it is meant for the server itself; on_frame tests "to"
// against it.
const QString SERVER = QStringLiteral("+");
constexpr auto FOREGROUND = VirtualClock::Kind::FOREGROUND;
constexpr auto BACKGROUND = VirtualClock::Kind::BACKGROUND;
const QString WATCH = QStringLiteral("the server's watch");

const QString SECOND_GAME = QStringLiteral("a second game");

/// The keep-alive answer travels in the background, as the pings do.
VirtualClock::Kind kind_of(const QString& text) {
    // A plain substring test on the compact text, so only a frame written without a space after
    // the colon counts as a keep-alive answer.
    return text.contains(QLatin1String("\"type\":\"BRELK\"")) ? BACKGROUND : FOREGROUND;
}

}  // namespace

// The core must exist before the first frame or watch arrives.
SimServer::SimServer(VirtualClock& clock, Clients clients) : clock(clock), clients(std::move(clients)) {
    start_afresh();
}

// Every link gets its own third argument, m + 1, so no two links repeat each other.
void SimServer::reset(const std::array<Link, MEMBERS_MAX>& newLinks) {
    for (std::size_t m = 0; m < links.size(); ++m) {
        // Each link's jitter repeats with the schedule.
        links.at(m).reset(clock, newLinks.at(m), static_cast<unsigned int>(m) + 1,
                          member_name(static_cast<int>(m)) + QStringLiteral("'s link"));
    }
    // Connection ids are indexes into this list, so they start again at 0 for each schedule.
    connections.clear();
    // A schedule's findings are its own.
    checks = ServerChecks(LIMITS.reclaimWaitMs);
    start_afresh();
}

void SimServer::start_afresh() {
    // A fresh core forgets every member and claim; the connections' flags stay as they were, which
    // is why restart clears them itself.
    core.emplace(LIMITS.core());
    // A name stays its owner's for a day of the match's time.
    core->set_clock([this] { return clock.now(); });
    checks.reset();
    // What was armed lapses.
    ++armed;
    armedMs = NOT_ARMED;
}

int SimServer::open(int member) {
    connections.push_back(Connection{member, true, true, false, false});
    // Connections are never removed within a schedule, so an id stays valid for later arrivals.
    return static_cast<int>(connections.size()) - 1;
}

void SimServer::send_up(int connection, const QString& text) {
    send_way(
        SimLink::Way::UP, connection,
        [this, connection, text] {
            // Whether it still arrives is decided when it lands, not when it was sent.
            if (arrives(connection, SimLink::Way::UP)) {
                on_frame(connection, text);
            }
        },
        kind_of(text));
}

bool SimServer::arrives(int connection, SimLink::Way way) {
    if (way == SimLink::Way::DOWN) {
        return at(connection).openAtClient;
    }
    // What reaches a server that dropped the connection meanwhile is lost.
    if (!at(connection).openAtServer) {
        return false;
    }
    // Any frame that reaches the server, pings and pongs too, counts as hearing from its client.
    heard(connection);
    return true;
}

void SimServer::ping(SimLink::Way way, int connection) {
    // The socket at the other end answers by itself, with a pong that takes the way back.
    const SimLink::Way back = way == SimLink::Way::UP ? SimLink::Way::DOWN : SimLink::Way::UP;
    send_way(
        way, connection,
        [this, connection, way, back] {
            if (!arrives(connection, way)) {
                return;
            }
            send_way(
                back, connection,
                [this, connection, back] {
                    if (arrives(connection, back) && back == SimLink::Way::DOWN) {
                        clients.pong(connection);
                    }
                },
                BACKGROUND);
        },
        BACKGROUND);
}

void SimServer::close(int connection) {
    // The client's end closes at once; the server learns of it only after the upward delay.
    at(connection).openAtClient = false;
    send_way(
        SimLink::Way::UP, connection,
        [this, connection] {
            // If the server already dropped it by a restart or a drop act, leaving again is
            // skipped.
            if (!std::exchange(at(connection).openAtServer, false)) {
                return;
            }
            checks.gone(connection);
            apply(core->leave(id_of(connection), clock.now()));
            // A claim on its name is granted now, or one of its own waits no more.
            arm_watch();
        },
        FOREGROUND);
}

void SimServer::restart() {
    start_afresh();
    for (std::size_t c = 0; c < connections.size(); ++c) {
        Connection& connection = connections.at(c);
        if (!connection.openAtServer) {
            continue;
        }
        connection.openAtServer = false;
        // Each client hears of its drop only after the downward delay.
        tell_dropped(static_cast<int>(c));
    }
}

void SimServer::tell_dropped(int connection) {
    send_way(
        SimLink::Way::DOWN, connection,
        [this, connection] {
            // A client that closed meanwhile is not told.
            if (at(connection).openAtClient) {
                clients.dropped(connection);
            }
        },
        FOREGROUND);
}

void SimServer::cut(int member) {
    link(member).cut();
    // Every earlier connection of the member is marked as well, except a second game's, so nothing
    // more is sent on any of them.
    for (Connection& c : connections) {
        if (c.member == member && !c.second) {
            c.dead = true;
        }
    }
}

void SimServer::second_game(int member) {
    const int connection = open(member);
    at(connection).second = true;
    vx::net::GLogin login;
    login.from = member_name(member);
    login.to = SERVER;
    QJsonObject object;
    login.to_json(object);
    send_up(connection, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

bool SimServer::holds_dead() const {
    for (std::size_t c = 0; c < connections.size(); ++c) {
        const vx::test::ConnectionId id = id_of(static_cast<int>(c));
        // A dead connection counts only while the core still holds it as a member or as a waiting
        // claim.
        if (connections.at(c).dead && (core->is_member(id) || core->waits(id))) {
            return true;
        }
    }
    return false;
}

QStringList SimServer::members() const { return core->names(member_name(0).section(QLatin1Char(':'), 0, 0)); }

void SimServer::send_way(SimLink::Way way, int connection, const std::function<void()>& arrival,
                         VirtualClock::Kind kind) {
    const Connection& c = at(connection);
    if (c.dead) {
        return;
    }
    if (c.second) {
        // Still scheduled on the clock, so it runs after the current action, at the same moment.
        clock.at(clock.now(), arrival, kind, SECOND_GAME);
        return;
    }
    link(c.member).send(way, arrival, kind);
}

void SimServer::heard(int connection) { apply(core->heard(id_of(connection), clock.now())); }

void SimServer::on_frame(int connection, const QString& text) {
    // Text that is not JSON gives an empty object: no login, but the core still sees it.
    const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
    // A login is what moves the watch's times: a member to watch, a claim.
    const bool login = frame.value(QLatin1String("type")).toString() == QLatin1String("LOGIN") &&
                       frame.value(QLatin1String("to")).toString() == SERVER;
    if (login) {
        checks.login_arrives(connection, frame.value(QLatin1String("from")).toString());
    }
    apply(core->on_frame(id_of(connection), QHostAddress(), frame, clock.now()));
    if (login) {
        arm_watch();
    }
}

void SimServer::apply(const ServerCore::Acts& acts) {
    checks.served(acts, clock.now());
    for (const ServerCore::Act& act : acts.acts) {
        const int c = static_cast<int>(act.id);
        switch (act.kind) {
        case ServerCore::Act::Kind::send:
            send_down(c, act.text, act.object,
                      act.object.value(QLatin1String("type")).toString() == QLatin1String("PING") ? BACKGROUND
                                                                                                  : FOREGROUND);
            break;
        case ServerCore::Act::Kind::ping:
            ping(SimLink::Way::DOWN, c);
            break;
        case ServerCore::Act::Kind::drop:
            // The clients learn the reason at once; the window itself learns of the drop later,
            // through tell_dropped.
            clients.drops(c, act.why);
            at(c).openAtServer = false;
            checks.gone(c);
            tell_dropped(c);
            break;
        case ServerCore::Act::Kind::line:
        case ServerCore::Act::Kind::joined:
            break;
        }
    }
    if (acts.relay) {
        for (const vx::test::ConnectionId receiver : acts.relay->receivers) {
            // A relay goes to each receiver in the foreground, like other sends.
            send_down(static_cast<int>(receiver), acts.relay->text, acts.relay->object, FOREGROUND);
        }
    }
}

bool SimServer::claim_waits() const {
    for (std::size_t c = 0; c < connections.size(); ++c) {
        if (core->waits(id_of(static_cast<int>(c)))) {
            return true;
        }
    }
    return false;
}

void SimServer::arm_watch() {
    const std::optional<qint64> next = core->next_due();
    if (!next) {
        return;
    }
    // A due time already past is taken as now.
    const std::int64_t due = std::max<std::int64_t>(*next, clock.now());
    const bool foreground = claim_waits();
    // The arming stands if it is no later and either already in the foreground or not needed
    // there. Example: armed at 5000 in the background, due at 6000 while a claim waits: it is set
    // again at min(5000, 6000) = 5000, now in the foreground.
    if (armedMs <= due && (armedForeground || !foreground)) {
        return;
    }
    armedMs = std::min(armedMs, due);
    armedForeground = foreground;
    // A new arming replaces the last; the older one is left on the clock but no longer matches.
    const std::uint64_t token = ++armed;
    clock.at(
        armedMs,
        [this, token] {
            if (token == armed) {
                // Cleared first, so the arm_watch after on_watch_due may schedule again.
                armedMs = NOT_ARMED;
                on_watch_due();
            }
        },
        foreground ? FOREGROUND : BACKGROUND, WATCH);
}

void SimServer::on_watch_due() {
    apply(core->due(clock.now()));
    // Sets the watch for whatever the core has due next.
    arm_watch();
}

void SimServer::send_down(int connection, const QString& text, const QJsonObject& object, VirtualClock::Kind kind) {
    send_way(
        SimLink::Way::DOWN, connection,
        [this, connection, text, object] {
            // A connection the client ended takes nothing more.
            if (!at(connection).openAtClient) {
                return;
            }
            if (at(connection).second) {
                // A second game's connection uses its frames itself instead of passing them to a
                // window.
                on_second_game_frame(connection, object);
            } else {
                clients.deliver(connection, text, object);
            }
        },
        kind);
}

void SimServer::on_second_game_frame(int connection, const QJsonObject& object) {
    const QString type = object.value(QLatin1String("type")).toString();
    if (type == QLatin1String("PING")) {
        // Its BRELK arrives at once.
        if (at(connection).openAtServer) {
            // A second game's keep-alive answer is never sent; the server hears it here as soon as
            // the ping lands.
            heard(connection);
        }
        return;
    }
    // The player closes the second game once its login is answered either way.
    const QString subType = object.value(QLatin1String("subType")).toString();
    if (type == QLatin1String("ERROR") || subType == QLatin1String("welcome")) {
        // An error or a welcome both close it, which leaves the core once the close lands at the
        // server.
        close(connection);
    }
}

}  // namespace vx::fuzz::match
