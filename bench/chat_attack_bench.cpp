// What a hostile member may try against the test chat server, each beside
// what honest members get meanwhile: the stand-alone chatserver as a child
// process (chat_server.h), honest members over Qt's WebSocket from
// 127.0.0.1, hostile ones over bare TLS sockets that write their frames
// themselves and read only what they choose (StrayConnection), from the
// loopback addresses each benchmark names. Log lines are the lines of the
// server's standard error.
//
// BM_PingsWithoutReading/<pings a second>: two members, one from 127.0.0.2
// and one from 127.0.0.3, each on a thread of its own, send WebSocket pings
// of 125 bytes, that many a second each (0: as fast as their sockets take
// them), and read nothing, for 25 s, while alice and bob pass a short line
// to their group and back, at most one each millisecond; the pings stop
// early should the server grow by 2 GiB or the machine's available memory
// fall below 6000 MiB. Reported: the server's
// peak resident memory (VmHWM) and its resident memory (VmRSS) at the end
// above its VmRSS before the pings, and for how long they ran; the round
// trips' median and 99th percentile, how many there were and how many were
// lost (no answer within 2 s); the server's log lines a second; how many
// pings were sent, and how many of the two members the server ended.
//
// BM_UnfinishedMessages: 200 members from 127.0.0.2, each in a group of its
// own, try to log in, eight at a time; each one welcomed sends a text
// message of just under 1 MiB in a first frame and continuation frames of
// 64 KiB, never the last, and waits. Reported: how many were welcomed, how
// many refused and how many closed without an answer; the server's VmRSS
// once all of it was sent (and 2 s more) above its VmRSS at its start, and
// its VmHWM above the same; how many of the members the server ended; its
// log lines.
//
// BM_SlowReadersHoldingBudget: ten pairs, each a sender and a reader alone
// in a group, pair i from 127.0.0.(10 + i): the reader takes 64 KiB every
// 100 ms and nothing else; the sender hands on 12 chat lines of 1 MB to it,
// four a second, then tops up with lines of 2000 and of 100 bytes in turn,
// 1900 a second (under its rate of 2000 and 4 MiB): the large ones keep
// what waits for the reader growing, the small ones fill what room is
// left. From 3 s on, alice and bob's round trips for 20 s.
// Reported: their median and 99th percentile, how many there were and how
// many were lost (no answer within 2 s); the server's log lines a second
// over those 20 s; its VmHWM above its VmRSS at its start; what the readers
// took a second, all together; how many of the 20 connections the server
// ended.
//
// BM_PlayBesideCrowdedGroup: alice and bob (bob on a thread of his own) log
// in to the group "table"; then 300 members from 127.0.0.2, which read what
// comes and send nothing, try to log in to it too, eight at a time; then
// alice sends 400 PLAY messages to her group, 40 a second. Reported: how
// many of the 300 were welcomed, how many refused and how many closed
// without an answer; how many of alice's PLAY messages reached bob (of 400,
// and as a share); the server's log lines.

#include "chat_server.h"
#include "support/StrayConnection.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QSslSocket>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace {

using namespace vx::bench::chat;

constexpr qint64 kLostAfterMs = 2000;
constexpr qint64 kPingForMs = 25000;
/// The pings stop early should the server grow by this much, or the
/// machine's available memory fall below the other: the server as it was
/// grows without end.
constexpr double kPingStopGrowthMib = 2048;
constexpr double kPingStopAvailableMib = 6000;
constexpr int kPingPayload = 125;
constexpr int kPingsABatch = 100;
constexpr qint64 kPingsInFlight = 256 * 1024;
constexpr int kUnfinishedMembers = 200;
constexpr int kPieceBytes = 64 * 1024;
constexpr int kPieces = 16;
constexpr int kUnfinishedShortBy = 1024;
constexpr qint64 kSendLimitMs = 120000;
constexpr int kSlowPairs = 10;
constexpr int kSlowTakeBytes = 64 * 1024;
constexpr int kSlowTakeEveryMs = 100;
constexpr int kHandedLines = 12;
constexpr int kHandedLineBytes = 1000 * 1000;
constexpr int kHandedLinesEveryMs = 250;
constexpr int kTopUpBytes = 2000;
constexpr int kSmallTopUpBytes = 100;
constexpr int kTopUpsPerSecond = 1900;
constexpr qint64 kHoldFromMs = 3000;
constexpr qint64 kSlowTripsForMs = 20000;
constexpr int kCrowd = 300;
constexpr int kPlays = 400;
constexpr int kPlaysPerSecond = 40;

/// Lines a second the server wrote from `fromLines` on, over `ms`.
double log_lines_per_second(const ServerChild& server, qint64 fromLines, qint64 ms) {
    return static_cast<double>(server.log_lines() - fromLines) * 1000.0 / static_cast<double>(std::max<qint64>(1, ms));
}

void report_trips(benchmark::State& state, const PingPair::Trips& trips) {
    state.counters["median_ms"] = vx::bench::median(trips.micros) / 1e3;
    state.counters["p99_ms"] = percentile(trips.micros, 99) / 1e3;
    state.counters["round_trips"] = static_cast<double>(trips.micros.size());
    state.counters["lost"] = trips.lost;
}

void BM_PingsWithoutReading(benchmark::State& state) {
    ServerChild server;
    if (!listening(server, state)) {
        return;
    }
    const quint16 port = server.process->port();
    for (auto _ : state) {
        // Declared first, ended last: the pingers' timers count into it.
        std::atomic<qint64> pings{0};
        PingPair pair(server.url);
        std::vector<std::unique_ptr<StrayThread>> pingers;
        for (int i = 0; i < 2; ++i) {
            pingers.push_back(std::make_unique<StrayThread>());
            pingers.back()->log_in(port, loopback(2 + i), 1, [i](int) { return QStringLiteral("ping%1:m").arg(i); });
        }
        if (!pair.welcomed() || pingers[0]->count().welcomed + pingers[1]->count().welcomed != 2) {
            state.SkipWithError("the members were not welcomed");
            return;
        }
        const double startMib = server.mib("VmRSS");
        const qint64 startLines = server.log_lines();
        const QByteArray ping = StrayConnection::frame(StrayConnection::opPing, QByteArray(kPingPayload, 'p'));
        const qint64 perSecond = state.range(0);
        for (auto& pinger : pingers) {
            StrayConnection* stray = pinger->strays.front().get();
            auto clock = std::make_shared<QElapsedTimer>();
            auto sent = std::make_shared<qint64>(0);
            // As many pings as are due, or as the socket takes when there is no pace.
            const auto topUp = [stray, ping, perSecond, clock, sent, &pings] {
                while (!stray->ended && stray->unsent() < kPingsInFlight) {
                    const qint64 due = perSecond > 0 ? clock->elapsed() * perSecond / 1000 - *sent : kPingsABatch;
                    if (due <= 0) {
                        return;
                    }
                    const qint64 count = std::min<qint64>(due, kPingsABatch);
                    stray->socket.write(ping.repeated(count));
                    *sent += count;
                    pings += count;
                }
            };
            pinger->run([stray, clock, topUp] {
                stray->stop_reading(4096);
                clock->start();
                QObject::connect(&stray->socket, &QSslSocket::encryptedBytesWritten, &stray->socket, topUp);
                topUp();
            });
            pinger->every(5, topUp);
        }
        QElapsedTimer ran;
        ran.start();
        qint64 lookedAtMs = -100;
        const PingPair::Trips trips = pair.trips(kPingForMs, kLostAfterMs, [&] {
            if (ran.elapsed() < lookedAtMs + 100) {
                return false;
            }
            lookedAtMs = ran.elapsed();
            return server.mib("VmRSS") - startMib > kPingStopGrowthMib ||
                   vx::bench::proc_mib("/proc/meminfo", "MemAvailable") < kPingStopAvailableMib;
        });
        const qint64 ranMs = ran.elapsed();
        const double lineRate = log_lines_per_second(server, startLines, ranMs);
        state.counters["peak_above_start_mb"] = server.mib("VmHWM") - startMib;
        state.counters["growth_mb"] = server.mib("VmRSS") - startMib;
        report_trips(state, trips);
        state.counters["log_lines_per_s"] = lineRate;
        state.counters["ran_s"] = static_cast<double>(ranMs) / 1e3;
        state.counters["pings_sent"] = static_cast<double>(pings.load());
        state.counters["pingers_ended"] = pingers[0]->count().ended + pingers[1]->count().ended;
    }
}

void BM_UnfinishedMessages(benchmark::State& state) {
    ServerChild server;
    if (!listening(server, state)) {
        return;
    }
    const double startMib = server.mib("VmRSS");
    for (auto _ : state) {
        StrayThread crowd;
        crowd.log_in(server.process->port(), loopback(2), kUnfinishedMembers,
                     [](int i) { return QStringLiteral("unfinished%1:m").arg(i); });
        const StrayThread::Count in = crowd.count();

        // Pieces of one text message, the last piece short of the rest, none final.
        QByteArray message = StrayConnection::frame(StrayConnection::opText, QByteArray(kPieceBytes, 'x'), false);
        for (int piece = 1; piece < kPieces; ++piece) {
            const int bytes = piece + 1 < kPieces ? kPieceBytes : kPieceBytes - kUnfinishedShortBy;
            message += StrayConnection::frame(StrayConnection::opContinuation, QByteArray(bytes, 'x'), false);
        }
        bool sent = false;
        crowd.run([&] {
            for (auto& stray : crowd.strays) {
                if (stray->welcomed() && !stray->ended) {
                    stray->socket.write(message);
                }
            }
            sent = spin_until(
                [&] {
                    return std::all_of(crowd.strays.begin(), crowd.strays.end(), [](const auto& stray) {
                        return stray->ended || stray->unsent() == 0;
                    });
                },
                kSendLimitMs);
        });
        spin_until([] { return false; }, 2000);
        const StrayThread::Count after = crowd.count();
        state.counters["welcomed"] = in.welcomed;
        state.counters["refused"] = in.refused;
        state.counters["closed_at_login"] = in.ended;
        state.counters["growth_mb"] = server.mib("VmRSS") - startMib;
        state.counters["peak_above_start_mb"] = server.mib("VmHWM") - startMib;
        state.counters["members_ended"] = after.ended - in.ended;
        state.counters["log_lines"] = static_cast<double>(server.log_lines());
        if (!sent) {
            state.SkipWithError("the messages were not sent within 120 s");
        }
    }
}

void BM_SlowReadersHoldingBudget(benchmark::State& state) {
    ServerChild server;
    if (!listening(server, state)) {
        return;
    }
    const quint16 port = server.process->port();
    const double startMib = server.mib("VmRSS");
    for (auto _ : state) {
        // Declared first, ended last: the readers' timer counts into it.
        std::atomic<qint64> taken{0};
        PingPair pair(server.url);
        StrayThread readers;
        StrayThread senders;
        for (int i = 0; i < kSlowPairs; ++i) {
            readers.log_in(port, loopback(10 + i), 1, [i](int) { return QStringLiteral("slow%1:reader").arg(i); });
            senders.log_in(port, loopback(10 + i), 1, [i](int) { return QStringLiteral("slow%1:sender").arg(i); });
        }
        if (!pair.welcomed() || readers.count().welcomed != kSlowPairs || senders.count().welcomed != kSlowPairs) {
            state.SkipWithError("the members were not welcomed");
            return;
        }
        readers.run([&] {
            for (auto& reader : readers.strays) {
                reader->stop_reading(kSlowTakeBytes);
            }
        });
        readers.every(kSlowTakeEveryMs, [&readers, &taken] {
            for (auto& reader : readers.strays) {
                taken += reader->take(kSlowTakeBytes);
            }
        });

        // The lines of 1 MB, four a second, then the top-ups, as many as
        // are due since then.
        const QByteArray handed = chat_frame_of(QStringLiteral("#"), kHandedLineBytes).toUtf8();
        const QByteArray topUp = chat_frame_of(QStringLiteral("#"), kTopUpBytes).toUtf8();
        const QByteArray smallTopUp = chat_frame_of(QStringLiteral("#"), kSmallTopUpBytes).toUtf8();
        auto clock = std::make_shared<QElapsedTimer>();
        auto lines = std::make_shared<qint64>(0);
        senders.run([clock] { clock->start(); });
        senders.every(5, [&senders, clock, lines, handed, topUp, smallTopUp] {
            const qint64 handedDue = std::min<qint64>(kHandedLines, clock->elapsed() / kHandedLinesEveryMs + 1);
            const qint64 topUpsFrom = static_cast<qint64>(kHandedLines) * kHandedLinesEveryMs;
            const qint64 due =
                handedDue + std::max<qint64>(0, (clock->elapsed() - topUpsFrom) * kTopUpsPerSecond / 1000);
            for (; *lines < due; ++*lines) {
                for (auto& sender : senders.strays) {
                    sender->send_text(*lines < kHandedLines ? handed : *lines % 2 == 0 ? topUp : smallTopUp);
                }
            }
        });
        spin_until([] { return false; }, kHoldFromMs);
        const qint64 startLines = server.log_lines();
        const qint64 takenBefore = taken;
        const PingPair::Trips trips = pair.trips(kSlowTripsForMs, kLostAfterMs);
        const double takenPerSecond = static_cast<double>(taken - takenBefore) * 1000.0 / kSlowTripsForMs;
        report_trips(state, trips);
        state.counters["log_lines_per_s"] = log_lines_per_second(server, startLines, kSlowTripsForMs);
        state.counters["peak_above_start_mb"] = server.mib("VmHWM") - startMib;
        state.counters["readers_took_mb_per_s"] = takenPerSecond / (1024.0 * 1024.0);
        state.counters["ended"] = readers.count().ended + senders.count().ended;
    }
}

QString play_frame(int n) {
    return QString(R"({"type":"PLAY","subType":"","to":"#","ident":%1,"game":"kestrun",)"
                   R"("payload":{"cmd":"setBall","pos":"120.5,87.25","dir":"0.6,-0.8","velocity":3.75}})")
        .arg(n);
}

void BM_PlayBesideCrowdedGroup(benchmark::State& state) {
    ServerChild server;
    if (!listening(server, state)) {
        return;
    }
    for (auto _ : state) {
        std::atomic<int> plays{0};
        Member alice(QStringLiteral("table:alice"));
        MemberThread bob(server.url, QStringLiteral("table:bob"), [&plays](Member& member) {
            member.onText = [&plays](const QString& text) {
                if (text.contains(QLatin1String(R"("type":"PLAY")"))) {
                    ++plays;
                }
            };
        });
        alice.socket.open(server.url);
        if (!spin_until([&] { return alice.welcomed && bob.welcomed; })) {
            state.SkipWithError("alice and bob were not welcomed");
            return;
        }
        StrayThread crowd;
        crowd.log_in(server.process->port(), loopback(2), kCrowd,
                     [](int i) { return QStringLiteral("table:idle%1").arg(i); });
        crowd.run([&crowd] {
            for (auto& stray : crowd.strays) {
                stray->forget_received();
            }
        });
        const StrayThread::Count in = crowd.count();

        QElapsedTimer clock;
        clock.start();
        for (int n = 0; n < kPlays; ++n) {
            spin_until([&] { return clock.elapsed() >= n * 1000 / kPlaysPerSecond; });
            alice.socket.sendTextMessage(play_frame(n));
        }
        spin_until([&] { return plays.load() >= kPlays; }, 2000);
        state.counters["joined"] = in.welcomed;
        state.counters["refused"] = in.refused;
        state.counters["closed_at_login"] = in.ended;
        state.counters["plays_received"] = plays.load();
        state.counters["received_pct"] = 100.0 * plays.load() / kPlays;
        state.counters["log_lines"] = static_cast<double>(server.log_lines());
    }
}

}  // namespace

BENCHMARK(BM_PingsWithoutReading)->Arg(0)->Arg(1900)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_UnfinishedMessages)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_SlowReadersHoldingBudget)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_PlayBesideCrowdedGroup)->Unit(benchmark::kSecond)->Iterations(1);
