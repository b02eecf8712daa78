#pragma once
// Every decision of the test chat server, without a socket: connections are
// known by their ids, frames by the objects they hold, and the time is
// passed in. Each call returns what the server does, in order: what to send
// to whom, whom to ask for a sign of life, whom to drop, which lines to log.
// ChatServer carries it out on Qt's sockets; the match simulation of
// fuzz_match on its simulated links.
// - "LOGIN" to "+" makes the sender ("group:name") a member of its group
//   unless the roster refuses it (see Roster), or its welcome or the joins
//   to its group would not fit into one frame: the newcomer gets a
//   "CHAT"/"welcome" to its name listing the members present in
//   "extraData" (", " between names), the others a "CHAT"/"join" from it. A
//   greeting's "text" reads well after its sender in a chat list
//   ("+:welcome g1:bob, here now: g1:alice, g1:bob", "g1:bob:has joined",
//   "g1:bob:has left"). A refused login gets an "ERROR" from "+" to the name
//   it claimed (cut to member_name::quotedMax characters), with code
//   loginRefused and a text saying why, and one line; nothing is announced,
//   and the connection may try again.
// - A login with a name's own password while another connection holds the
//   name waits for the holder (see MemberWatch): the holder is asked for a
//   sign of life, a "PING" and a WebSocket ping. Another login for the name
//   meanwhile is refused, and so is a further LOGIN of the waiting
//   connection, whatever it asks.
// - A member that leaves, or is dropped, makes the others of its group get
//   "CHAT"/"bye" from it.
// - Messages to "#" go to the other members of the sender's group, to "*"
//   to every other member, never back to the sender; the server vouches for
//   the sender: "from" is the sender's own name, whatever it wrote. Frames
//   of a connection that has not logged in go nowhere.
// - "welcome", "join" and "bye" are the server's own "CHAT" subtypes: one
//   from a member goes nowhere, and its sender gets an "ERROR" with code
//   greetingRefused.
// - Every message goes in one frame of at most frame_size() bytes: a
//   receiver's socket (Qt 6.4) refuses a text message whose frames split a
//   character, and closes. A message that would not fit is not passed on,
//   nor is a welcome, join, bye or ERROR of the server's own; one line says
//   so.
// - Every member is asked for a sign of life every pingIntervalMs; one
//   silent too long, or one whose name its owner took back, is dropped as a
//   member that leaves, in a line written whatever the log's bound.
// Texts and log lines quote at most member_name::quotedMax characters of a
// name, escaped (see member_name::quoted()).

#include "chatserver/ConnectionId.h"
#include "chatserver/Login.h"
#include "chatserver/MemberWatch.h"
#include "chatserver/NameBindings.h"
#include "chatserver/Roster.h"

#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vx::test {

class ServerCore {
public:
    /// The largest message a member may send, in bytes.
    static constexpr quint64 messageMax = 1024 * 1024;
    /// The frames the server sends are at most this many bytes, above any
    /// message it passes on: re-written, a message of messageMax bytes grows
    /// to at most 6 times that (Qt's JSON parser takes a control character
    /// in a string unescaped, and writes it as "\u0001", six bytes for one;
    /// a number such as "1e18" grows four times, to "1000000000000000000"),
    /// and the sender's name put into "from" adds at most a few hundred.
    /// The game takes frames of up to 16 MiB.
    static constexpr quint64 frameMax = 8 * messageMax;
    /// The code of the "ERROR" that refuses a login.
    static constexpr int loginRefused = 1;
    /// The code of the "ERROR" that refuses to pass on a "welcome", "join" or
    /// "bye" from a member.
    static constexpr int greetingRefused = 2;

    struct Bounds {
        Roster::Bounds roster;
        MemberWatch::Bounds watch;
    };

    /// One thing the server does.
    struct Act {
        enum class Kind {
            /// Sends `text`, the compact JSON of `object`, to `id`.
            send,
            /// Sends a WebSocket ping to `id`, which any client's socket
            /// answers by itself.
            ping,
            /// Drops `id`, a member that leaves for `why`; `text` is its line,
            /// written whatever the log's bound.
            drop,
            /// `text` is a line for the log.
            line,
            /// `id` logged in: it waits for a login no more.
            joined,
        };
        /// Why a member was dropped.
        enum class Why { silence, reclaim };

        Kind kind = Kind::line;
        ConnectionId id = 0;
        QString text;
        QJsonObject object;
        Why why = Why::silence;
    };

    /// A message a member sent, to pass on.
    struct Relay {
        /// The sender's name, and the address it wrote ("#" or "*").
        QString from;
        QString to;
        /// The message with the sender's name in "from", and its compact
        /// JSON text of `bytes` bytes in UTF-8.
        QJsonObject object;
        QString text;
        qint64 bytes = 0;
        /// Who receives it, in login order.
        QList<ConnectionId> receivers;
    };

    /// What a call decided, in order; a frame's relay after its acts.
    struct Acts {
        QList<Act> acts;
        std::optional<Relay> relay;
    };

    explicit ServerCore(const Bounds& bounds);

    /// Takes effect for what comes next.
    void set_bounds(const Bounds& bounds);
    Bounds get_bounds() const { return {roster.get_bounds(), watch.get_bounds()}; }
    /// The largest frame the server sends: frameMax unless set.
    void set_frame_size(quint64 bytes) { frameSize = bytes; }
    quint64 frame_size() const { return frameSize; }
    /// The clock by which a name stays its owner's for a day.
    void set_clock(NameBindings::Clock clock) { roster.set_clock(std::move(clock)); }

    /// Connection `id` from `address` sent the frame that holds `obj`.
    Acts on_frame(ConnectionId id, const QHostAddress& address, const QJsonObject& obj, qint64 nowMs);
    /// A sign of life of connection `id`: refuses the claim on its name, if
    /// one waits.
    Acts heard(ConnectionId id, qint64 nowMs);
    /// Does what the watch has due: drops the silent members, grants the
    /// claims whose holder gave way, asks those due for a sign of life.
    Acts due(qint64 nowMs);
    /// When something is due next; none when nothing is watched.
    std::optional<qint64> next_due() const { return watch.next_due(); }
    /// Connection `id` is being dropped: it receives nothing and is watched
    /// no more, its claim waits no more, but its name stays taken until it
    /// leaves.
    void set_leaving(ConnectionId id);
    /// Connection `id` ended at `nowMs`: its member, if any, is forgotten and
    /// its group told, and a claim on its name is granted now; its own claim
    /// waits no more.
    Acts leave(ConnectionId id, qint64 nowMs);
    /// A "PING" to every member.
    Acts ping_all() const;

    /// How many receive what connection `id` sends to `to`: one unless it
    /// is passed on.
    int receiver_count(ConnectionId id, const QString& to) const;
    /// Whether connection `id` is logged in, or leaving.
    bool is_member(ConnectionId id) const { return roster.find(id) != nullptr; }
    /// The name connection `id` is logged in under; empty when none.
    QString name_of(ConnectionId id) const;
    /// The connection of the member `name`.
    std::optional<ConnectionId> find(const QString& name) const;
    /// The members of a group in login order.
    QStringList names(const QString& group) const { return roster.names(group); }
    /// Whether the login of connection `id` waits for the holder of its name.
    bool waits(ConnectionId id) const { return watch.claim_of(id) != nullptr; }
    /// What the name bindings hold, in bytes, as a memory budget counts them.
    qint64 held() const { return roster.held(); }

private:
    void log_in(Acts& acts, ConnectionId id, Login attempt, qint64 nowMs);
    void refuse_login(Acts& acts, ConnectionId id, const Login& attempt, const QString& refusal) const;
    /// Refuses a greeting from a member; false when `obj` is none.
    bool refuse_greeting(Acts& acts, const Roster::Member& sender, const QJsonObject& obj, const QString& to) const;
    void relay(Acts& acts, const Roster::Member& sender, const QJsonObject& obj, const QString& to) const;
    /// Drops a member for `why`, said by `reason`, and tells its group.
    void drop(Acts& acts, ConnectionId id, Act::Why why, const QString& reason);
    /// Forgets the member of `id`, if any, and tells its group.
    void say_bye(Acts& acts, ConnectionId id);
    /// A "PING" to `member` on `id`.
    void ping(Acts& acts, ConnectionId id, const QString& member) const;
    /// A "PING" and a WebSocket ping.
    void ask(Acts& acts, ConnectionId id, const QString& member) const;
    /// Sends `obj` in one frame; when it does not fit, a line says so.
    void send(Acts& acts, ConnectionId id, const QJsonObject& obj) const;
    bool fits(const QJsonObject& obj) const;

    static QByteArray compact(const QJsonObject& obj);
    /// The server's own "welcome", "join" or "bye" from `from` to `to`, the
    /// members of the group in `extraData`, and a text saying what happened.
    static QJsonObject greeting(const QString& subType, const QString& from, const QString& to,
                                const QString& extraData);
    static QJsonObject error(const QString& to, int code, const QString& text);

    quint64 frameSize = frameMax;
    Roster roster;
    MemberWatch watch;
};

}  // namespace vx::test
