/*
 * Checks each batch of the server's acts as it is served: the text of every CHAT greeting sent is
 * compared with a fixed expected text, and the login noted by login_arrives() is judged by the
 * answer in the next served() batch. A login that gets no answer is kept in `waiting` under its
 * name until an answer to its connection, or gone(), removes it. While it waits, a login for the
 * same name from another connection must get the reclaim refusal. Faults only build up; reset()
 * leaves them.
 */
#include "match_sim/ServerChecks.h"

#include <QJsonObject>

#include <iterator>
#include <utility>

namespace vx::fuzz::match {

using vx::test::ServerCore;

namespace {

/// Whether `object` answers a login: its welcome, or an error.
bool answers_login(const QJsonObject& object) {
    // An ERROR of any kind counts as the answer, so a refusal ends a wait just as a welcome does.
    const QString type = object.value(QLatin1String("type")).toString();
    const QString subType = object.value(QLatin1String("subType")).toString();
    return type == QLatin1String("ERROR") || (type == QLatin1String("CHAT") && subType == QLatin1String("welcome"));
}

}  // namespace

void ServerChecks::reset() {
    waiting.clear();
    arrival.reset();
}

void ServerChecks::login_arrives(int connection, const QString& name) { arrival = Arrival{connection, name}; }

void ServerChecks::gone(int connection) {
    // Erases every name whose waiting login is on this connection; erase() returns the next entry,
    // so the iterator advances by hand only past entries it keeps.
    for (auto it = waiting.begin(); it != waiting.end();) {
        it = it.value() == connection ? waiting.erase(it) : std::next(it);
    }
}

// Only welcome, join and bye are checked; any other type or subType gives an empty string, which
// served() reads as no fault. A welcome's expected text is built from its own `to` and
// `extraData`, so only the wording around them is checked.
QString ServerChecks::wrong_greeting(const QJsonObject& object, std::int64_t ms) {
    if (object.value(QLatin1String("type")).toString() != QLatin1String("CHAT")) {
        return QString();
    }
    const QString subType = object.value(QLatin1String("subType")).toString();
    QString expected;
    if (subType == QLatin1String("welcome")) {
        expected = QStringLiteral("welcome %1, here now: %2")
                       .arg(object.value(QLatin1String("to")).toString(),
                            object.value(QLatin1String("extraData")).toString());
    } else if (subType == QLatin1String("join")) {
        expected = QStringLiteral("has joined");
    } else if (subType == QLatin1String("bye")) {
        expected = QStringLiteral("has left");
    } else {
        return QString();
    }
    const QString text = object.value(QLatin1String("text")).toString();
    if (text == expected) {
        return QString();
    }
    return QStringLiteral("the server's %1 to %2 at %3 ms says '%4', the test server's '%5'")
        .arg(subType, object.value(QLatin1String("to")).toString())
        .arg(ms)
        .arg(text, expected);
}

void ServerChecks::served(const ServerCore::Acts& acts, std::int64_t ms) {
    // The arrival is taken and cleared before anything else, so each login is judged against
    // exactly one batch, even an empty one. `waitedBy` is read before the loop because gone() in
    // the loop may erase that wait.
    const std::optional<Arrival> login = std::exchange(arrival, std::nullopt);
    // Who was waiting for the name when the login came.
    const int waitedBy = login ? waiting.value(login->name, -1) : -1;
    bool answered = false;
    QString answer;
    for (const ServerCore::Act& act : acts.acts) {
        if (act.kind != ServerCore::Act::Kind::send) {
            continue;
        }
        const QString wrong = wrong_greeting(act.object, ms);
        if (!wrong.isEmpty()) {
            faultLines << wrong;
        }
        if (!answers_login(act.object)) {
            continue;
        }
        const int to = static_cast<int>(act.id);
        // Any login answer to a connection ends whatever that connection waited for, whether or
        // not it is the arriving login.
        gone(to);
        if (login && to == login->connection) {
            answered = true;
            answer = act.object.value(QLatin1String("text")).toString();
        }
    }
    if (!login) {
        return;
    }
    // Example: connection 3 waits unanswered for g1:bob, then connection 5 logs in as g1:bob;
    // waitedBy is 3, so 5 must get the refusal text naming reclaimWaitMs. A repeated login from 3
    // itself is not checked here.
    if (waitedBy >= 0 && waitedBy != login->connection) {
        const QString expected = QStringLiteral("login refused: another login for '%1' waits already, until its "
                                                "connection answers or %2 ms have passed")
                                     .arg(login->name)
                                     .arg(reclaimWaitMs);
        if (answer != expected) {
            faultLines << QStringLiteral("a second login for %1 at %2 ms, while another waited for the name, got %3, "
                                         "where the test server refuses it: '%4'")
                              .arg(login->name)
                              .arg(ms)
                              .arg(answered ? QStringLiteral("'%1'").arg(answer) : QStringLiteral("no answer"),
                                   expected);
        }
    }
    // The unanswered login now waits for its name; insert() replaces an older wait for the same
    // name.
    if (!answered) {
        waiting.insert(login->name, login->connection);
    }
}

}  // namespace vx::fuzz::match
