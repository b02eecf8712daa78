#pragma once
// What the benchmarks of the game window's chat share: the test chat server
// on a thread of its own (so its writing never counts as the window's) that
// the game window connects to, a fresh game window logged in to it, chat
// frames, and the longest stall of the GUI thread's event loop.

#include "kestrun/v5/Window.h"
#include "vx/qt/GPanel.h"
#include "vx/qt/guitools/GGui.h"
#include "vx/tools/GSettings.h"

#include "chatserver/ChatServer.h"
#include "chatserver/TestCertificate.h"

#include "spin_until.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

namespace vx::bench {

/// The test chat server on a thread of its own; every call runs there.
class ServerThread {
public:
    explicit ServerThread(const vx::test::TestCertificate& cert) {
        thread.start();
        anchor.moveToThread(&thread);
        QMetaObject::invokeMethod(
            &anchor,
            [this, &cert] {
                server = std::make_unique<vx::test::ChatServer>(cert.certificate, cert.key);
                listening = server->listen(0);
                port = server->port();
            },
            Qt::BlockingQueuedConnection);
    }

    ~ServerThread() {
        QMetaObject::invokeMethod(&anchor, [this] { server.reset(); }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }

    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;

    /// Queues the whole burst on the server's thread at once.
    void burst(const QString& member, const QStringList& frames) {
        QMetaObject::invokeMethod(&anchor, [this, member, frames] {
            for (const QString& frame : frames) {
                server->send_text(member, frame);
            }
        });
    }

    bool listening = false;
    quint16 port = 0;

private:
    QThread thread;
    QObject anchor;
    std::unique_ptr<vx::test::ChatServer> server;
};

/// The server on 127.0.0.1 that game windows built while it lives connect
/// to; `error` names what kept it from listening.
class LocalChatServer {
public:
    LocalChatServer() {
        vx::qt::set_res_prefix(QStringLiteral(":/zr/shared-res"));
        // Sockets copy the default TLS configuration when they are made, so
        // the server's certificate is trusted before a window exists.
        const vx::test::TestCertificate& cert = vx::test::TestCertificate::trusted();
        if (!cert.is_valid()) {
            error = "no test certificate (openssl)";
            return;
        }
        thread = std::make_unique<ServerThread>(cert);
        if (!thread->listening) {
            error = "the test server does not listen";
            return;
        }
        // A window takes the local server's URL when it is built.
        qputenv("KESTRUN_LOCAL_PORT", QByteArray::number(thread->port));
    }

    ~LocalChatServer() { qunsetenv("KESTRUN_LOCAL_PORT"); }

    LocalChatServer(const LocalChatServer&) = delete;
    LocalChatServer& operator=(const LocalChatServer&) = delete;

    void burst(const QString& member, const QStringList& frames) { thread->burst(member, frames); }

    const char* error = nullptr;

private:
    std::unique_ptr<ServerThread> thread;
};

/// A game window on fresh settings, shown at 1000 x 600 with its chat panel
/// open, as a member logs in to the local chat server. It counts the chat
/// text frames it has handled.
class ChatWindow {
public:
    ChatWindow() {
        window.setup();
        window.panControl->setVisible(true);
        window.resize(1000, 600);
        window.show();
        // Runs after the window's own handler of the same frame.
        window.webSocket.listener_json += [this](const QJsonObject& obj) {
            const QString subType = obj.value(QLatin1String("subType")).toString();
            welcomed = welcomed || subType == QLatin1String("welcome");
            texts += subType == QLatin1String("text") ? 1 : 0;
        };
    }

    ~ChatWindow() {
        window.disconnect();
        window.close();
    }

    ChatWindow(const ChatWindow&) = delete;
    ChatWindow& operator=(const ChatWindow&) = delete;

    /// Logs in to the local server as `member` and lets the window settle;
    /// false when no welcome came.
    bool log_in(const QString& member) {
        window.post_after_ini(member, QStringLiteral("bench-pw"), QStringLiteral("localhost"), true);
        if (!spin_until([this] { return welcomed; })) {
            return false;
        }
        spin_until([] { return false; }, 200);
        return true;
    }

    static bool fresh_settings() {
        vx::qt::GSettings::instance().clear_config();
        return true;
    }

    // Before the window: the store is emptied before the window reads it,
    // and the counters outlive the socket's listener that writes into them.
    bool freshSettings = fresh_settings();
    bool welcomed = false;
    long texts = 0;
    kestrun::v5::Window window;
};

/// A chat text frame as the server passes a member's line on.
inline QJsonObject chat_object(const QString& from, int ident, const QString& text) {
    return {{"type", "CHAT"}, {"subType", "text"}, {"from", from},       {"to", "#"},
            {"ident", ident}, {"text", text},      {"extraData", ""}};
}

inline QString chat_frame(const QString& from, int ident, const QString& text) {
    return QString::fromUtf8(QJsonDocument(chat_object(from, ident, text)).toJson(QJsonDocument::Compact));
}

/// `length` characters of words and blanks, all ASCII, so a frame carries
/// them unescaped, one byte each.
inline QString words(int length) {
    const QString unit = QStringLiteral("lorem ipsum dolor sit amet ");
    QString text;
    text.reserve(length + unit.size());
    while (text.size() < length) {
        text += unit;
    }
    text.truncate(length);
    return text;
}

/// The widest gap between two ticks of a 1 ms timer on the GUI thread since
/// the last restart: how long the event loop was blocked at most.
class StallMeter {
public:
    StallMeter() {
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [this] { worstMs = std::max(worstMs, sinceTick.restart()); });
    }

    void restart() {
        worstMs = 0;
        sinceTick.start();
        ticker.start();
    }

    /// Stops the ticks; the gap since the last one counts too, since a loop
    /// that ends on a stall never ticks after it.
    qint64 stop() {
        ticker.stop();
        worstMs = std::max(worstMs, sinceTick.elapsed());
        return worstMs;
    }

private:
    QTimer ticker;
    QElapsedTimer sinceTick;
    qint64 worstMs = 0;
};

}  // namespace vx::bench
