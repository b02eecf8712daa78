#pragma once
// The chat-and-play server for tests: a secure WebSocket server on
// 127.0.0.1 that accepts the path "/ws/chat" with the query "sessid=play".
//
// It wires the units that keep its rules: Qt's sockets in, their decisions
// out.
// - Admission: which connections may wait for a login, and for how long.
// - Roster: who is logged in, in which group, under which name, and which
//   names belong to which password; with MemberWatch, which members still
//   show signs of life, and when the owner's return takes a silent
//   holder's place.
// - Allowance: what the server hands on for a connection each second.
// - MemoryBudget: what the connections hold, and who gives way.
// - ServerLog: the log's bound of lines a second.
// What it keeps itself:
// - "LOGIN" to "+" makes the sender ("group:name") a member of its group
//   unless the roster refuses it, or its welcome or the joins to its group
//   would not fit into one frame: the newcomer gets a "CHAT"/"welcome" to
//   its name listing the members present in "extraData" (", " between
//   names), the others a "CHAT"/"join" from it. A greeting's "text" reads
//   well after its sender in a chat list ("+:welcome g1:bob, here now:
//   g1:alice, g1:bob", "g1:bob:has joined", "g1:bob:has left"), see
//   greeting(). A refused connection gets an
//   "ERROR" from "+" to the name it claimed (cut to member_name::quotedMax
//   characters), with code loginRefused and a text saying why; nothing is
//   announced, and it stays open to try again. A connection whose login
//   waits for the holder of its name gets each further LOGIN refused
//   meanwhile. Texts and log lines quote at
//   most member_name::quotedMax characters of a name, escaped (see
//   member_name::quoted()).
// - A member that leaves, or is dropped, makes the others of its group get
//   "CHAT"/"bye" from it.
// - Messages to "#" go to the other members of the sender's group, to "*"
//   to every other member, never back to the sender, within the sender's
//   allowance; the server vouches for the sender: "from" is the sender's
//   own name, whatever it wrote. Frames of a connection that has not logged
//   in, and frames that are no JSON object, go nowhere.
// - "welcome", "join" and "bye" are the server's own "CHAT" subtypes: one
//   from a member goes nowhere, and its sender gets an "ERROR" with code
//   greetingRefused.
// - Every message is passed on in one frame: a receiver's socket (Qt 6.4)
//   refuses a text message whose frames split a character, and closes. A
//   message that would not fit into one frame is not passed on, nor is a
//   welcome, join, bye or ERROR of the server's own.
// - A message over messageMax bytes is never handed on: its sender is
//   disconnected with the close code 1009 (too much data), and one line
//   names it; one line each tells of a refused login, of a greeting or
//   message not passed on and of a connection closed for its login, its
//   backlog, its rate or the budget.
// - The newest messages to "+" are recorded (see to_server()).
// - Every member gets "PING" every Limits::pingIntervalMs (and a WebSocket
//   ping, which any client's socket answers by itself), and send_ping()
//   sends one to every member at once; their "BRELK" answers go to "+" and
//   are recorded like any other. A member dropped for its silence, or for a
//   login with its password, goes as a member that leaves, and the line that
//   says so is written whatever the log's bound.
//
// Written against Qt and ICU only; it shares with the client it tests only
// the rule for names, so that the two cannot disagree on one.

#include "chatserver/Admission.h"
#include "chatserver/Allowance.h"
#include "chatserver/ConnectionId.h"
#include "chatserver/MemberName.h"
#include "chatserver/MemoryBudget.h"
#include "chatserver/NameBindings.h"
#include "chatserver/Roster.h"
#include "chatserver/ServerLog.h"
#include "chatserver/ServerSocket.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QStringList>
#include <QUrl>

#include <map>
#include <optional>

class QTcpServer;
class QTimer;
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
    static constexpr int logKept = ServerLog::kept;
    static constexpr int logLineMax = ServerLog::lineMax;
    /// What the memory budget counts for each byte a connection sent that the
    /// server has not taken in yet, and for each character of a message that
    /// has not had its last frame yet (see MemoryBudget).
    static constexpr qint64 unreadCost = MemoryBudget::unreadCost;
    static constexpr qint64 unfinishedCost = MemoryBudget::unfinishedCost;
    /// The code of the "ERROR" that refuses a login.
    static constexpr int loginRefused = 1;
    /// The code of the "ERROR" that refuses to pass on a "welcome", "join" or
    /// "bye" from a member.
    static constexpr int greetingRefused = 2;

    /// What the server holds for its connections at most; tests lower it.
    struct Limits {
        /// A connection whose TLS handshake and WebSocket upgrade have not
        /// finished this long after it was accepted is dropped.
        int handshakeTimeoutMs = 5000;
        /// A connection that has not logged in this long after its upgrade
        /// is closed.
        int loginTimeoutMs = 10000;
        /// The most connections without a login (unfinished ones included)
        /// of one client address, and of all together.
        int waitingPerAddressMax = 8;
        int waitingMax = 128;
        /// The most names bound to their passwords.
        int bindingsMax = 10000;
        /// The most new names bound for logins from one address within a day.
        int newNamesPerAddressMax = 1000;
        /// The most members logged in from one client address, and in one
        /// group. A game is a pair in a group of its own; a few dozen players
        /// may share an address behind one router. What each holds counts
        /// against the memory budget; the address bound keeps what the budget
        /// does not count (about 80 kB a connection) to about 8 MB an address.
        int membersPerAddressMax = 100;
        int membersPerGroupMax = 64;
        /// The most bytes that wait in a connection's socket to be written to
        /// it: more drop it.
        qint64 backlogMax = 32 * 1024 * 1024;
        /// What the server hands on for one connection each second: messages
        /// (a ping, answered with a pong, is one) counted once, bytes counted
        /// for each receiver; twice that may be saved up.
        int messagesPerSecond = 2000;
        qint64 bytesPerSecond = 4 * 1024 * 1024;
        /// Messages that find the allowance spent, before it filled up
        /// again, that close the connection.
        int overRateMax = 1000;
        /// All the server holds for its connections together, at most.
        qint64 memoryBudget = 128 * 1024 * 1024;
        /// The most lines written to standard error in a second; one line a
        /// second counts the rest.
        int logLinesPerSecond = 100;
        /// Every member gets a "PING" this often; one from which nothing
        /// came for silentMaxMs is dropped. A login with a name's own
        /// password while another connection holds it waits this long for
        /// the holder to show a sign of life (see MemberWatch).
        int pingIntervalMs = 5000;
        int silentMaxMs = 25000;
        int reclaimWaitMs = 2000;
    };

    ChatServer(const QSslCertificate& certificate, const QSslKey& key, QObject* parent = nullptr);
    ~ChatServer() override;

    /// Listens on `address` (127.0.0.1 unless told); port 0 lets the system
    /// choose.
    bool listen(quint16 port = 8888, const QHostAddress& address = QHostAddress(QHostAddress::LocalHost));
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
    void set_clock(NameBindings::Clock clock) { roster.set_clock(std::move(clock)); }

    /// The newest toServerKept objects addressed to "+", in arrival order: of
    /// a connection that has not logged in, only its LOGINs.
    const QList<QJsonObject>& to_server() const { return received; }
    /// The members of a group in login order.
    QStringList members(const QString& group) const { return roster.names(group); }
    int connection_count() const { return static_cast<int>(clients.size()); }
    /// The newest logKept lines written to standard error, in order.
    const QStringList& log() const { return serverLog.lines(); }
    /// What the memory budget counts now, in bytes.
    qint64 held() const { return budget.connections() + held_besides(); }

private:
    struct Client {
        ConnectionId id = 0;
        /// Null once drop() deleted it, until the server forgets the client.
        QWebSocket* socket = nullptr;
        /// The TLS socket under `socket`: its buffers hold what waits to be
        /// written to the peer and what the peer sent that is not yet a whole
        /// frame.
        QPointer<ServerSocket> transport;
        QHostAddress address;
        Allowance allowance;
        /// The login that waits for the holder of its name to show a sign of
        /// life; a further LOGIN of the connection meanwhile is refused.
        std::optional<Roster::Login> claiming;
        /// A check of its bounds waits for the next pass of the event loop.
        bool checkPending = false;
        /// Aborted: nothing more is handed to it, and the server forgets it
        /// once Qt's report of its end comes in.
        bool dropped = false;
    };

    /// An accepted connection in its TLS handshake or WebSocket upgrade.
    struct Opening {
        QPointer<QSslSocket> socket;
        QHostAddress address;
    };

    /// A line that must be read whatever the log's bound is written
    /// `always`.
    enum class Line { bounded, always };

    void on_accepted(qintptr descriptor);
    void on_encrypted(ConnectionId id, QSslSocket* socket);
    void on_opening_timeout(ConnectionId id);
    /// Closes the connection that gives its place to a new one.
    void close_displaced(const Admission::Verdict& verdict);
    void on_new_connection();
    void on_text(ConnectionId id, const QString& text);
    void on_read(ConnectionId id);
    /// A frame of a message came, of `units` UTF-16 units or bytes.
    void on_frame(ConnectionId id, qint64 units, bool isLast);
    /// Qt wrote a pong: counted against the rate. Called within Qt's work on
    /// the ping, so it closes or drops nothing there.
    void on_pong(ConnectionId id, qint64 payloadBytes);
    void on_login_timeout(ConnectionId id);
    void on_gone(ConnectionId id);
    /// Forgets the clients whose sockets drop() deleted.
    void forget_deleted();
    /// Forgets the member of a connection that has gone, and tells its group.
    void say_bye(ConnectionId id);
    /// What a connection sent that counts against its rate.
    enum class Sent { message, ping };
    /// Whether `client` may send `bytes` to `receivers`: takes it from its
    /// allowance, or tells of a run over the rate and, at its end, closes
    /// the connection (a ping's connection once Qt is done with the ping).
    bool within_rate(Client& client, qint64 bytes, int receivers, Sent sent);
    void login(Client& client, Roster::Login attempt);
    /// Refuses `client`'s login as `attempt` for `refusal`.
    void refuse_login(Client& client, const Roster::Login& attempt, const QString& refusal);
    /// A sign of life of connection `id`: refuses the claim on its name, if
    /// one waits.
    void heard(ConnectionId id);
    void ping(Client& client, const QString& member);
    /// Asks `client` for a sign of life: a "PING", and a WebSocket ping,
    /// which any client's socket answers by itself.
    void ask(Client& client, const QString& member);
    /// Drops the silent members, grants the claims whose holder gave way,
    /// pings those due, and arms the watch for what is due next.
    void on_watch_due();
    void arm_watch();
    /// Refuses a greeting from a member; false when `obj` is none.
    bool refuse_greeting(Client& sender, const QString& name, const QJsonObject& obj, const QString& to);
    /// Keeps `obj`, which came in `bytes` of UTF-8.
    void record(const QJsonObject& obj, qint64 bytes);
    void relay(const Roster::Member& sender, const QJsonObject& obj, const QString& to);
    Client* find(ConnectionId id);
    /// A line on standard error, kept for log(), within the log's bound
    /// unless written `always`.
    void note(const QString& line, Line kind = Line::bounded);
    /// Sends `obj` in one frame; when it does not fit, one log line says so.
    void send(Client& receiver, const QJsonObject& obj);
    /// Hands `message` to the receiver's socket, and drops the receiver when
    /// what waits in it passes the budget's backlog bound.
    void deliver(Client& receiver, const QString& message);
    /// Looks again at what `client` holds.
    void recount(Client& client);
    /// Drops `client` when what waits in its socket passes the backlog
    /// bound; true when it did.
    bool drop_if_backlogged(Client& client);
    /// Checks the bounds once the current pass of the event loop is over:
    /// for what grew where nothing may be closed.
    void check_later(ConnectionId id);
    /// Drops the connections that give way until `more` bytes fit into the
    /// budget; false, with nobody dropped, when they would not fit even with
    /// every connection dropped.
    bool make_room(qint64 more);
    /// What the budget counts beside the connections: the records, the log
    /// and the name bindings.
    qint64 held_besides() const { return receivedBytes + serverLog.bytes() + roster.held(); }
    /// Aborts `client` at once and deletes its socket, unless its own
    /// signal is being handled (then the server forgets it when Qt's report
    /// of the end comes in); its group hears of it once the current pass of
    /// the event loop is over.
    void drop(Client& client, const QString& why, Line line = Line::bounded);
    /// The client as log lines name it: its member's name, quoted, or the
    /// address of a connection without a login.
    QString who(const Client& client) const;

    static QByteArray compact(const QJsonObject& obj);
    /// The server's own "welcome", "join" or "bye" from `from` to `to`, the
    /// members of the group in `extraData`, and a text saying what happened.
    static QJsonObject greeting(const QString& subType, const QString& from, const QString& to,
                                const QString& extraData);
    static QJsonObject error(const QString& to, int code, const QString& text);

    QTcpServer* listener;
    /// Upgrades encrypted connections handed to it; it listens on nothing.
    QWebSocketServer* upgrader;
    /// Fires when MemberWatch has something due.
    QTimer* watchTimer;
    ConnectionId nextId = 1;
    QHash<ConnectionId, Opening> openings;
    /// By id, so in the order of their accept.
    std::map<ConnectionId, Client> clients;
    QList<QJsonObject> received;
    QList<qint64> receivedSizes;
    /// Bytes of `received`.
    qint64 receivedBytes = 0;
    /// The socket whose text or read buffer is being handled: drop() must
    /// not delete it.
    QWebSocket* handled = nullptr;
    /// A call of forget_deleted() waits.
    bool forgetPending = false;
    QSslConfiguration tls;
    QElapsedTimer clock;
    Limits limits;
    Admission admission;
    Roster roster;
    Allowance::Bounds rate;
    MemoryBudget budget;
    ServerLog serverLog;
    quint64 outgoingFrameSize = frameMax;
};

}  // namespace vx::test
