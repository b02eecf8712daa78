#pragma once
// What the benchmarks of the test chat server share: the stand-alone
// chatserver, started as a child process on 127.0.0.1 so that its memory is
// its own (/proc/<pid>/status of the child), members over Qt's WebSocket (on
// this thread or one of their own) and over bare TLS sockets (on a thread of
// their own, from a loopback address of the benchmark's choice), chat
// frames, and alice and bob, who pass a short line to their group and back.

#include "chatserver/TestCertificate.h"
#include "pair.h"
#include "proc_status.h"
#include "spin_until.h"
#include "support/ChatServerProcess.h"
#include "support/StrayConnection.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QMetaObject>
#include <QSemaphore>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace vx::bench::chat {

/// The server takes at most eight connections without a login from one
/// address: logins go in batches of that many.
constexpr int kLoginsAtOnce = 8;

using vx::bench::kWaitMs;
using vx::bench::spin_until;
using vx::test::StrayConnection;

/// 127.0.0.<last>: any address of 127.0.0.0/8 is loopback on Linux.
inline QHostAddress loopback(int last) { return QHostAddress(QStringLiteral("127.0.0.%1").arg(last)); }

/// The value of a "Key:  value kB" line of /proc/<pid>/status, in MiB; -1
/// when the file or the line is missing.
inline double status_mib(qint64 pid, const std::string& key) {
    return proc_mib("/proc/" + std::to_string(pid) + "/status", key);
}

inline QString login_frame(const QString& name) {
    return QString(R"({"type":"LOGIN","subType":"login","from":"%1","to":"+","ident":0,"pw":"bench"})").arg(name);
}

inline QString chat_frame(const QString& to, const QString& text) {
    return QString(R"({"type":"CHAT","subType":"text","to":"%1","ident":0,"text":"%2","extraData":""})").arg(to, text);
}

/// A chat line to `to` of `bytes` in all, its text filling what the rest leaves.
inline QString chat_frame_of(const QString& to, int bytes) {
    const int rest = static_cast<int>(chat_frame(to, QString()).size());
    return chat_frame(to, QString(std::max(0, bytes - rest), u'x'));
}

inline bool is_welcome(const QString& text) { return text.contains(QLatin1String(R"("subType":"welcome")")); }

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

    /// How many lines it wrote to standard error so far.
    qint64 log_lines() const { return process->errors().count('\n'); }

    const char* error = nullptr;
    QUrl url;
    std::unique_ptr<vx::test::ChatServerProcess> process;

private:
    QTemporaryDir dir;
};

/// False, and the benchmark skipped, when the server does not listen.
inline bool listening(const ServerChild& server, benchmark::State& state) {
    if (server.error != nullptr) {
        state.SkipWithError(server.error);
        return false;
    }
    return true;
}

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

/// Bare connections on a thread of their own, made, driven and ended there.
class StrayThread {
public:
    StrayThread() {
        thread.start();
        anchor.moveToThread(&thread);
    }

    ~StrayThread() {
        thaw.release();
        run([this] {
            timers.clear();
            strays.clear();
        });
        thread.quit();
        thread.wait();
    }

    StrayThread(const StrayThread&) = delete;
    StrayThread& operator=(const StrayThread&) = delete;

    /// Runs `job` on the thread and waits until it is done.
    void run(const std::function<void()>& job) {
        QMetaObject::invokeMethod(&anchor, job, Qt::BlockingQueuedConnection);
    }

    /// Opens `count` connections from `from`, which log in as `name(i)`,
    /// eight at a time, each batch until every one of it is welcomed,
    /// refused or ended (or kWaitMs passed); they go to the end of `strays`.
    /// How many were welcomed.
    int log_in(quint16 port, const QHostAddress& from, int count, const std::function<QString(int)>& name) {
        int welcomed = 0;
        run([&] {
            for (int first = 0; first < count; first += kLoginsAtOnce) {
                const size_t begin = strays.size();
                for (int i = first; i < std::min(count, first + kLoginsAtOnce); ++i) {
                    strays.push_back(std::make_unique<StrayConnection>(port, from, StrayConnection::Stage::Upgrade));
                }
                std::vector<bool> asked(strays.size() - begin, false);
                spin_until([&] {
                    bool all = true;
                    for (size_t k = begin; k < strays.size(); ++k) {
                        StrayConnection& stray = *strays[k];
                        if (stray.reached && !asked[k - begin]) {
                            asked[k - begin] = true;
                            stray.log_in(name(first + static_cast<int>(k - begin)));
                        }
                        all = all && (stray.welcomed() || stray.refused() || stray.ended);
                    }
                    return all;
                });
                welcomed += static_cast<int>(std::count_if(strays.begin() + static_cast<std::ptrdiff_t>(begin),
                                                           strays.end(), [](const auto& s) { return s->welcomed(); }));
            }
        });
        return welcomed;
    }

    /// Runs `tick` on the thread every `ms` until the thread ends.
    void every(int ms, std::function<void()> tick) {
        run([this, ms, tick = std::move(tick)] {
            timers.push_back(std::make_unique<QTimer>());
            QObject::connect(timers.back().get(), &QTimer::timeout, timers.back().get(), tick);
            timers.back()->start(ms);
        });
    }

    /// How many of `strays` are welcomed, refused and ended.
    struct Count {
        int welcomed = 0;
        int refused = 0;
        int ended = 0;
    };
    Count count() {
        Count n;
        run([&] {
            for (const auto& stray : strays) {
                n.welcomed += stray->welcomed() ? 1 : 0;
                n.refused += stray->refused() ? 1 : 0;
                n.ended += stray->ended ? 1 : 0;
            }
        });
        return n;
    }

    /// From now on the thread waits, and reads nothing, until it ends.
    void freeze() {
        QMetaObject::invokeMethod(&anchor, [this] { thaw.acquire(); });
    }

    /// Touched on the thread only (in run(), every() and the signals of its sockets).
    std::vector<std::unique_ptr<StrayConnection>> strays;

private:
    QSemaphore thaw;
    QThread thread;
    QObject anchor;
    std::vector<std::unique_ptr<QTimer>> timers;
};

/// alice on this thread and bob on a thread of his own (each game reads in a
/// process of its own), who answers each of her short lines to their group.
class PingPair {
public:
    explicit PingPair(const QUrl& url)
        : alice(QStringLiteral("bench1:alice")), bob(url, QStringLiteral("bench1:bob"), [](Member& member) {
              member.onText = [&member](const QString& text) {
                  if (text.size() < 1000 && text.contains(QLatin1String("\"text\":\"ping "))) {
                      const QString id = text.section(QLatin1String("\"text\":\"ping "), 1).section(u'"', 0, 0);
                      member.socket.sendTextMessage(chat_frame(QStringLiteral("#"), QStringLiteral("pong ") + id));
                  }
              };
          }) {
        alice.onText = [this](const QString& text) {
            if (onText) {
                onText(text);
            }
            if (text.size() < 1000 && text.contains(QLatin1String("\"text\":\"pong "))) {
                answered = text.section(QLatin1String("\"text\":\"pong "), 1).section(u'"', 0, 0).toInt();
            }
        };
        alice.socket.open(url);
    }

    bool welcomed() { return spin_until([this] { return alice.welcomed && bob.welcomed; }); }

    /// One round trip in µs; -1 when it took longer than `limitMs`. While
    /// `paced`, each takes a millisecond at least: the server hands on at
    /// most 2000 messages a second for a member (far more than a game
    /// sends), and saves two seconds' worth.
    double once(qint64 limitMs = kWaitMs) {
        const int id = ++sent;
        const auto start = std::chrono::steady_clock::now();
        alice.socket.sendTextMessage(chat_frame(QStringLiteral("#"), QStringLiteral("ping %1").arg(id)));
        if (!spin_until([&] { return answered == id; }, limitMs)) {
            return -1;
        }
        const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        if (paced && took < std::chrono::milliseconds(1)) {
            QThread::usleep(static_cast<unsigned long>(1000 - took.count()));
        }
        return took.count();
    }

    /// Round trips one after the other, for `ms` or until `count` of them,
    /// sorted; empty when one was lost.
    std::vector<double> series(qint64 ms, int count = std::numeric_limits<int>::max()) {
        std::vector<double> micros;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms && static_cast<int>(micros.size()) < count) {
            const double micro = once();
            if (micro < 0) {
                return {};
            }
            micros.push_back(micro);
        }
        std::sort(micros.begin(), micros.end());
        return micros;
    }

    /// Round trips answered (sorted, in µs) and lost.
    struct Trips {
        std::vector<double> micros;
        int lost = 0;
    };

    /// Round trips one after the other for `ms`, or until `stop` holds
    /// (asked before each), each given up as lost when no answer came within
    /// `lostAfterMs`.
    Trips trips(qint64 ms, qint64 lostAfterMs, const std::function<bool()>& stop = [] { return false; }) {
        Trips trips;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms && !stop()) {
            const double micro = once(lostAfterMs);
            if (micro < 0) {
                ++trips.lost;
            } else {
                trips.micros.push_back(micro);
            }
        }
        std::sort(trips.micros.begin(), trips.micros.end());
        return trips;
    }

    /// What else reaches alice.
    std::function<void(const QString&)> onText;
    bool paced = true;

private:
    Member alice;
    MemberThread bob;
    int sent = 0;
    int answered = -1;
};

inline double percentile(const std::vector<double>& sorted, int percent) {
    return sorted.empty() ? 0 : sorted[sorted.size() * static_cast<size_t>(percent) / 100];
}

}  // namespace vx::bench::chat
