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
// how many of the flood's lines the server passed on (their rate is
// bounded), and whether it dropped the frozen member.
//
// The server's bounds against what a careless or hostile client leaves on
// it. Honest members log in from 127.0.0.1, the others come from 127.0.0.2
// where the benchmark says so (both are loopback), and each figure beside
// the quiet round trip of two members:
//
// BM_QuietRoundTrip: alice and bob alone on the server, 2000 round trips
// back to back; the others are paced to one a millisecond at most.
//
// BM_LoginBesideIdleConnections: 500 plain TCP connections from 127.0.0.2
// that never send a byte are held open for 15 s; meanwhile a login from
// 127.0.0.1 every 250 ms. Reported: the slowest of these logins and how many
// took over 1 s, then, once the 500 have closed, how long a login from
// 127.0.0.2 took.
//
// BM_LoginBesideReopenedConnections: 200 connections from 127.0.0.2, on a
// thread of their own, upgrade to WebSocket, never log in and are opened
// again as soon as they end, for 15 s; meanwhile a login from 127.0.0.1
// every 250 ms. Reported: the share of these logins welcomed within 1 s, the
// slowest, and how often the 200 were opened again.
//
// BM_RoundTripBesideNonReaders/<members>/<lines>/<bytes>/<floods>: that
// many members, each in a group of its own, log in eight at a time and then
// read nothing (all on one frozen thread); each of <floods> members sends
// that many chat lines of that many bytes (the whole frame) to "*" as fast
// as its socket takes them, while alice and bob pass a short line to their
// group and back. Reported: the round trips' median and 99th percentile
// from the first line of the flood for 5 s, beside the quiet median before
// it; how long a new login took after the flood was sent; the server's peak
// resident memory (VmHWM) above its resident memory at its start, and above
// it with the members logged in; how many of the floods went over their
// rate, and how many members the server dropped for what waited for them.

#include "chatserver/TestCertificate.h"
#include "pair.h"
#include "support/ChatServerProcess.h"
#include "support/StrayConnection.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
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
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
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
constexpr qint64 kHoldMs = 15000;
constexpr qint64 kLoginEveryMs = 250;
constexpr qint64 kLoginLimitMs = 5000;
constexpr qint64 kRoundTripsForMs = 5000;
constexpr int kQuietRoundTrips = 200;

using vx::test::StrayConnection;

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

/// A chat line to `to` of `bytes` in all, its text filling what the rest leaves.
QString chat_frame_of(const QString& to, int bytes) {
    const int rest = static_cast<int>(chat_frame(to, QString()).size());
    return chat_frame(to, QString(std::max(0, bytes - rest), u'x'));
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

/// False, and the benchmark skipped, when the server does not listen.
bool listening(const ServerChild& server, benchmark::State& state) {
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
    if (!listening(server, state)) {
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

/// Connections that live on a thread of their own, made and ended there.
class CrowdThread {
public:
    CrowdThread() {
        thread.start();
        anchor.moveToThread(&thread);
    }

    ~CrowdThread() {
        thaw.release();
        run([this] {
            reopen.reset();
            members.clear();
            strays.clear();
        });
        thread.quit();
        thread.wait();
    }

    CrowdThread(const CrowdThread&) = delete;
    CrowdThread& operator=(const CrowdThread&) = delete;

    /// Runs `job` on the thread and waits until it is done.
    void run(const std::function<void()>& job) {
        QMetaObject::invokeMethod(&anchor, job, Qt::BlockingQueuedConnection);
    }

    /// `count` members, each in a group of its own, logged in eight at a
    /// time (the server takes at most eight connections without a login
    /// from one address); false when one was not welcomed.
    bool log_in(const QUrl& url, int count) {
        bool all = true;
        run([&] {
            for (int first = 0; first < count && all; first += kLoginsAtOnce) {
                const size_t from = members.size();
                for (int i = first; i < std::min(count, first + kLoginsAtOnce); ++i) {
                    members.push_back(std::make_unique<Member>(QStringLiteral("crowd%1:m").arg(i)));
                    members.back()->socket.open(url);
                }
                all = spin_until([&] {
                    return std::all_of(members.begin() + static_cast<std::ptrdiff_t>(from), members.end(),
                                       [](const auto& m) { return m->welcomed; });
                });
            }
        });
        return all;
    }

    /// `count` connections from `from` that upgrade and never log in, each
    /// opened again as soon as it ends.
    void keep_open(quint16 port, const QHostAddress& from, int count) {
        run([this, port, from, count] {
            const auto open = [this, port, from] {
                strays.push_back(std::make_unique<StrayConnection>(port, from, StrayConnection::Stage::Upgrade));
            };
            for (int i = 0; i < count; ++i) {
                open();
            }
            reopen = std::make_unique<QTimer>();
            QObject::connect(reopen.get(), &QTimer::timeout, reopen.get(), [this, open] {
                const auto ended = std::remove_if(strays.begin(), strays.end(), [](const auto& s) { return s->ended; });
                const auto gone = std::distance(ended, strays.end());
                strays.erase(ended, strays.end());
                for (auto i = gone; i > 0; --i) {
                    open();
                }
                reopened += static_cast<int>(gone);
            });
            reopen->start(1);
        });
    }

    /// From now on the thread waits, and reads nothing, until the crowd ends.
    void freeze() {
        QMetaObject::invokeMethod(&anchor, [this] { thaw.acquire(); });
    }

    std::atomic<int> reopened{0};

private:
    QThread thread;
    QObject anchor;
    QSemaphore thaw;
    std::vector<std::unique_ptr<Member>> members;
    std::vector<std::unique_ptr<StrayConnection>> strays;
    std::unique_ptr<QTimer> reopen;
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

    /// What else reaches alice.
    std::function<void(const QString&)> onText;
    bool paced = true;

private:
    Member alice;
    MemberThread bob;
    int sent = 0;
    int answered = -1;
};

double percentile(const std::vector<double>& sorted, int percent) {
    return sorted.empty() ? 0 : sorted[sorted.size() * static_cast<size_t>(percent) / 100];
}

/// How long a fresh member took from opening its connection to its welcome,
/// in ms; -1 when it was not welcomed within kLoginLimitMs.
double login_ms(const QUrl& url, const QString& name) {
    Member member(name);
    QElapsedTimer clock;
    clock.start();
    member.socket.open(url);
    const bool welcomed = spin_until([&] { return member.welcomed; }, kLoginLimitMs);
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    member.socket.abort();
    return welcomed ? ms : -1;
}

/// Logins from 127.0.0.1 every kLoginEveryMs for kHoldMs: how long each took
/// (kLoginLimitMs and more for one that did not come).
std::vector<double> logins_meanwhile(const QUrl& url) {
    std::vector<double> ms;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; clock.elapsed() < kHoldMs; ++i) {
        const qint64 next = clock.elapsed() + kLoginEveryMs;
        const double took = login_ms(url, QStringLiteral("honest:h%1").arg(i));
        ms.push_back(took < 0 ? static_cast<double>(kLoginLimitMs) : took);
        spin_until([&] { return clock.elapsed() >= next; }, kLoginEveryMs);
    }
    std::sort(ms.begin(), ms.end());
    return ms;
}

void BM_LoginBesideIdleConnections(benchmark::State& state) {
    ServerChild server;
    if (!listening(server, state)) {
        return;
    }
    const QHostAddress stray(QStringLiteral("127.0.0.2"));
    for (auto _ : state) {
        std::vector<std::unique_ptr<StrayConnection>> idle;
        for (int i = 0; i < 500; ++i) {
            idle.push_back(std::make_unique<StrayConnection>(server.process->port(), stray,
                                                             StrayConnection::Stage::Tcp));
        }
        const std::vector<double> ms = logins_meanwhile(server.url);
        idle.clear();
        QElapsedTimer clock;
        clock.start();
        StrayConnection same(server.process->port(), stray, StrayConnection::Stage::Upgrade);
        spin_until([&] { return same.reached || same.ended; }, kLoginLimitMs);
        same.log_in(QStringLiteral("honest:same"));
        const bool welcomed = spin_until([&] { return same.welcomed(); }, kLoginLimitMs);
        state.counters["logins"] = static_cast<double>(ms.size());
        state.counters["slowest_ms"] = ms.back();
        state.counters["median_ms"] = vx::bench::median(ms);
        state.counters["over_1s"] = static_cast<double>(std::count_if(ms.begin(), ms.end(), [](double m) {
            return m > 1000;
        }));
        state.counters["same_address_ms"] = welcomed ? static_cast<double>(clock.nsecsElapsed()) / 1e6 : -1;
    }
}

void BM_LoginBesideReopenedConnections(benchmark::State& state) {
    ServerChild server;
    if (!listening(server, state)) {
        return;
    }
    for (auto _ : state) {
        CrowdThread crowd;
        crowd.keep_open(server.process->port(), QHostAddress(QStringLiteral("127.0.0.2")), 200);
        const std::vector<double> ms = logins_meanwhile(server.url);
        state.counters["logins"] = static_cast<double>(ms.size());
        state.counters["within_1s_pct"] =
            100.0 * static_cast<double>(std::count_if(ms.begin(), ms.end(), [](double m) { return m <= 1000; })) /
            static_cast<double>(ms.size());
        state.counters["slowest_ms"] = ms.back();
        state.counters["median_ms"] = vx::bench::median(ms);
        state.counters["reopened"] = crowd.reopened.load();
    }
}

void BM_RoundTripBesideNonReaders(benchmark::State& state) {
    const int members = static_cast<int>(state.range(0));
    const int lines = static_cast<int>(state.range(1));
    const int bytes = static_cast<int>(state.range(2));
    const int flooders = static_cast<int>(state.range(3));
    ServerChild server;
    if (!listening(server, state)) {
        return;
    }
    const double startMib = server.mib("VmRSS");
    for (auto _ : state) {
        PingPair pair(server.url);
        CrowdThread crowd;
        if (!pair.welcomed() || !crowd.log_in(server.url, members)) {
            state.SkipWithError("the members were not welcomed");
            return;
        }
        crowd.freeze();
        const std::vector<double> quiet = pair.series(kWaitMs, kQuietRoundTrips);
        const double crowdMib = server.mib("VmRSS");

        // The flood's members send everything at once: their sockets hold
        // what the server has not taken yet.
        const QString line = chat_frame_of(QStringLiteral("*"), bytes);
        std::vector<std::unique_ptr<MemberThread>> floods;
        for (int i = 0; i < flooders; ++i) {
            floods.push_back(std::make_unique<MemberThread>(
                server.url, QStringLiteral("bench2:flood%1").arg(i), [line, lines](Member& member) {
                    for (int n = 0; n < lines; ++n) {
                        member.socket.sendTextMessage(line);
                    }
                }));
        }
        if (!spin_until([&] {
                return std::all_of(floods.begin(), floods.end(), [](const auto& f) { return f->welcomed.load(); });
            })) {
            state.SkipWithError("the flood's members were not welcomed");
            return;
        }
        const double newLoginMs = login_ms(server.url, QStringLiteral("bench4:late"));
        const std::vector<double> loaded = pair.series(kRoundTripsForMs);
        if (quiet.empty() || loaded.empty()) {
            std::fprintf(stderr, "%s", server.process->errors().constData());
            state.SkipWithError("a round trip was lost");
            return;
        }
        state.counters["quiet_median_ms"] = vx::bench::median(quiet) / 1e3;
        state.counters["median_ms"] = vx::bench::median(loaded) / 1e3;
        state.counters["p99_ms"] = percentile(loaded, 99) / 1e3;
        state.counters["round_trips"] = static_cast<double>(loaded.size());
        state.counters["new_login_ms"] = newLoginMs;
        state.counters["peak_above_start_mb"] = server.mib("VmHWM") - startMib;
        state.counters["peak_above_crowd_mb"] = server.mib("VmHWM") - crowdMib;
        const QByteArray errors = server.process->errors();
        state.counters["floods_over_rate"] = static_cast<double>(errors.count("messages from 'bench2:flood"));
        state.counters["members_dropped"] = static_cast<double>(errors.count(" bytes wait "));
    }
}

void BM_QuietRoundTrip(benchmark::State& state) {
    ServerChild server;
    if (!listening(server, state)) {
        return;
    }
    for (auto _ : state) {
        // Back to back: 2000 stay within what the server saves for a member.
        PingPair pair(server.url);
        pair.paced = false;
        const std::vector<double> micros = pair.welcomed() ? pair.series(kWaitMs, 2000) : std::vector<double>();
        if (micros.empty()) {
            state.SkipWithError("a round trip was lost");
            return;
        }
        state.counters["median_ms"] = vx::bench::median(micros) / 1e3;
        state.counters["p90_ms"] = percentile(micros, 90) / 1e3;
        state.counters["round_trips"] = static_cast<double>(micros.size());
    }
}

void BM_RoundTripDuringFlood(benchmark::State& state) {
    ServerChild server;
    if (!listening(server, state)) {
        return;
    }
    for (auto _ : state) {
        PingPair pair(server.url);
        MemberThread frozen(server.url, QStringLiteral("bench3:frozen"), [](Member&) {});
        if (!pair.welcomed() || !spin_until([&] { return frozen.welcomed.load(); })) {
            state.SkipWithError("the members were not welcomed");
            return;
        }
        frozen.freeze();

        // Alice counts the flood's lines.
        std::atomic<int> floodSent{0};
        std::atomic<bool> floodOut{false};
        int floodSeen = 0;
        pair.onText = [&](const QString& text) {
            if (text.size() >= 1000) {
                ++floodSeen;
            }
        };
        const double startMib = server.mib("VmRSS");

        const QString line = chat_frame(QStringLiteral("*"), QString(kFloodLineBytes, u'x'));
        MemberThread flood(server.url, QStringLiteral("bench2:flood"), [&floodSent, &floodOut, line](Member& member) {
            // Only a few lines wait in its own socket: it sends as fast as the server takes them.
            auto inFlight = std::make_shared<qint64>(0);
            const auto topUp = [&floodSent, &floodOut, line, inFlight, &member] {
                while (floodSent < kFloodLines && *inFlight < kFloodInFlight) {
                    member.socket.sendTextMessage(line);
                    *inFlight += line.size();
                    ++floodSent;
                }
                if (floodSent == kFloodLines && *inFlight == 0) {
                    floodOut = true;
                }
            };
            QObject::connect(&member.socket, &QWebSocket::bytesWritten, &member.socket,
                             [inFlight, topUp](qint64 bytes) {
                                 *inFlight = std::max<qint64>(0, *inFlight - bytes);
                                 topUp();
                             });
            QObject::connect(&member.socket, &QWebSocket::disconnected, &member.socket,
                             [&floodOut] { floodOut = true; });
            topUp();
        });
        if (!spin_until([&] { return flood.welcomed.load(); })) {
            state.SkipWithError("the flood's member was not welcomed");
            return;
        }

        // Until the flood is out of its socket, or closed, and a second after.
        std::vector<double> micros;
        QElapsedTimer floodClock;
        floodClock.start();
        spin_until([&] { return floodSent > 0; });
        qint64 outAt = -1;
        while (floodClock.elapsed() < kFloodLimitMs && (outAt < 0 || floodClock.elapsed() < outAt + 1000)) {
            const double micro = pair.once(kFloodLimitMs);
            if (micro < 0) {
                std::fprintf(stderr, "sent %d, seen %d, round trips %zu\n%s", floodSent.load(), floodSeen,
                             micros.size(), server.process->errors().constData());
                state.SkipWithError("a round trip was lost");
                return;
            }
            micros.push_back(micro);
            if (outAt < 0 && floodOut) {
                outAt = floodClock.elapsed();
            }
        }
        std::sort(micros.begin(), micros.end());
        state.counters["median_ms"] = vx::bench::median(micros) / 1e3;
        state.counters["p90_ms"] = percentile(micros, 90) / 1e3;
        state.counters["round_trips"] = static_cast<double>(micros.size());
        state.counters["flood_s"] = static_cast<double>(outAt) / 1e3;
        state.counters["lines_passed"] = floodSeen;
        state.counters["peak_above_start_mb"] = server.mib("VmHWM") - startMib;
        state.counters["frozen_dropped"] = server.process->errors().contains("'bench3:frozen' dropped: ") ? 1 : 0;
    }
}

}  // namespace

BENCHMARK(BM_ServerMemoryAfterLongNames)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_RoundTripDuringFlood)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_QuietRoundTrip)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_LoginBesideIdleConnections)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_LoginBesideReopenedConnections)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_RoundTripBesideNonReaders)
    ->Args({100, 31, 1024 * 1024, 1})
    ->Args({100, 31, 1024 * 1024, 4})
    ->Args({1000, 20000, 77, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
