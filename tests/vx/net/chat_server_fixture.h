#pragma once
// The test chat server on 127.0.0.1 for each test, and members that talk to
// it over the framework's own socket, recording what reaches them.

#include "vx/net/GAbstractMessage.h"
#include "vx/net/GErrorMsg.h"
#include "vx/net/GLogin.h"
#include "vx/net/GMessage.h"
#include "vx/net/GWebSocket.h"

#include "chatserver/ChatServer.h"
#include "chatserver/TestCertificate.h"
#include "support/LoggedTest.h"
#include "support/test_env.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vx::test {

constexpr int chatWaitMs = 4000;

/// The text the server passes on for `message` from `sender`.
inline QByteArray passed_on(const vx::net::GAbstractMessage& message, const QString& sender) {
    QJsonObject obj;
    message.to_json(obj);
    obj.insert("from", sender);
    return QJsonDocument(obj).toJson(QJsonDocument::Compact);
}

inline vx::net::GMessage chat_line(const QString& from, const QString& to, const QString& text) {
    vx::net::GMessage chat;
    chat.subType = "text";
    chat.from = from;
    chat.to = to;
    chat.text = text;
    return chat;
}

/// A socket whose listeners record what reaches them, in order.
struct ChatClient {
    vx::net::GWebSocket socket;
    std::vector<std::string> events;
    std::vector<QString> texts;
    std::vector<QJsonObject> objects;
    std::vector<QAbstractSocket::SocketError> errors;
    std::vector<int> sslErrorCounts;
    /// Text frames received, and of them the ones that ended a message.
    int frames = 0;
    int lastFrames = 0;

    ChatClient() {
        QObject::connect(&socket, &QWebSocket::textFrameReceived, &socket, [this](const QString&, bool isLast) {
            ++frames;
            lastFrames += isLast ? 1 : 0;
        });
        socket.listener_connected += [this] { events.push_back("connected"); };
        socket.listener_disconnected += [this] { events.push_back("disconnected"); };
        socket.listener_text += [this](const QString& text) {
            events.push_back("text");
            texts.push_back(text);
        };
        socket.listener_json += [this](const QJsonObject& obj) {
            events.push_back("json");
            objects.push_back(obj);
        };
        socket.listener_socket_error += [this](const QAbstractSocket::SocketError& error) {
            events.push_back("error");
            errors.push_back(error);
        };
        socket.listener_ssl_errors += [this](const QList<QSslError>& list) {
            events.push_back("ssl");
            sslErrorCounts.push_back(static_cast<int>(list.size()));
        };
    }

    long count(const char* event) const { return std::count(events.begin(), events.end(), event); }

    bool open(const QUrl& url) {
        socket.open(url);
        return wait_until([this] { return socket.is_connected(); }, chatWaitMs);
    }

    /// The chat messages of this subtype received so far.
    std::vector<vx::net::GMessage> chats(const char* subType) const {
        std::vector<vx::net::GMessage> found;
        for (const QJsonObject& obj : objects) {
            const auto message = vx::net::GAbstractMessage::create_from_json(obj);
            if (message && message->is_GMessage() && message->subType == subType) {
                found.push_back(static_cast<const vx::net::GMessage&>(*message));
            }
        }
        return found;
    }

    /// A LOGIN with `password`, or "secret-<user>" without one.
    void send_login(const QString& user, const QString& password = QString()) {
        vx::net::GLogin login;
        login.from = user;
        login.to = "+";
        login.pw = password.isEmpty() ? "secret-" + user : password;
        login.send(socket);
    }

    bool login(const QString& user, const QString& password = QString()) {
        send_login(user, password);
        return wait_until([this] { return !chats("welcome").empty(); }, chatWaitMs);
    }

    /// The "ERROR" messages received so far.
    std::vector<vx::net::GErrorMsg> server_errors() const {
        std::vector<vx::net::GErrorMsg> found;
        for (const QJsonObject& obj : objects) {
            const auto message = vx::net::GAbstractMessage::create_from_json(obj);
            if (const auto* error = dynamic_cast<const vx::net::GErrorMsg*>(message.get())) {
                found.push_back(*error);
            }
        }
        return found;
    }
};

class ChatServerTest : public LoggedTest {
protected:
    static void SetUpTestSuite() {
        LoggedTest::SetUpTestSuite();
        // Trusted before any socket is built: sockets copy the default TLS
        // configuration when they are made.
        TestCertificate::trusted();
    }

    void SetUp() override {
        const TestCertificate& cert = TestCertificate::trusted();
        ASSERT_TRUE(cert.is_valid());
        server = std::make_unique<ChatServer>(cert.certificate, cert.key);
        ASSERT_TRUE(server->listen(0));
    }

    /// Sets the server's limits: the defaults, changed by `change`.
    void lower(const std::function<void(ChatServer::Limits&)>& change) {
        ChatServer::Limits limits;
        change(limits);
        server->set_limits(limits);
    }

    /// A and B in group1, S alone in group2; A has heard of B.
    bool log_in_two_groups(ChatClient& a, ChatClient& b, ChatClient& stranger) {
        return a.open(server->url()) && a.login("group1:A") && b.open(server->url()) && b.login("group1:B") &&
               stranger.open(server->url()) && stranger.login("group2:S") &&
               wait_until([&] { return !a.chats("join").empty(); }, chatWaitMs);
    }

    std::unique_ptr<ChatServer> server;
};

}  // namespace vx::test
