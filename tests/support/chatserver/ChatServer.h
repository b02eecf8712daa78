#pragma once
// The chat-and-play server for tests: a secure WebSocket server on
// 127.0.0.1 that accepts the path "/ws/chat" with the query "sessid=play".
//
// - "LOGIN" to "+" makes the sender ("group:name") a member of its group;
//   the newcomer gets a "CHAT"/"welcome" listing the members present in
//   "extraData" (", " between names), the others a "CHAT"/"join" from it.
// - A member that leaves makes the others get "CHAT"/"bye" from it.
// - Messages to "#" go to the other members of the sender's group, to "*"
//   to every other member, never back to the sender.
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

    /// Every object addressed to "+", in arrival order.
    const QList<QJsonObject>& to_server() const { return received; }
    /// The members of a group in login order.
    QStringList members(const QString& group) const;
    int connection_count() const { return static_cast<int>(clients.size()); }

private:
    struct Client {
        QWebSocket* socket = nullptr;
        QString member;
        QString group;
    };

    void on_new_connection();
    void on_text(QWebSocket* socket, const QString& text);
    void on_gone(QWebSocket* socket);
    void login(Client& client, const QString& member);
    void relay(const Client& sender, const QString& text, bool groupOnly);
    Client* find(QWebSocket* socket);

    static QJsonObject chat(const QString& subType, const QString& from, const QString& to, const QString& extraData);
    static void send(QWebSocket* socket, const QJsonObject& obj);

    QWebSocketServer* server;
    QList<Client> clients;
    QList<QJsonObject> received;
};

}  // namespace vx::test
