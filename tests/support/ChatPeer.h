#pragma once
// A bare member of a chat server's group, logged in over the framework's
// own socket, that records every object reaching it.

#include "support/test_env.h"
#include "vx/net/GLogin.h"
#include "vx/net/GWebSocket.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

namespace vx::test {

struct ChatPeer {
    vx::net::GWebSocket socket;
    QList<QJsonObject> objects;

    ChatPeer() {
        socket.listener_json += [this](const QJsonObject& obj) { objects.append(obj); };
    }

    /// Connects, logs in as `user` and waits for the server's welcome.
    bool login(const QUrl& url, const QString& user, int timeoutMs = 5000) {
        socket.open(url);
        if (!wait_until([this] { return socket.is_connected(); }, timeoutMs)) {
            return false;
        }
        vx::net::GLogin login;
        login.from = user;
        login.to = "+";
        login.pw = "pw-peer";
        login.send(socket);
        return wait_until([this] { return count("CHAT", "welcome") == 1; }, timeoutMs);
    }

    static QString payload_cmd(const QJsonObject& obj) {
        return obj.value("payload").toObject().value("cmd").toString();
    }

    /// Objects of `type` whose play command ("PLAY") or subtype (any other
    /// type) is `what`.
    int count(const QString& type, const QString& what) const {
        int n = 0;
        for (const QJsonObject& obj : objects) {
            if (obj.value("type").toString() != type) {
                continue;
            }
            const QString key = type == "PLAY" ? payload_cmd(obj) : obj.value("subType").toString();
            n += key == what ? 1 : 0;
        }
        return n;
    }
};

}  // namespace vx::test
