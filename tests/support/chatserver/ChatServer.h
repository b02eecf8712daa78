#pragma once
// The chat-and-play server for tests, and for players on a LAN: a secure
// WebSocket server on the address it is told that accepts the path
// "/ws/chat" with the query "sessid=play". ServerCore makes its decisions;
// this class carries them out on Qt's sockets, with what only sockets have
// around them: Admission (connections without a login), Allowance (rate),
// MemoryBudget (what connections hold) and ServerLog (the bounded log).
// Written against Qt and ICU only; it shares with the client it tests only
// the rule for names, so that the two cannot disagree on one.

#include "chatserver/Admission.h"
#include "chatserver/Allowance.h"
#include "chatserver/ConnectionId.h"
#include "chatserver/MemberName.h"
#include "chatserver/MemoryBudget.h"
#include "chatserver/NameBindings.h"
#include "chatserver/ServerCore.h"
#include "chatserver/ServerLimits.h"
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
    /// See ServerCore. A member that sends a message over messageMax bytes
    /// is disconnected with the close code 1009 (too much data), and one
    /// line names it.
    static constexpr quint64 messageMax = ServerCore::messageMax;
    static constexpr quint64 frameMax = ServerCore::frameMax;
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
    /// The codes of the "ERROR"s that refuse a login, and a greeting from a
    /// member (see ServerCore).
    static constexpr int loginRefused = ServerCore::loginRefused;
    static constexpr int greetingRefused = ServerCore::greetingRefused;

    /// What the server holds for its connections at most; tests lower it.
    using Limits = ServerLimits;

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

    /// A "PING" to every member at once.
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
    void set_clock(NameBindings::Clock clock) { core.set_clock(std::move(clock)); }

    /// The newest toServerKept objects addressed to "+", in arrival order: of
    /// a connection that has not logged in, only its LOGINs.
    const QList<QJsonObject>& to_server() const { return received; }
    /// The members of a group in login order.
    QStringList members(const QString& group) const { return core.names(group); }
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
    /// What a connection sent that counts against its rate.
    enum class Sent { message, ping };
    /// Whether `client` may send `bytes` to `receivers`: takes it from its
    /// allowance, or tells of a run over the rate and, at its end, closes
    /// the connection (a ping's connection once Qt is done with the ping).
    bool within_rate(Client& client, qint64 bytes, int receivers, Sent sent);
    /// Tells the group of a connection that has gone.
    void say_bye(ConnectionId id);
    /// A sign of life of connection `id`.
    void heard(ConnectionId id);
    void on_watch_due();
    /// Fires the watch timer when the core has something due next.
    void arm_watch();
    /// Carries out what the core decided.
    void apply(const ServerCore::Acts& acts);
    /// Passes a member's message on, within the memory budget.
    void relay(const ServerCore::Relay& relay);
    /// Keeps `obj`, which came in `bytes` of UTF-8.
    void record(const QJsonObject& obj, qint64 bytes);
    Client* find(ConnectionId id);
    /// A line on standard error, kept for log(), within the log's bound
    /// unless written `always`.
    void note(const QString& line, Line kind = Line::bounded);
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
    qint64 held_besides() const { return receivedBytes + serverLog.bytes() + core.held(); }
    /// Aborts `client` at once and deletes its socket, unless its own
    /// signal is being handled (then the server forgets it when Qt's report
    /// of the end comes in); its group hears of it once the current pass of
    /// the event loop is over. A `why` that is not empty makes a line.
    void drop(Client& client, const QString& why);
    /// The client as log lines name it: its member's name, quoted, or the
    /// address of a connection without a login.
    QString who(const Client& client) const;

    QTcpServer* listener;
    /// Upgrades encrypted connections handed to it; it listens on nothing.
    QWebSocketServer* upgrader;
    /// Fires when the core has something due.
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
    ServerCore core;
    Admission admission;
    Allowance::Bounds rate;
    MemoryBudget budget;
    ServerLog serverLog;
};

}  // namespace vx::test
