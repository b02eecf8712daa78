#pragma once
// The chat-and-play server for tests: a secure WebSocket server on
// 127.0.0.1 that accepts the path "/ws/chat" with the query "sessid=play".
//
// - "LOGIN" to "+" makes the sender ("group:name") a member of its group;
//   the newcomer gets a "CHAT"/"welcome" to its name listing the members
//   present in "extraData" (", " between names), the others a "CHAT"/"join"
//   from it.
// - A LOGIN is refused when the connection is logged in already, when the
//   name is not "group:name" (exactly one ':', a group and a name that are
//   not empty, no ',', which separates the names of a member list; so "+",
//   "#" and "*" are refused too) or when a member holds the name. A member
//   is forgotten as soon as its connection ends, so its name is free again
//   for a reconnect at once. A refused connection gets an "ERROR" from "+"
//   to the name it claimed, with code 1 and a text saying why; nothing is
//   announced, and it stays open to try again.
// - A member that leaves makes the others get "CHAT"/"bye" from it.
// - Messages to "#" go to the other members of the sender's group, to "*"
//   to every other member, never back to the sender; the server vouches for
//   the sender: "from" is the sender's own name, whatever it wrote. Frames
//   of a connection that has not logged in, and frames that are no JSON
//   object, go nowhere.
// - A message over messageMax bytes is never handed on: its sender is
//   disconnected with the close code 1009 (too much data), and one line on
//   standard error names it.
// - Messages to "+" are recorded (see to_server()).
// - send_ping() sends "PING" to every member; their "BRELK" answers go to
//   "+" and are recorded like any other.
//
// Written against Qt only, so it shares no code with the client it tests.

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
    /// The code of the "ERROR" that refuses a login.
    static constexpr int loginRefused = 1;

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

    /// Frames to members are sent in pieces of at most this many bytes (Qt's
    /// default is 512 KiB); a test raises it to send one large frame.
    void set_outgoing_frame_size(quint64 bytes);

    /// Every object addressed to "+", in arrival order.
    const QList<QJsonObject>& to_server() const { return received; }
    /// The members of a group in login order.
    QStringList members(const QString& group) const;
    int connection_count() const { return static_cast<int>(clients.size()); }
    /// The lines written to standard error, in order.
    const QStringList& log() const { return lines; }

private:
    struct Client {
        QWebSocket* socket = nullptr;
        QString member;
        QString group;
    };

    void on_new_connection();
    void on_text(QWebSocket* socket, const QString& text);
    void on_gone(QWebSocket* socket);
    void login(QWebSocket* socket, const QString& member);
    /// Why `client` may not log in as `member`; empty when it may.
    QString login_refusal(const Client& client, const QString& member) const;
    void relay(const Client& sender, const QString& text, bool groupOnly);
    Client* find(QWebSocket* socket);
    /// A line on standard error, kept for log().
    void note(const QString& line);

    static QJsonObject chat(const QString& subType, const QString& from, const QString& to, const QString& extraData);
    static void send(QWebSocket* socket, const QJsonObject& obj);

    QWebSocketServer* server;
    QList<Client> clients;
    QList<QJsonObject> received;
    QStringList lines;
    quint64 outgoingFrameSize = 512 * 1024;
};

}  // namespace vx::test
