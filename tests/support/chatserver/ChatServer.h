#pragma once
// The chat-and-play server for tests: a secure WebSocket server on
// 127.0.0.1 that accepts the path "/ws/chat" with the query "sessid=play".
//
// - "LOGIN" to "+" makes the sender ("group:name") a member of its group;
//   the newcomer gets a "CHAT"/"welcome" to its name listing the members
//   present in "extraData" (", " between names), the others a "CHAT"/"join"
//   from it.
// - A name belongs to the password ("pw") it first logged in with, for as
//   long as the server runs; the name is bound to a salted hash of it (only
//   to_server() keeps the newest LOGINs as they came, for tests).
// - A LOGIN is refused when the connection is logged in already, when the
//   name is not "group:name" (exactly one ':', a group and a name that are
//   not empty, no ',', which separates the names of a member list; so "+",
//   "#" and "*" are refused too), when it holds a control or format
//   character (Unicode categories Cc, Cf, Zl, Zp, or half a surrogate pair),
//   when a member holds the name or when it belongs to another password. A
//   member is forgotten as soon as its connection ends, so its name is free
//   again for a reconnect with its password at once. A refused connection
//   gets an "ERROR" from "+" to the name it claimed, with code loginRefused
//   and a text saying why; nothing is announced, and it stays open to try
//   again. Names appear in texts and log lines escaped (see escaped()).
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
//   message that would not fit into one frame is not passed on.
// - A message over messageMax bytes is never handed on: its sender is
//   disconnected with the close code 1009 (too much data), and one line on
//   standard error names it; one line each tells of a refused login and of
//   a greeting or message not passed on.
// - The newest messages to "+" are recorded (see to_server()).
// - send_ping() sends "PING" to every member; their "BRELK" answers go to
//   "+" and are recorded like any other.
//
// Written against Qt only, so it shares no code with the client it tests.

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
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
    /// The largest message a member may send, in bytes.
    static constexpr quint64 messageMax = 1024 * 1024;
    /// The frames the server sends are at most this many bytes, above any
    /// message it passes on: re-written, a message of messageMax bytes grows
    /// to at most 6 times that (Qt's JSON parser takes a control character
    /// in a string unescaped, and writes it as "\u0001", six bytes for one;
    /// a number such as "1e18" grows four times, to "1000000000000000000"),
    /// and the sender's name put into "from", from a LOGIN of at most
    /// messageMax bytes, adds at most messageMax. The game takes frames of up
    /// to 16 MiB.
    static constexpr quint64 frameMax = 8 * messageMax;
    /// How many of the newest objects addressed to "+" to_server() keeps:
    /// more than the LOGINs, BRELKs and points messages any test looks for,
    /// and at most 32 MiB (32 messages of messageMax).
    static constexpr int toServerKept = 32;
    /// The code of the "ERROR" that refuses a login.
    static constexpr int loginRefused = 1;
    /// The code of the "ERROR" that refuses to pass on a "welcome", "join" or
    /// "bye" from a member.
    static constexpr int greetingRefused = 2;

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

    /// The newest toServerKept objects addressed to "+", in arrival order: of
    /// a connection that has not logged in, only its LOGINs.
    const QList<QJsonObject>& to_server() const { return received; }
    /// The members of a group in login order.
    QStringList members(const QString& group) const;
    int connection_count() const { return static_cast<int>(clients.size()); }
    /// The lines written to standard error, in order.
    const QStringList& log() const { return lines; }

    /// `name` as texts and log lines show it: every control, format or
    /// otherwise unprintable character as "\u{XXXX}", so that a name cannot
    /// add a line to the log.
    static QString escaped(const QString& name);

private:
    struct Client {
        QWebSocket* socket = nullptr;
        QString member;
        QString group;
    };

    void on_new_connection();
    void on_text(QWebSocket* socket, const QString& text);
    void on_gone(QWebSocket* socket);
    void login(QWebSocket* socket, const QJsonObject& obj);
    /// Why `client` may not log in as `member` with the password of this
    /// hash; empty when it may.
    QString login_refusal(const Client& client, const QString& member, const QByteArray& passwordHash) const;
    QByteArray password_hash(const QString& member, const QString& password) const;
    /// Refuses a greeting from a member; false when `obj` is none.
    bool refuse_greeting(const Client& sender, const QJsonObject& obj, const QString& to);
    void record(const QJsonObject& obj);
    void relay(const Client& sender, const QJsonObject& obj, const QString& to);
    Client* find(QWebSocket* socket);
    /// A line on standard error, kept for log().
    void note(const QString& line);

    static QJsonObject chat(const QString& subType, const QString& from, const QString& to, const QString& extraData);
    static QJsonObject error(const QString& to, int code, const QString& text);
    static void send(QWebSocket* socket, const QJsonObject& obj);

    QWebSocketServer* server;
    QList<Client> clients;
    QList<QJsonObject> received;
    QStringList lines;
    /// The hash of the password each name first logged in with.
    QHash<QString, QByteArray> owners;
    /// Random for each server, so that its hashes tell nothing elsewhere.
    QByteArray salt;
    quint64 outgoingFrameSize = frameMax;
};

}  // namespace vx::test
