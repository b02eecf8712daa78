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
// many members over bare TLS sockets, 100 from each of 127.0.0.20,
// 127.0.0.21 and so on, each in a group of its own, log in eight at a time
// and then read nothing (all on one frozen thread); each of <floods> members sends
// that many chat lines of that many bytes (the whole frame) to "*" as fast
// as its socket takes them, while alice and bob pass a short line to their
// group and back. Reported: the round trips' median and 99th percentile
// from the first line of the flood for 5 s, beside the quiet median before
// it; how long a new login took after the flood was sent; the server's peak
// resident memory (VmHWM) above its resident memory at its start, and above
// it with the members logged in; how many of the floods went over their
// rate, and how many members the server dropped.

#include "chat_server.h"
#include "pair.h"
#include "support/StrayConnection.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QWebSocket>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace vx::bench::chat;

constexpr int kLongNames = 400;
constexpr int kFloodLines = 1000;
constexpr int kFloodLineBytes = 1000 * 1000;
constexpr qint64 kFloodInFlight = 4 * 1000 * 1000;
constexpr qint64 kFloodLimitMs = 120000;
constexpr qint64 kHoldMs = 15000;
constexpr qint64 kLoginEveryMs = 250;
constexpr qint64 kLoginLimitMs = 5000;
constexpr qint64 kRoundTripsForMs = 5000;
constexpr int kQuietRoundTrips = 200;
/// The server lets in at most 128 members from one address: a crowd comes
/// from 127.0.0.20, 127.0.0.21 and so on, this many from each.
constexpr int kCrowdPerAddress = 100;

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
        // Declared first, ended last: the crowd's timer counts into it.
        std::atomic<int> reopened{0};
        StrayThread crowd;
        const quint16 port = server.process->port();
        crowd.run([&crowd, port] {
            for (int i = 0; i < 200; ++i) {
                crowd.strays.push_back(
                    std::make_unique<StrayConnection>(port, loopback(2), StrayConnection::Stage::Upgrade));
            }
        });
        crowd.every(1, [&crowd, &reopened, port] {
            auto& strays = crowd.strays;
            const auto ended = std::remove_if(strays.begin(), strays.end(), [](const auto& s) { return s->ended; });
            const auto gone = static_cast<int>(std::distance(ended, strays.end()));
            strays.erase(ended, strays.end());
            for (int i = 0; i < gone; ++i) {
                strays.push_back(std::make_unique<StrayConnection>(port, loopback(2), StrayConnection::Stage::Upgrade));
            }
            reopened += gone;
        });
        const std::vector<double> ms = logins_meanwhile(server.url);
        state.counters["logins"] = static_cast<double>(ms.size());
        state.counters["within_1s_pct"] =
            100.0 * static_cast<double>(std::count_if(ms.begin(), ms.end(), [](double m) { return m <= 1000; })) /
            static_cast<double>(ms.size());
        state.counters["slowest_ms"] = ms.back();
        state.counters["median_ms"] = vx::bench::median(ms);
        state.counters["reopened"] = reopened.load();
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
        // alice and bob first: this thread waits while the crowd logs in,
        // longer than the server waits for a handshake.
        PingPair pair(server.url);
        if (!pair.welcomed()) {
            state.SkipWithError("alice and bob were not welcomed");
            return;
        }
        StrayThread crowd;
        int welcomed = 0;
        for (int first = 0; first < members; first += kCrowdPerAddress) {
            welcomed += crowd.log_in(server.process->port(), loopback(20 + first / kCrowdPerAddress),
                                     std::min(kCrowdPerAddress, members - first),
                                     [first](int i) { return QStringLiteral("crowd%1:m").arg(first + i); });
        }
        if (welcomed != members) {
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
        // "'<member>' dropped: why", not "messages from '<member>' dropped: ...".
        const QList<QByteArray> lines = errors.split('\n');
        state.counters["members_dropped"] = static_cast<double>(
            std::count_if(lines.begin(), lines.end(), [](const QByteArray& line) {
                return line.startsWith("chatserver: '") && line.contains("' dropped: ");
            }));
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
