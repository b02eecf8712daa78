#pragma once
// What the simulated server answers, against what the test server is known
// to send, noted as it happens: each greeting carries the test server's own
// text ("welcome g1:bob, here now: g1:alice, g1:bob", "has joined", "has
// left"), and a login for a name whose claim waits for its holder is
// refused at once with the test server's text ("another login for 'g1:bob'
// waits already, until its connection answers or 2000 ms have passed").
// The texts are written here again on purpose: a check that took them from
// the server would pass whatever the server says.

#include "chatserver/ServerCore.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace vx::fuzz::match {

class ServerChecks {
public:
    /// `reclaimWaitMs`: how long the server waits for a holder's answer.
    explicit ServerChecks(int reclaimWaitMs) : reclaimWaitMs(reclaimWaitMs) {}

    /// Nobody waits for a name: the server starts afresh. What was found
    /// stays.
    void reset();
    /// A LOGIN for `name` reaches the server on `connection`; the next
    /// served() is the server's answer to it.
    void login_arrives(int connection, const QString& name);
    /// What the server did at `ms`.
    void served(const vx::test::ServerCore::Acts& acts, std::int64_t ms);
    /// The server let the connection go.
    void gone(int connection);
    /// What the server answered wrongly, one line each.
    const QStringList& faults() const { return faultLines; }

private:
    struct Arrival {
        int connection = 0;
        QString name;
    };

    /// A greeting whose text is not the test server's, as a fault line.
    static QString wrong_greeting(const QJsonObject& object, std::int64_t ms);

    int reclaimWaitMs;
    /// The connection whose login waits for each name's holder.
    QHash<QString, int> waiting;
    std::optional<Arrival> arrival;
    QStringList faultLines;
};

}  // namespace vx::fuzz::match
