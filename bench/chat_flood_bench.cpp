// A chat flood into the game window: the test chat server (on 127.0.0.1, in
// this process but on a thread of its own, so its writing never counts as
// the window's) sends a burst of chat frames to a shown game window, with
// its chat panel open, that logged in to it. Every iteration floods a fresh
// window with 1000 frames and another with 10 000, so both sizes see the
// same machine load. Reported: the time until the window has handled the
// last frame of each burst, their ratio, the longest stall of the window's
// event loop (the widest gap between two ticks of a 1 ms timer on the GUI
// thread), and how many frames of the large burst were handled.

#include "pair.h"

#include "kestrun/v5/Window.h"
#include "vx/qt/GPanel.h"
#include "vx/qt/components/GListView.h"
#include "vx/qt/guitools/GGui.h"
#include "vx/tools/GSettings.h"

#include "chatserver/ChatServer.h"
#include "chatserver/TestCertificate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

constexpr int kSmallBurst = 1000;
constexpr int kLargeBurst = 10000;
constexpr int kWaitMs = 5000;
/// Far beyond any sound figure; only a frozen window reaches it.
constexpr qint64 kBurstLimitMs = 600000;

const QString kTalker = QStringLiteral("bench:talker");

/// Runs the window's event loop until `done` holds; false after `limitMs`.
bool spin_until(const std::function<bool()>& done, qint64 limitMs = kWaitMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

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

QStringList chat_frames(int count) {
    QStringList frames;
    frames.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QJsonObject frame{{"type", "CHAT"}, {"subType", "text"},           {"from", kTalker}, {"to", "#"},
                                {"ident", i},     {"text", QString("line %1").arg(i)}, {"extraData", ""}};
        frames.append(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
    }
    return frames;
}

struct Burst {
    double ms = 0;
    qint64 stallMs = 0;
    long handled = 0;
    bool ok = false;
};

/// A fresh window logs in as `member`, then `frames` arrive in one burst.
Burst flood(ServerThread& server, const QString& member, const QStringList& frames) {
    Burst result;
    // Declared before the window, whose socket's listener writes into them.
    bool welcomed = false;
    long handled = 0;
    vx::qt::GSettings::instance().clear_config();
    kestrun::v5::Window window;
    window.setup();
    window.panControl->setVisible(true);
    window.resize(1000, 600);
    window.show();

    // Runs after the window's own handler of the same frame.
    window.webSocket.listener_json += [&](const QJsonObject& obj) {
        const QString subType = obj.value(QLatin1String("subType")).toString();
        welcomed = welcomed || subType == QLatin1String("welcome");
        handled += subType == QLatin1String("text") ? 1 : 0;
    };
    window.post_after_ini(member, QStringLiteral("bench-pw"), QStringLiteral("localhost"), true);
    if (!spin_until([&] { return welcomed; })) {
        return result;
    }
    spin_until([] { return false; }, 200);

    qint64 stallMs = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] { stallMs = std::max(stallMs, sinceTick.restart()); });

    const long total = static_cast<long>(frames.size());
    QElapsedTimer clock;
    clock.start();
    sinceTick.start();
    ticker.start();
    server.burst(member, frames);
    const bool done = spin_until([&] { return handled >= total; }, kBurstLimitMs);
    result.ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    ticker.stop();

    const int rows = window.listChat->model()->rowCount();
    const QString lastLine = kTalker + ":line " + QString::number(total - 1);
    result.ok = done && rows > 0 && window.listChat->string_at(rows - 1) == lastLine;
    result.stallMs = stallMs;
    result.handled = handled;
    window.disconnect();
    window.close();
    return result;
}

void BM_ChatFloodIntoWindow(benchmark::State& state) {
    vx::bench::quiet_log(vx::log::LEVEL_INFO);
    vx::qt::set_res_prefix(QStringLiteral(":/zr/shared-res"));
    // Sockets copy the default TLS configuration when they are made, so the
    // server's certificate is trusted before the window exists.
    const vx::test::TestCertificate& cert = vx::test::TestCertificate::trusted();
    if (!cert.is_valid()) {
        state.SkipWithError("no test certificate (openssl)");
        return;
    }
    ServerThread server(cert);
    if (!server.listening) {
        state.SkipWithError("the test server does not listen");
        return;
    }
    // The window takes the local server's URL when it is built.
    qputenv("KESTRUN_LOCAL_PORT", QByteArray::number(server.port));
    const QStringList small = chat_frames(kSmallBurst);
    const QStringList large = chat_frames(kLargeBurst);

    double smallMs = 0;
    double largeMs = 0;
    qint64 worstStallMs = 0;
    long handledLarge = kLargeBurst;
    int round = 0;
    for (auto _ : state) {
        const Burst a = flood(server, QString("bench:small%1").arg(round), small);
        const Burst b = flood(server, QString("bench:large%1").arg(round), large);
        ++round;
        if (!a.ok || !b.ok) {
            state.SkipWithError("a burst was not handled to its last frame");
            break;
        }
        state.SetIterationTime((a.ms + b.ms) / 1e3);
        smallMs += a.ms;
        largeMs += b.ms;
        worstStallMs = std::max({worstStallMs, a.stallMs, b.stallMs});
        handledLarge = std::min(handledLarge, b.handled);
    }
    qunsetenv("KESTRUN_LOCAL_PORT");
    if (round == 0) {
        return;
    }
    state.counters["ms_1000"] = smallMs / round;
    state.counters["ms_10000"] = largeMs / round;
    state.counters["ratio"] = smallMs > 0 ? largeMs / smallMs : 0;
    state.counters["max_stall_ms"] = static_cast<double>(worstStallMs);
    state.counters["handled_10000"] = static_cast<double>(handledLarge);
}

}  // namespace

BENCHMARK(BM_ChatFloodIntoWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
