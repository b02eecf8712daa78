#include "match_sim/SimServer.h"

#include <QJsonDocument>

#include <algorithm>

namespace vx::fuzz::match {

namespace {

const QString SERVER = QStringLiteral("+");
const QString GROUP = QStringLiteral("#");

}  // namespace

SimServer::SimServer(VirtualClock& clock, Deliver deliver, Dropped dropped)
    : clock(clock), deliver(std::move(deliver)), dropped(std::move(dropped)) {}

void SimServer::reset(const std::array<Link, MEMBERS_MAX>& newLinks) {
    for (std::size_t m = 0; m < links.size(); ++m) {
        // Each link's jitter repeats with the schedule.
        links.at(m).reset(clock, newLinks.at(m), static_cast<unsigned int>(m) + 1);
    }
    connections.clear();
    loggedIn.clear();
}

int SimServer::open(int member) {
    connections.push_back(Connection{member, true, true});
    return static_cast<int>(connections.size()) - 1;
}

void SimServer::send_up(int connection, const QString& text) {
    link(member_of(connection)).send(SimLink::Way::UP, [this, connection, text] {
        // What reaches a server that dropped the connection meanwhile is lost.
        if (connections.at(static_cast<std::size_t>(connection)).openAtServer) {
            on_frame(connection, text);
        }
    });
}

void SimServer::close(int connection) {
    connections.at(static_cast<std::size_t>(connection)).openAtClient = false;
    link(member_of(connection)).send(SimLink::Way::UP, [this, connection] { on_gone(connection); });
}

void SimServer::restart() {
    loggedIn.clear();
    for (std::size_t c = 0; c < connections.size(); ++c) {
        Connection& connection = connections.at(c);
        if (!connection.openAtServer) {
            continue;
        }
        connection.openAtServer = false;
        const int id = static_cast<int>(c);
        link(connection.member).send(SimLink::Way::DOWN, [this, id] {
            if (connections.at(static_cast<std::size_t>(id)).openAtClient) {
                dropped(id);
            }
        });
    }
}

QStringList SimServer::members() const {
    QStringList names;
    for (const int connection : loggedIn) {
        names << member_name(connections.at(static_cast<std::size_t>(connection)).member);
    }
    return names;
}

void SimServer::on_frame(int connection, const QString& text) {
    const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString type = frame.value(QLatin1String("type")).toString();
    const QString to = frame.value(QLatin1String("to")).toString();
    const bool isLoggedIn = std::find(loggedIn.cbegin(), loggedIn.cend(), connection) != loggedIn.cend();
    if (type == QLatin1String("LOGIN") && to == SERVER) {
        if (!isLoggedIn) {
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
    const QString name = member_name(connections.at(static_cast<std::size_t>(connection)).member);
    QString vouched = text;
    QJsonObject named = frame;
    if (frame.value(QLatin1String("from")).toString() != name) {
        named.insert(QLatin1String("from"), name);
        vouched = compact(named);
    }
    for (const int other : loggedIn) {
        if (other != connection) {
            send_down(other, vouched, named);
        }
    }
}

void SimServer::on_login(int connection) {
    const QString name = member_name(connections.at(static_cast<std::size_t>(connection)).member);
    // The harness closes a member's connection before it opens the next, on
    // the same link, so the name is free by now.
    const QString list = (members() << name).join(QLatin1String(", "));
    send_chat(connection, chat(QStringLiteral("welcome"), SERVER, name, list));
    for (const int other : loggedIn) {
        send_chat(other, chat(QStringLiteral("join"), name, member_name(member_of(other)), list));
    }
    loggedIn.push_back(connection);
}

void SimServer::on_gone(int connection) {
    const auto found = std::find(loggedIn.begin(), loggedIn.end(), connection);
    if (found == loggedIn.end()) {
        return;
    }
    loggedIn.erase(found);
    const QString name = member_name(connections.at(static_cast<std::size_t>(connection)).member);
    const QString list = members().join(QLatin1String(", "));
    for (const int other : loggedIn) {
        send_chat(other, chat(QStringLiteral("bye"), name, member_name(member_of(other)), list));
    }
}

QString SimServer::compact(const QJsonObject& frame) {
    return QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
}

void SimServer::send_chat(int connection, const QJsonObject& frame) {
    const QString text = compact(frame);
    // As the client reads the text: its numbers as JSON gives them.
    send_down(connection, text, QJsonDocument::fromJson(text.toUtf8()).object());
}

void SimServer::send_down(int connection, const QString& text, const QJsonObject& object) {
    const int member = member_of(connection);
    link(member).send(SimLink::Way::DOWN, [this, connection, member, text, object] {
        // A connection the client ended takes nothing more.
        if (connections.at(static_cast<std::size_t>(connection)).openAtClient) {
            deliver(member, text, object);
        }
    });
}

QJsonObject SimServer::chat(const QString& subType, const QString& from, const QString& to, const QString& extraData) {
    return QJsonObject{{"type", "CHAT"}, {"subType", subType}, {"from", from}, {"to", to},
                       {"ident", 0},     {"text", ""},         {"extraData", extraData}};
}

}  // namespace vx::fuzz::match
