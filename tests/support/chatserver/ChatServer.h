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
//   vx::net::name_rule::skeletons()) but for the holder's own reconnect,
//   when Limits::membersPerAddressMax members are logged in from its
//   address or Limits::membersPerGroupMax in its group, or when its welcome
//   or the joins to its group would not fit into one frame.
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
// - The server accepts TCP connections itself and never stops accepting:
//   a connection whose TLS handshake and WebSocket upgrade have not finished
//   within Limits::handshakeTimeoutMs is dropped, and one that has not
//   logged in within Limits::loginTimeoutMs of its upgrade is closed. Of
//   such connections (unfinished or without a login) one client address
//   holds at most Limits::waitingPerAddressMax (a further one from it is
//   closed as soon as it is accepted), and all together at most
//   Limits::waitingMax: a further one takes the place of the oldest of the
//   address that holds the most.
// - Every connection has an allowance of what the server hands on for it
//   each second: Limits::messagesPerSecond messages, each counted once,
//   and Limits::bytesPerSecond bytes, counted for each receiver (a message
//   to "+" or to nobody once), up to twice that saved; so the members who
//   joined a group do not spend what a player in it may send. A ping counts
//   as a message of its size (Qt answers it with a pong). A message that
//   finds the allowance spent goes nowhere, and one line tells of the first
//   of a run of them, which ends once the allowance has filled up again;
//   after Limits::overRateMax of them (or of pings) in one run the
//   connection is closed (1008, policy violated).
// - What a connection holds is counted where it is held: what waits in its
//   TLS socket to be written (all the server hands on, its own welcome,
//   join, bye and ERROR, and Qt's pongs), what it sent that waits in the
//   socket's read buffer (at unreadCost a byte) and the message it has not
//   sent its last frame of (at unfinishedCost a character, kept by Qt).
// - A connection with more than Limits::backlogMax bytes waiting to be
//   written (a member that does not read, or that pings and does not read
//   the pongs) is dropped, as a member that leaves.
// - All that the server holds for its connections together (as counted
//   above, the kept log and records, the name bindings) stays under
//   Limits::memoryBudget: before it would pass, each connection is first
//   written to as far as the system takes it, then the connection that
//   holds the most is dropped, as a member that leaves, and the next, until
//   it fits, however each reads: a message to a member that keeps up is not
//   the one left out. A message that would not fit even with every
//   connection dropped goes nowhere, costs nobody their connection, and one
//   line says so.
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
//   login, its backlog, its rate or the budget. At most
//   Limits::logLinesPerSecond lines are written in a second; one line at
//   its end counts the rest. Whatever a peer chose that a line shows (a
//   name, a close reason) is quoted by member_name::quoted(). log() keeps
//   the newest logKept lines, each cut to logLineMax characters.
// - The newest messages to "+" are recorded (see to_server()).
// - send_ping() sends "PING" to every member; their "BRELK" answers go to
//   "+" and are recorded like any other.
//
// Written against Qt and ICU only; it shares with the client it tests only
// the rule for names, so that the two cannot disagree on one.

#include "chatserver/MemberName.h"
#include "chatserver/NameBindings.h"
#include "chatserver/ServerSocket.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QStringList>
#include <QUrl>

class QTcpServer;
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
    /// What the memory budget counts for each byte a connection sent that the
    /// server has not taken in yet: in the TLS socket's read buffer, which
    /// Qt's allocation leaves at nearly twice what it holds (a frame of
    /// 1 MiB short of its last byte raised the resident memory by 1.8 MiB).
    static constexpr qint64 unreadCost = 2;
    /// ... and for each character of a message that has not had its last
    /// frame yet: Qt keeps the message in UTF-16 as it grows (a message of
    /// 1 MiB of ASCII short of its last frame raised it by 3.15 MiB).
    static constexpr qint64 unfinishedCost = 3;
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
    void set_clock(NameBindings::Clock clock) { bindings.set_clock(std::move(clock)); }

    /// The newest toServerKept objects addressed to "+", in arrival order: of
    /// a connection that has not logged in, only its LOGINs.
    const QList<QJsonObject>& to_server() const { return received; }
    /// The members of a group in login order.
    QStringList members(const QString& group) const;
    int connection_count() const { return static_cast<int>(clients.size()); }
    /// The newest logKept lines written to standard error, in order.
    const QStringList& log() const { return lines; }
    /// What the memory budget counts now, in bytes.
    qint64 held() const;

private:
    /// What the server may still hand on for a connection: refilled with
    /// time up to twice a second's worth; a message that finds it above
    /// zero passes and takes its whole cost, which may leave it below.
    struct Allowance {
        double messages = 0;
        double bytes = 0;
        qint64 refilledMs = 0;
        /// Messages that found it spent since it was last full.
        int overRate = 0;
    };

    struct Client {
        /// Null once drop() deleted it, until the server forgets the client.
        QWebSocket* socket = nullptr;
        /// The TLS socket under `socket`: its buffers hold what waits to be
        /// written to the peer and what the peer sent that is not yet a whole
        /// frame.
        QPointer<ServerSocket> transport;
        QHostAddress address;
        QString member;
        QString group;
        /// The skeletons of `member`.
        vx::net::name_rule::Skeletons skeletons;
        /// What the budget counts for it, in bytes, when last looked: what
        /// waits in its socket to be written (the server's own messages and
        /// Qt's pongs included), what it sent that waits in the socket's
        /// read buffer (at unreadCost) and the message it has not finished
        /// (at unfinishedCost).
        qint64 queued = 0;
        qint64 unread = 0;
        qint64 unfinished = 0;
        qint64 holds() const { return queued + unread + unfinished; }
        /// A check of its bounds waits for the next pass of the event loop.
        bool checkPending = false;
        Allowance allowance;
        qint64 acceptedMs = 0;
        /// Aborted: nothing more is handed to it, and the server forgets it
        /// once Qt's report of its end comes in.
        bool dropped = false;
    };

    /// An accepted connection in its TLS handshake or WebSocket upgrade.
    struct Opening {
        QPointer<QSslSocket> socket;
        QHostAddress address;
        qint64 acceptedMs = 0;
    };

    /// A LOGIN as the server weighs it.
    struct Login {
        QString member;
        QByteArray passwordHash;
        /// Set once the name is known to be one.
        vx::net::name_rule::Skeletons skeletons;
    };

    void on_accepted(qintptr descriptor);
    void on_encrypted(QSslSocket* socket);
    void on_opening_timeout(QSslSocket* socket);
    void on_new_connection();
    void on_text(QWebSocket* socket, const QString& text);
    void on_read(QWebSocket* socket);
    /// A frame of a message came, of `units` UTF-16 units or bytes.
    void on_frame(QWebSocket* socket, qint64 units, bool isLast);
    /// Qt wrote a pong: counted against the rate. Called within Qt's work on
    /// the ping, so it closes or drops nothing there.
    void on_pong(QWebSocket* socket, qint64 payloadBytes);
    void on_login_timeout(QWebSocket* socket);
    void on_gone(QWebSocket* socket);
    /// Forgets the clients whose sockets drop() deleted.
    void forget_deleted();
    /// Tells the group of a member that has gone, and notes that its name
    /// was used.
    void say_bye(const Client& gone);
    /// Connections without a login from `address`; all of them when it is null.
    int waiting_count(const QHostAddress& address = QHostAddress()) const;
    /// Closes the oldest connection without a login of the address that
    /// holds the most of them.
    void close_oldest_waiting();
    /// What a connection sent that counts against its rate.
    enum class Sent { message, ping };
    /// Whether `client` may send `bytes` to `receivers`: takes it from its
    /// allowance, or counts it against the run over the rate and, after
    /// Limits::overRateMax, closes the connection (a ping's connection once
    /// Qt is done with the ping).
    bool within_rate(Client& client, qint64 bytes, int receivers, Sent sent);
    int receiver_count(const Client& sender, const QString& to) const;
    void login(QWebSocket* socket, const QJsonObject& obj);
    /// Why `client` may not log in as `login`; empty when it may.
    QString login_refusal(const Client& client, Login& login) const;
    QByteArray password_hash(const QString& member, const QString& password) const;
    /// Refuses a greeting from a member; false when `obj` is none.
    bool refuse_greeting(Client& sender, const QJsonObject& obj, const QString& to);
    /// Keeps `obj`, which came in `bytes` of UTF-8.
    void record(const QJsonObject& obj, qint64 bytes);
    void relay(const Client& sender, const QJsonObject& obj, const QString& to);
    Client* find(QWebSocket* socket);
    /// Binds the name of a login that may log in to its password, or notes
    /// that its bound name is used; why it cannot, empty when it can.
    QString bind(const Login& login, const QString& address);
    /// A line on standard error, kept for log(): at most
    /// Limits::logLinesPerSecond a second, the rest counted by one line at
    /// the end of the second.
    void note(const QString& line);
    void write_line(const QString& line);
    /// The line that counts the lines not written, if any were not.
    void note_unwritten();
    /// Sends `obj` in one frame; when it does not fit, one log line says so.
    void send(Client& receiver, const QJsonObject& obj);
    /// Hands `message` to the receiver's socket, and drops the receiver when
    /// what waits in it passes Limits::backlogMax.
    void deliver(Client& receiver, const QString& message);
    /// Looks again at what `client` holds, and keeps the sum of all.
    void recount(Client& client);
    /// Drops `client` when what waits in its socket passes
    /// Limits::backlogMax; true when it did.
    bool drop_if_backlogged(Client& client);
    /// Checks the bounds once the current pass of the event loop is over:
    /// for what grew where nothing may be closed.
    void check_later(QWebSocket* socket);
    /// Drops the connections that hold the most, the most first, until
    /// `more` bytes fit into the budget; false, with nobody dropped, when
    /// they would not fit even with every connection dropped.
    bool make_room(qint64 more);
    /// Aborts `client` at once and deletes its socket, unless its own
    /// signal is being handled (then the server forgets it when Qt's report
    /// of the end comes in); its group hears of it once the current pass of
    /// the event loop is over.
    void drop(Client& client, const QString& why);
    /// The client as log lines name it: its member's name, quoted, or the
    /// address of a connection without a login.
    static QString who(const Client& client);

    static QByteArray compact(const QJsonObject& obj);
    static QJsonObject chat(const QString& subType, const QString& from, const QString& to, const QString& extraData);
    static QJsonObject error(const QString& to, int code, const QString& text);

    QTcpServer* listener;
    /// Upgrades encrypted connections handed to it; it listens on nothing.
    QWebSocketServer* upgrader;
    QList<Opening> openings;
    QList<Client> clients;
    QList<QJsonObject> received;
    QList<qint64> receivedSizes;
    QStringList lines;
    /// Addresses whose further connections are closed at once, each told
    /// of by one line.
    QSet<QHostAddress> crowded;
    /// Set while every place for a connection without a login is taken,
    /// told of by one line.
    bool full = false;
    /// Bytes of `received` and of `lines` (two a character).
    qint64 receivedBytes = 0;
    qint64 lineBytes = 0;
    /// The socket whose text or read buffer is being handled: drop() must
    /// not delete it.
    QWebSocket* handled = nullptr;
    /// A call of forget_deleted() waits.
    bool forgetPending = false;
    /// Sum of what every client holds.
    qint64 queuedBytes = 0;
    /// The second of the log's bound: when it began, the lines written in
    /// it, and the lines not written.
    qint64 logSecondStartMs = 0;
    int logSecondLines = 0;
    int unwrittenLines = 0;
    QSslConfiguration tls;
    QElapsedTimer clock;
    Limits limits;
    NameBindings bindings{{limits.bindingsMax, limits.newNamesPerAddressMax}};
    /// Random for each server, so that its hashes tell nothing elsewhere.
    QByteArray salt;
    quint64 outgoingFrameSize = frameMax;
};

}  // namespace vx::test
