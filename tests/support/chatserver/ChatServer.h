#pragma once
// The chat-and-play server for tests: a secure WebSocket server on
// 127.0.0.1 that accepts the path "/ws/chat" with the query "sessid=play".
//
// - "LOGIN" to "+" makes the sender ("group:name") a member of its group;
//   the newcomer gets a "CHAT"/"welcome" to its name listing the members
//   present in "extraData" (", " between names), the others a "CHAT"/"join"
//   from it.
// - A LOGIN is refused when the connection is logged in already, when the
//   name is not one by vx::net::name_rule::refusal() (the rule the game's
//   connection dialog keeps to: "group:name" with exactly one ':', so "+",
//   "#" and "*" are refused too, a group and a name of at most nameMax
//   characters of Unicode's identifier profile, in NFC, each of scripts
//   that may mix), when it looks like a member's name or a bound one (their
//   skeletons meet, as they are or case-folded, see
//   vx::net::name_rule::skeletons()) but for the holder's own reconnect, or
//   when its welcome or the joins to its group would not fit into one frame.
//   A member is forgotten as soon as its connection ends, so its name is
//   free again for a reconnect with its password at once. A refused
//   connection gets an "ERROR" from "+" to the name it claimed (cut to
//   member_name::quotedMax characters), with code loginRefused and a text
//   saying why; nothing is announced, and it stays open to try again. Texts
//   and log lines quote at most member_name::quotedMax characters of a name,
//   escaped (see member_name::quoted()).
// - A name belongs to the password ("pw") it first logged in with: the name
//   is bound to a salted hash of it, by its skeletons (only to_server() keeps
//   the newest LOGINs as they came, for tests). A name stays its owner's: at
//   most Limits::bindingsMax names are bound, one address binds at most
//   Limits::newNamesPerAddressMax new ones a day, and when full, a binding is
//   forgotten for a new name only once it is not connected and has not been
//   used for a day (by set_clock()'s clock); otherwise the new name is
//   refused.
// - A connection that has not logged in within Limits::loginTimeoutMs is
//   closed; with Limits::waitingMax such connections open, a further one is
//   closed at once.
// - A connection with more than Limits::backlogMax bytes handed to it and
//   not yet written (a member that does not read) is dropped, as a member
//   that leaves.
// - A member that leaves makes the others get "CHAT"/"bye" from it.
// - Messages to "#" go to the other members of the sender's group, to "*"
//   to every other member, never back to the sender; the server vouches for
//   the sender: "from" is the sender's own name, whatever it wrote. Frames
//   of a connection that has not logged in, and frames that are no JSON
//   object, go nowhere.
// - "welcome", "join" and "bye" are the server's own "CHAT" subtypes: one
//   from a member goes nowhere, and its sender gets an "ERROR" with code
//   greetingRefused.
// - Every message is passed on in one frame: a receiver's socket (Qt 6.4)
//   refuses a text message whose frames split a character, and closes. A
//   message that would not fit into one frame is not passed on, nor is a
//   welcome, join, bye or ERROR of the server's own.
// - A message over messageMax bytes is never handed on: its sender is
//   disconnected with the close code 1009 (too much data), and one line on
//   standard error names it; one line each tells of a refused login, of a
//   greeting or message not passed on and of a connection closed for its
//   login or its backlog. log() keeps the newest logKept lines, each cut to
//   logLineMax characters.
// - The newest messages to "+" are recorded (see to_server()).
// - send_ping() sends "PING" to every member; their "BRELK" answers go to
//   "+" and are recorded like any other.
//
// Written against Qt and ICU only; it shares with the client it tests only
// the rule for names, so that the two cannot disagree on one.

#include "chatserver/MemberName.h"
#include "chatserver/NameBindings.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>
#include <QUrl>

class QWebSocket;
class QWebSocketServer;

namespace vx::test {

class ChatServer : public QObject {
    Q_OBJECT

public:
    /// The most characters of a group and of a name.
    static constexpr int nameMax = member_name::partMax;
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
    /// The most bytes the server takes from one connection in one pass of
    /// its event loop: one frame of the largest message and its header (Qt
    /// hands a frame on only once it is whole in the read buffer).
    static constexpr qint64 readChunk = messageMax + 14;
    /// How many of the newest objects addressed to "+" to_server() keeps:
    /// more than the LOGINs, BRELKs and points messages any test looks for,
    /// and at most 32 MiB (32 messages of messageMax).
    static constexpr int toServerKept = 32;
    /// How many lines log() keeps, the newest, and the most characters of
    /// each ("…" ends a longer one).
    static constexpr int logKept = 1000;
    static constexpr int logLineMax = 1000;
    /// The code of the "ERROR" that refuses a login.
    static constexpr int loginRefused = 1;
    /// The code of the "ERROR" that refuses to pass on a "welcome", "join" or
    /// "bye" from a member.
    static constexpr int greetingRefused = 2;

    /// What the server holds for its connections at most; tests lower it.
    struct Limits {
        /// A connection that has not logged in this long after it opened is closed.
        int loginTimeoutMs = 10000;
        /// The most connections that have not logged in at once: Qt holds an
        /// unfinished frame of each in its read buffer.
        int waitingMax = 64;
        /// The most names bound to their passwords.
        int bindingsMax = 10000;
        /// The most new names bound for logins from one address within a day.
        int newNamesPerAddressMax = 1000;
        /// The most bytes handed to a connection and not yet written: more
        /// drop it.
        qint64 backlogMax = 32 * 1024 * 1024;
    };

    ChatServer(const QSslCertificate& certificate, const QSslKey& key, QObject* parent = nullptr);
    ~ChatServer() override;

    /// Listens on 127.0.0.1; port 0 lets the system choose.
    bool listen(quint16 port = 8888);
    quint16 port() const;
    /// "wss://localhost:<port>/ws/chat?sessid=play".
    QUrl url() const;
    /// Stops listening and drops every connection.
    void close();

    void send_ping();
    /// Sends `text` as it is to a logged-in member; false when there is none.
    bool send_text(const QString& member, const QString& text);

    /// The largest frame the server sends (frameMax unless set): a message
    /// to pass on that is larger goes nowhere, and send_text() splits a
    /// larger text. A test lowers it to see a message refused, or raises it
    /// to send one very large frame.
    void set_outgoing_frame_size(quint64 bytes);

    /// Takes effect for what comes next: a connection open already keeps its
    /// login timeout.
    void set_limits(const Limits& bounds);
    /// The clock by which a name stays its owner's for a day; tests move it.
    void set_clock(NameBindings::Clock clock) { bindings.set_clock(std::move(clock)); }

    /// The newest toServerKept objects addressed to "+", in arrival order: of
    /// a connection that has not logged in, only its LOGINs.
    const QList<QJsonObject>& to_server() const { return received; }
    /// The members of a group in login order.
    QStringList members(const QString& group) const;
    int connection_count() const { return static_cast<int>(clients.size()); }
    /// The newest logKept lines written to standard error, in order.
    const QStringList& log() const { return lines; }

private:
    struct Client {
        QWebSocket* socket = nullptr;
        QString member;
        QString group;
        /// The skeletons of `member`.
        vx::net::name_rule::Skeletons skeletons;
        /// Bytes handed to the socket that it has not reported written. It
        /// reports what TLS wrote, a little more than it was handed, so the
        /// figure errs low, and is set to 0 when it would fall below.
        qint64 backlog = 0;
        /// Over the backlog bound: nothing more is handed to it, and it is
        /// aborted once the current event is handled.
        bool dropped = false;
    };

    /// A LOGIN as the server weighs it.
    struct Login {
        QString member;
        QByteArray passwordHash;
        /// Set once the name is known to be one.
        vx::net::name_rule::Skeletons skeletons;
    };

    void on_new_connection();
    void on_text(QWebSocket* socket, const QString& text);
    void on_written(QWebSocket* socket, qint64 bytes);
    void on_login_timeout(QWebSocket* socket);
    void on_gone(QWebSocket* socket);
    void login(QWebSocket* socket, const QJsonObject& obj);
    /// Why `client` may not log in as `login`; empty when it may.
    QString login_refusal(const Client& client, Login& login) const;
    QByteArray password_hash(const QString& member, const QString& password) const;
    /// Refuses a greeting from a member; false when `obj` is none.
    bool refuse_greeting(Client& sender, const QJsonObject& obj, const QString& to);
    void record(const QJsonObject& obj);
    void relay(const Client& sender, const QJsonObject& obj, const QString& to);
    Client* find(QWebSocket* socket);
    int waiting_count() const;
    /// Binds the name of a login that may log in to its password, or notes
    /// that its bound name is used; why it cannot, empty when it can.
    QString bind(const Login& login, const QString& address);
    /// A line on standard error, kept for log().
    void note(const QString& line);
    /// Sends `obj` in one frame; when it does not fit, one log line says so.
    void send(Client& receiver, const QJsonObject& obj);
    /// Hands `message`, of `bytes` in UTF-8, to the receiver's socket, and
    /// drops the receiver when its backlog passes the bound.
    void deliver(Client& receiver, const QString& message, qint64 bytes);

    static QByteArray compact(const QJsonObject& obj);
    static QJsonObject chat(const QString& subType, const QString& from, const QString& to, const QString& extraData);
    static QJsonObject error(const QString& to, int code, const QString& text);

    QWebSocketServer* server;
    QList<Client> clients;
    QList<QJsonObject> received;
    QStringList lines;
    Limits limits;
    NameBindings bindings{{limits.bindingsMax, limits.newNamesPerAddressMax}};
    /// Random for each server, so that its hashes tell nothing elsewhere.
    QByteArray salt;
    quint64 outgoingFrameSize = frameMax;
};

}  // namespace vx::test
