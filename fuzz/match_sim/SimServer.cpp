#include "match_sim/SimServer.h"

#include "vx/net/GErrorMsg.h"
#include "vx/net/GKeepAlive.h"
#include "vx/net/GLogin.h"

#include <QJsonDocument>

#include <algorithm>
#include <utility>

namespace vx::fuzz::match {

namespace {

const QString SERVER = QStringLiteral("+");
const QString GROUP = QStringLiteral("#");
constexpr int LOGIN_REFUSED = 1;
constexpr auto FOREGROUND = VirtualClock::Kind::FOREGROUND;
constexpr auto BACKGROUND = VirtualClock::Kind::BACKGROUND;

/// The keep-alive answer travels in the background, as the pings do.
VirtualClock::Kind kind_of(const QString& text) {
    return text.contains(QLatin1String("\"type\":\"BRELK\"")) ? BACKGROUND : FOREGROUND;
}

}  // namespace

SimServer::SimServer(VirtualClock& clock, Clients clients) : clock(clock), clients(std::move(clients)) {}

void SimServer::reset(const std::array<Link, MEMBERS_MAX>& newLinks) {
    for (std::size_t m = 0; m < links.size(); ++m) {
        // Each link's jitter repeats with the schedule.
        links.at(m).reset(clock, newLinks.at(m), static_cast<unsigned int>(m) + 1);
    }
    connections.clear();
    forget_everyone();
}

void SimServer::forget_everyone() {
    loggedIn.clear();
    watch = vx::test::MemberWatch(LIMITS);
    for (Connection& c : connections) {
        c.claiming = false;
    }
    // What was armed lapses.
    ++armed;
    armedMs = NOT_ARMED;
}

int SimServer::open(int member) {
    connections.push_back(Connection{member, true, true, false, false, false});
    return static_cast<int>(connections.size()) - 1;
}

void SimServer::send_up(int connection, const QString& text) {
    const VirtualClock::Kind kind = kind_of(text);
    const auto arrival = [this, connection, text, kind] {
        // What reaches a server that dropped the connection meanwhile is lost.
        if (!at(connection).openAtServer) {
            return;
        }
        on_arrival(connection);
        // A keep-alive answer is a sign of life and no more.
        if (kind == FOREGROUND) {
            on_frame(connection, text);
        }
    };
    send_way(SimLink::Way::UP, connection, arrival, kind);
}

void SimServer::ping_up(int connection) {
    // Any server answers a ping by itself, with a pong that takes the way back.
    send_way(
        SimLink::Way::UP, connection,
        [this, connection] {
            if (!at(connection).openAtServer) {
                return;
            }
            on_arrival(connection);
            send_way(
                SimLink::Way::DOWN, connection,
                [this, connection] {
                    if (at(connection).openAtClient) {
                        clients.pong(connection);
                    }
                },
                BACKGROUND);
        },
        BACKGROUND);
}

void SimServer::close(int connection) {
    at(connection).openAtClient = false;
    send_way(SimLink::Way::UP, connection, [this, connection] { on_gone(connection); }, FOREGROUND);
}

void SimServer::restart() {
    forget_everyone();
    for (std::size_t c = 0; c < connections.size(); ++c) {
        Connection& connection = connections.at(c);
        if (!connection.openAtServer) {
            continue;
        }
        connection.openAtServer = false;
        tell_dropped(static_cast<int>(c));
    }
}

void SimServer::tell_dropped(int connection) {
    send_way(
        SimLink::Way::DOWN, connection,
        [this, connection] {
            if (at(connection).openAtClient) {
                clients.dropped(connection);
            }
        },
        FOREGROUND);
}

void SimServer::cut(int member) {
    link(member).cut();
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
    send_up(connection, compact(login));
}

bool SimServer::holds_dead() const {
    for (std::size_t c = 0; c < connections.size(); ++c) {
        const int id = static_cast<int>(c);
        const bool held = is_logged_in(id) || connections.at(c).claiming;
        if (held && connections.at(c).dead) {
            return true;
        }
    }
    return false;
}

QStringList SimServer::members() const {
    QStringList names;
    for (const int connection : loggedIn) {
        names << member_name(member_of(connection));
    }
    return names;
}

void SimServer::send_way(SimLink::Way way, int connection, const std::function<void()>& arrival,
                         VirtualClock::Kind kind) {
    const Connection& c = at(connection);
    if (c.dead) {
        return;
    }
    if (c.second) {
        clock.at(clock.now(), arrival, kind);
        return;
    }
    link(c.member).send(way, arrival, kind);
}

void SimServer::on_arrival(int connection) {
    // A holder that answers keeps its name: the login that claimed it is refused.
    const std::optional<vx::test::MemberWatch::Claim> answered = watch.heard(id_of(connection), clock.now());
    if (!answered) {
        return;
    }
    const int claimant = static_cast<int>(answered->claimant);
    if (at(claimant).openAtServer && std::exchange(at(claimant).claiming, false)) {
        refuse(claimant, QStringLiteral("'%1' is logged in already").arg(member_name(member_of(claimant))));
    }
}

void SimServer::on_frame(int connection, const QString& text) {
    const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString type = frame.value(QLatin1String("type")).toString();
    const QString to = frame.value(QLatin1String("to")).toString();
    const bool isLoggedIn = is_logged_in(connection);
    if (type == QLatin1String("LOGIN") && to == SERVER) {
        if (!isLoggedIn && !at(connection).claiming) {
            on_login(connection);
        }
        return;
    }
    // The points to "+", keep-alive replies and anything before the login
    // stay at the server.
    if (!isLoggedIn || to != GROUP || (type != QLatin1String("PLAY") && type != QLatin1String("CHAT"))) {
        return;
    }
    // The sender's name goes into "from"; a game that wrote its own name
    // there already is passed on as it came, which is the same text.
    const QString name = member_name(member_of(connection));
    QString vouched = text;
    QJsonObject named = frame;
    if (frame.value(QLatin1String("from")).toString() != name) {
        named.insert(QLatin1String("from"), name);
        vouched = compact(named);
    }
    for (const int other : loggedIn) {
        if (other != connection) {
            send_down(other, vouched, named, FOREGROUND);
        }
    }
}

bool SimServer::is_logged_in(int connection) const {
    return std::find(loggedIn.cbegin(), loggedIn.cend(), connection) != loggedIn.cend();
}

int SimServer::holder_of(const QString& name) const {
    const auto found = std::find_if(loggedIn.cbegin(), loggedIn.cend(),
                                    [this, &name](int c) { return member_name(member_of(c)) == name; });
    return found == loggedIn.cend() ? -1 : *found;
}

void SimServer::on_login(int connection) {
    // Every game of a member logs in with the member's own password.
    const int held = holder_of(member_name(member_of(connection)));
    if (held < 0) {
        welcome(connection);
        return;
    }
    if (!watch.claim(id_of(connection), id_of(held), clock.now())) {
        refuse(connection, QStringLiteral("another login waits for the name"));
        return;
    }
    at(connection).claiming = true;
    send_ping(held);
    // The network is not quiet while a login waits.
    clock.at(clock.now() + LIMITS.reclaimWaitMs, [this] { on_watch_due(); });
    arm_watch();
}

void SimServer::arm_watch() {
    const std::optional<qint64> next = watch.next_due();
    if (!next) {
        return;
    }
    const std::int64_t due = std::max<std::int64_t>(*next, clock.now());
    if (armedMs <= due) {
        return;
    }
    armedMs = due;
    const std::uint64_t token = ++armed;
    clock.at(
        due,
        [this, token] {
            if (token == armed) {
                armedMs = NOT_ARMED;
                on_watch_due();
            }
        },
        BACKGROUND);
}

void SimServer::on_watch_due() {
    const vx::test::MemberWatch::Due due = watch.due(clock.now());
    for (const vx::test::MemberWatch::Claim& claim : due.granted) {
        const int holder = static_cast<int>(claim.holder);
        if (is_logged_in(holder)) {
            drop(holder, Drop::RECLAIM);
        }
        const int claimant = static_cast<int>(claim.claimant);
        if (!at(claimant).openAtServer || !std::exchange(at(claimant).claiming, false)) {
            continue;
        }
        // Someone else may have taken a name that fell free meanwhile.
        const QString name = member_name(member_of(claimant));
        if (holder_of(name) >= 0) {
            refuse(claimant, QStringLiteral("'%1' is logged in already").arg(name));
        } else {
            welcome(claimant);
        }
    }
    for (const vx::test::ConnectionId id : due.silent) {
        if (is_logged_in(static_cast<int>(id))) {
            drop(static_cast<int>(id), Drop::SILENCE);
        }
    }
    for (const vx::test::ConnectionId id : due.ping) {
        if (is_logged_in(static_cast<int>(id))) {
            send_ping(static_cast<int>(id));
        }
    }
    arm_watch();
}

void SimServer::welcome(int connection) {
    const QString name = member_name(member_of(connection));
    const QString list = (members() << name).join(QLatin1String(", "));
    send_chat(connection, chat(QStringLiteral("welcome"), SERVER, name, list));
    for (const int other : loggedIn) {
        send_chat(other, chat(QStringLiteral("join"), name, member_name(member_of(other)), list));
    }
    loggedIn.push_back(connection);
    watch.watch(id_of(connection), clock.now());
    arm_watch();
}

void SimServer::refuse(int connection, const QString& why) {
    vx::net::GErrorMsg refusal;
    refusal.from = SERVER;
    refusal.to = member_name(member_of(connection));
    refusal.code = LOGIN_REFUSED;
    refusal.text = QStringLiteral("login refused: ") + why;
    send_chat(connection, json_of(refusal));
}

void SimServer::drop(int connection, Drop why) {
    clients.drops(connection, why);
    at(connection).openAtServer = false;
    on_gone(connection);
    tell_dropped(connection);
}

void SimServer::on_gone(int connection) {
    // A login that claimed the name of a holder gone takes it at once.
    const bool claimed = watch.claimed(id_of(connection));
    watch.forget(id_of(connection));
    at(connection).claiming = false;
    if (claimed) {
        clock.at(clock.now(), [this] { on_watch_due(); });
    }
    const auto found = std::find(loggedIn.begin(), loggedIn.end(), connection);
    if (found == loggedIn.end()) {
        return;
    }
    loggedIn.erase(found);
    const QString name = member_name(member_of(connection));
    const QString list = members().join(QLatin1String(", "));
    for (const int other : loggedIn) {
        send_chat(other, chat(QStringLiteral("bye"), name, member_name(member_of(other)), list));
    }
}

QJsonObject SimServer::json_of(const vx::net::GAbstractMessage& message) {
    QJsonObject object;
    message.to_json(object);
    return object;
}

QString SimServer::compact(const QJsonObject& frame) {
    return QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
}

QString SimServer::compact(const vx::net::GAbstractMessage& message) { return compact(json_of(message)); }

void SimServer::send_chat(int connection, const QJsonObject& frame) {
    const QString text = compact(frame);
    // As the client reads the text: its numbers as JSON gives them.
    send_down(connection, text, QJsonDocument::fromJson(text.toUtf8()).object(), FOREGROUND);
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
            on_arrival(connection);
        }
        return;
    }
    // The player closes the second game once its login is answered either way.
    const QString subType = object.value(QLatin1String("subType")).toString();
    if (type == QLatin1String("ERROR") || subType == QLatin1String("welcome")) {
        close(connection);
    }
}

void SimServer::send_ping(int connection) {
    // The same few frames, over and over: each member's is made once.
    static const std::array<Frame, MEMBERS_MAX> pings = [] {
        std::array<Frame, MEMBERS_MAX> made;
        for (int m = 0; m < MEMBERS_MAX; ++m) {
            vx::net::GPing ping;
            ping.from = SERVER;
            ping.to = member_name(m);
            const QString text = compact(ping);
            made.at(static_cast<std::size_t>(m)) = Frame{text, QJsonDocument::fromJson(text.toUtf8()).object()};
        }
        return made;
    }();
    const Frame& ping = pings.at(static_cast<std::size_t>(member_of(connection)));
    send_down(connection, ping.text, ping.object, BACKGROUND);
}

QJsonObject SimServer::chat(const QString& subType, const QString& from, const QString& to, const QString& extraData) {
    return QJsonObject{{"type", "CHAT"}, {"subType", subType}, {"from", from}, {"to", to},
                       {"ident", 0},     {"text", ""},         {"extraData", extraData}};
}

}  // namespace vx::fuzz::match
