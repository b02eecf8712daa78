// The loopback round trip of a play message between two players: alice's
// PLAY ball message goes through the test chat server (on 127.0.0.1, in this
// process) to bob, whose answer goes back the same way. Both clients are the
// game's own sockets over TLS. Reported per round trip: the median and the
// 90th percentile in microseconds.

#include "pair.h"

#include "vx/net/GLogin.h"
#include "vx/net/GPlay.h"
#include "vx/net/GWebSocket.h"

#include "chatserver/ChatServer.h"
#include "chatserver/TestCertificate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>
#include <vector>

namespace {

constexpr int kWaitMs = 4000;

/// Runs the event loop until `done` holds; false after `kWaitMs`.
bool spin_until(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > kWaitMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

/// A logged-in player that counts the play messages reaching it.
struct Client {
    vx::net::GWebSocket socket;
    QString user;
    bool welcomed = false;
    long plays = 0;

    explicit Client(QString name) : user(std::move(name)) {
        socket.listener_json += [this](const QJsonObject& obj) {
            const QString type = obj.value(QLatin1String("type")).toString();
            if (type == QLatin1String("PLAY")) {
                ++plays;
            } else if (type == QLatin1String("CHAT") &&
                       obj.value(QLatin1String("subType")).toString() == QLatin1String("welcome")) {
                welcomed = true;
            }
        };
    }

    bool join(const QUrl& url) {
        socket.open(url);
        if (!spin_until([this] { return socket.is_connected(); })) {
            return false;
        }
        vx::net::GLogin login;
        login.from = user;
        login.to = QStringLiteral("+");
        login.pw = QStringLiteral("bench-") + user;
        login.send(socket);
        return spin_until([this] { return welcomed; });
    }

    void send_ball(int i) {
        vx::net::GPlay play = vx::net::GPlay::from_args(user, QStringLiteral("#"), QStringLiteral("kestrun"));
        play.set_ball({static_cast<float>(i % 300), 40.0f}, {0.6f, -0.8f}, 3.75f);
        play.send(socket);
    }
};

void BM_PlayRoundTrip(benchmark::State& state) {
    vx::bench::quiet_log();
    // Sockets copy the default TLS configuration when they are made, so the
    // server's certificate is trusted before the players exist.
    const vx::test::TestCertificate& cert = vx::test::TestCertificate::trusted();
    if (!cert.is_valid()) {
        state.SkipWithError("no test certificate (openssl)");
        return;
    }
    vx::test::ChatServer server(cert.certificate, cert.key);
    if (!server.listen(0)) {
        state.SkipWithError("the test server does not listen");
        return;
    }
    Client alice(QStringLiteral("bench:alice"));
    Client bob(QStringLiteral("bench:bob"));
    if (!alice.join(server.url()) || !bob.join(server.url())) {
        state.SkipWithError("the players do not reach the test server");
        return;
    }

    using Clock = std::chrono::steady_clock;
    std::vector<double> micros;
    int i = 0;
    for (auto _ : state) {
        const long aliceBefore = alice.plays;
        const long bobBefore = bob.plays;
        const auto start = Clock::now();
        alice.send_ball(i);
        const bool there = spin_until([&] { return bob.plays > bobBefore; });
        bob.send_ball(i);
        const bool back = there && spin_until([&] { return alice.plays > aliceBefore; });
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        if (!back) {
            state.SkipWithError("a play message was lost");
            break;
        }
        state.SetIterationTime(us / 1e6);
        micros.push_back(us);
        ++i;
    }
    if (micros.empty()) {
        return;
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p90_us"] = micros[micros.size() * 9 / 10];
    alice.socket.close();
    bob.socket.close();
}

}  // namespace

BENCHMARK(BM_PlayRoundTrip)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);
