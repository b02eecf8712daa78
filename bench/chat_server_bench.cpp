// The test chat server against members that cost it the most: the
// stand-alone chatserver, started by the benchmark as a child process on
// 127.0.0.1, so that its memory is its own (/proc/<pid>/status of the child).
// Its members are bare sockets (Qt's, over TLS); none of them is a game.
//
// BM_ServerMemoryAfterLongNames: logins under distinct names of the longest
// kind the server takes (a group and a name of 64 characters each, all
// outside the Basic Multilingual Plane, so each takes two UTF-16 units), each
// connection closed as soon as it is welcomed, eight at a time. Reported:
// the server's resident memory (VmRSS) before and after, and the growth; the
// server binds each name to its password for good.
//
// BM_RoundTripDuringFlood: bench1:alice (on this thread) and bench1:bob (on
// a thread of its own, as each game reads in a process of its own) pass a
// short chat line to their group and back, again and again, while
// bench2:flood, on a thread of its own, sends 1000 chat lines of 1 MB to "*"
// (at most 4 MB of them waiting in its own socket), and bench3:frozen, on a
// thread of its own too, reads nothing at all. Reported: the median and the
// 90th percentile of the round trips from the flood's first line until alice
// has the last, how many there were, how long the flood took, the server's
// peak resident memory (VmHWM) above its resident memory before the flood,
// and whether the server dropped the frozen member. A run that loses a line
// prints the server's standard error.

#include "chatserver/TestCertificate.h"
#include "pair.h"
#include "support/ChatServerProcess.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QSemaphore>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QThread>
#include <QWebSocket>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr qint64 kWaitMs = 10000;
constexpr int kLongNames = 400;
constexpr int kLoginsAtOnce = 8;
constexpr int kFloodLines = 1000;
constexpr int kFloodLineBytes = 1000 * 1000;
constexpr qint64 kFloodInFlight = 4 * 1000 * 1000;
constexpr qint64 kFloodLimitMs = 120000;

/// Runs the event loop until `done` holds; false after `limitMs`.
bool spin_until(const std::function<bool()>& done, qint64 limitMs = kWaitMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

/// The value of a "Key:  value kB" line of /proc/<pid>/status, in MiB; -1
/// when the file or the line is missing.
double status_mib(qint64 pid, const std::string& key) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    const std::string prefix = key + ':';
    for (std::string line; std::getline(file, line);) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            return std::strtod(line.c_str() + prefix.size(), nullptr) / 1024.0;
        }
    }
    return -1;
}

QString login_frame(const QString& name) {
    return QString(R"({"type":"LOGIN","subType":"login","from":"%1","to":"+","ident":0,"pw":"bench"})").arg(name);
}

QString chat_frame(const QString& to, const QString& text) {
    return QString(R"({"type":"CHAT","subType":"text","to":"%1","ident":0,"text":"%2","extraData":""})").arg(to, text);
}

bool is_welcome(const QString& text) { return text.contains(QLatin1String(R"("subType":"welcome")")); }

/// The stand-alone server with its certificate trusted by sockets made
/// afterwards; `error` names what kept it from listening.
class ServerChild {
public:
    ServerChild() {
        if (!dir.isValid()) {
            error = "no temporary folder";
            return;
        }
        const QString certPath = dir.filePath(QStringLiteral("server.pem"));
        process = std::make_unique<vx::test::ChatServerProcess>(
            QStringLiteral(VX_CHATSERVER_EXE), QStringList{"--port", "0", "--cert-out", certPath});
        const QList<QSslCertificate> certs = QSslCertificate::fromPath(certPath);
        if (process->port() == 0 || certs.isEmpty()) {
            error = "the chat server does not listen";
            return;
        }
        vx::test::TestCertificate::trust(certs.front());
        url = QUrl(QStringLiteral("wss://localhost:%1/ws/chat?sessid=play").arg(process->port()));
    }

    double mib(const char* key) const { return status_mib(process->pid(), key); }

    const char* error = nullptr;
    QUrl url;
    std::unique_ptr<vx::test::ChatServerProcess> process;

private:
    QTemporaryDir dir;
};

/// A member that logs in as soon as it is connected and counts what comes.
struct Member {
    QWebSocket socket;
    bool welcomed = false;
    std::function<void(const QString&)> onText;

    explicit Member(const QString& name) {
        QObject::connect(&socket, &QWebSocket::connected, &socket,
                         [this, name] { socket.sendTextMessage(login_frame(name)); });
        QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket, [this](const QString& text) {
            if (!welcomed && is_welcome(text)) {
                welcomed = true;
            } else if (onText) {
                onText(text);
            }
        });
    }
};

/// A member on a thread of its own; `start` runs there once it is
/// connected, and may block that thread.
class MemberThread {
public:
    MemberThread(const QUrl& url, const QString& name, std::function<void(Member&)> start) {
        thread.start();
        anchor.moveToThread(&thread);
        QMetaObject::invokeMethod(
            &anchor,
            [this, url, name, start] {
                member = std::make_unique<Member>(name);
                QObject::connect(&member->socket, &QWebSocket::textMessageReceived, &member->socket,
                                 [this, start](const QString& text) {
                                     if (is_welcome(text) && !welcomed.exchange(true)) {
                                         start(*member);
                                     }
                                 });
                member->socket.open(url);
            },
            Qt::BlockingQueuedConnection);
    }

    /// From now on its thread waits, and reads nothing, until the member ends.
    void freeze() {
        QMetaObject::invokeMethod(&anchor, [this] { thaw.acquire(); });
    }

    ~MemberThread() {
        thaw.release();
        QMetaObject::invokeMethod(&anchor, [this] { member.reset(); }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }

    MemberThread(const MemberThread&) = delete;
    MemberThread& operator=(const MemberThread&) = delete;

    std::atomic<bool> welcomed{false};

private:
    QSemaphore thaw;
    QThread thread;
    QObject anchor;
    std::unique_ptr<Member> member;
};

/// A name of `length` characters outside the Basic Multilingual Plane
/// (CJK Extension B), the last ones telling `index`.
QString wide_name(int length, int index) {
    QString name;
    for (int i = 0; i < length; ++i) {
        const char32_t letter =
            i < length - 3 ? U'\U00020000' : U'\U00020000' + ((index >> (4 * (length - 1 - i))) & 0xF);
        name += QString::fromUcs4(&letter, 1);
    }
    return name;
}

void BM_ServerMemoryAfterLongNames(benchmark::State& state) {
    ServerChild server;
    if (server.error != nullptr) {
        state.SkipWithError(server.error);
        return;
    }
    const QString group = wide_name(64, 0);
    for (auto _ : state) {
        const double beforeMib = server.mib("VmRSS");
        for (int first = 0; first < kLongNames; first += kLoginsAtOnce) {
            std::vector<std::unique_ptr<Member>> batch;
            for (int i = first; i < first + kLoginsAtOnce && i < kLongNames; ++i) {
                batch.push_back(std::make_unique<Member>(group + ':' + wide_name(64, i)));
                batch.back()->socket.open(server.url);
            }
            const bool welcomed = spin_until([&] {
                return std::all_of(batch.begin(), batch.end(), [](const auto& m) { return m->welcomed; });
            });
            for (auto& member : batch) {
                member->socket.close();
            }
            spin_until([&] {
                return std::all_of(batch.begin(), batch.end(), [](const auto& m) {
                    return m->socket.state() == QAbstractSocket::UnconnectedState;
                });
            });
            if (!welcomed) {
                state.SkipWithError("a login was not welcomed");
                return;
            }
        }
        // The server forgets a connection once its end is reported.
        spin_until([] { return false; }, 500);
        const double afterMib = server.mib("VmRSS");
        state.counters["before_mb"] = beforeMib;
        state.counters["after_mb"] = afterMib;
        state.counters["growth_mb"] = afterMib - beforeMib;
    }
}

void BM_RoundTripDuringFlood(benchmark::State& state) {
    ServerChild server;
    if (server.error != nullptr) {
        state.SkipWithError(server.error);
        return;
    }
    for (auto _ : state) {
        // Each member reads on a thread of its own, as each game would in a
        // process of its own; bob answers each short line of alice's.
        Member alice(QStringLiteral("bench1:alice"));
        alice.socket.open(server.url);
        MemberThread bob(server.url, QStringLiteral("bench1:bob"), [](Member& member) {
            member.onText = [&member](const QString& text) {
                if (text.size() < 1000 && text.contains(QLatin1String("\"text\":\"ping "))) {
                    const QString id = text.section(QLatin1String("\"text\":\"ping "), 1).section(u'"', 0, 0);
                    member.socket.sendTextMessage(chat_frame(QStringLiteral("#"), QStringLiteral("pong ") + id));
                }
            };
        });
        MemberThread frozen(server.url, QStringLiteral("bench3:frozen"), [](Member&) {});
        if (!spin_until([&] { return alice.welcomed && bob.welcomed && frozen.welcomed; })) {
            state.SkipWithError("the members were not welcomed");
            return;
        }
        frozen.freeze();

        // Alice counts the flood's lines.
        std::atomic<int> floodSent{0};
        int floodSeen = 0;
        int answered = -1;
        alice.onText = [&](const QString& text) {
            if (text.size() >= 1000) {
                ++floodSeen;
            } else if (text.contains(QLatin1String("\"text\":\"pong "))) {
                answered = text.section(QLatin1String("\"text\":\"pong "), 1).section(u'"', 0, 0).toInt();
            }
        };
        const double startMib = server.mib("VmRSS");

        const QString line = chat_frame(QStringLiteral("*"), QString(kFloodLineBytes, u'x'));
        MemberThread flood(server.url, QStringLiteral("bench2:flood"), [&floodSent, line](Member& member) {
            // Only a few lines wait in its own socket: it sends as fast as the server takes them.
            auto inFlight = std::make_shared<qint64>(0);
            const auto topUp = [&floodSent, line, inFlight, &member] {
                while (floodSent < kFloodLines && *inFlight < kFloodInFlight) {
                    member.socket.sendTextMessage(line);
                    *inFlight += line.size();
                    ++floodSent;
                }
            };
            QObject::connect(&member.socket, &QWebSocket::bytesWritten, &member.socket,
                             [inFlight, topUp](qint64 bytes) {
                                 *inFlight = std::max<qint64>(0, *inFlight - bytes);
                                 topUp();
                             });
            topUp();
        });
        if (!spin_until([&] { return flood.welcomed.load(); })) {
            state.SkipWithError("the flood's member was not welcomed");
            return;
        }

        std::vector<double> micros;
        QElapsedTimer floodClock;
        floodClock.start();
        spin_until([&] { return floodSent > 0; });
        bool lost = false;
        for (int id = 0; floodSeen < kFloodLines && floodClock.elapsed() < kFloodLimitMs; ++id) {
            const auto start = std::chrono::steady_clock::now();
            alice.socket.sendTextMessage(chat_frame(QStringLiteral("#"), QStringLiteral("ping %1").arg(id)));
            if (!spin_until([&] { return answered == id; }, kFloodLimitMs)) {
                lost = true;
                break;
            }
            micros.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
        const double floodS = static_cast<double>(floodClock.elapsed()) / 1e3;
        if (lost || floodSeen < kFloodLines) {
            std::fprintf(stderr, "sent %d, seen %d, round trips %zu\n%s", floodSent.load(), floodSeen, micros.size(),
                         server.process->errors().constData());
            state.SkipWithError("a round trip or a flood line was lost");
            return;
        }
        std::sort(micros.begin(), micros.end());
        state.counters["median_ms"] = vx::bench::median(micros) / 1e3;
        state.counters["p90_ms"] = micros[micros.size() * 9 / 10] / 1e3;
        state.counters["round_trips"] = static_cast<double>(micros.size());
        state.counters["flood_s"] = floodS;
        state.counters["peak_above_start_mb"] = server.mib("VmHWM") - startMib;
        state.counters["frozen_dropped"] = server.process->errors().contains("'bench3:frozen' dropped: ") ? 1 : 0;
    }
}

}  // namespace

BENCHMARK(BM_ServerMemoryAfterLongNames)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_RoundTripDuringFlood)->Unit(benchmark::kSecond)->Iterations(1);
