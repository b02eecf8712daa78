// A chat flood into the game window: the test chat server (on 127.0.0.1, in
// this process but on a thread of its own, so its writing never counts as
// the window's) sends a burst of chat frames to a shown game window, with
// its chat panel open, that logged in to it. Every iteration floods a fresh
// window with 1000 frames and another with 10 000, so both sizes see the
// same machine load. Reported: the time until the window has handled the
// last frame of each burst, their ratio, the longest stall of the window's
// event loop (the widest gap between two ticks of a 1 ms timer on the GUI
// thread), and how many frames of the large burst were handled.

#include "chat_window.h"
#include "pair.h"

#include "kestrun/v5/Window.h"
#include "vx/qt/components/GListView.h"

#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>

namespace {

using vx::bench::spin_until;

constexpr int kSmallBurst = 1000;
constexpr int kLargeBurst = 10000;
/// Far beyond any sound figure; only a frozen window reaches it.
constexpr qint64 kBurstLimitMs = 600000;

const QString kTalker = QStringLiteral("bench:talker");

QStringList chat_frames(int count) {
    QStringList frames;
    frames.reserve(count);
    for (int i = 0; i < count; ++i) {
        frames.append(vx::bench::chat_frame(kTalker, i, QString("line %1").arg(i)));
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
Burst flood(vx::bench::LocalChatServer& server, const QString& member, const QStringList& frames) {
    Burst result;
    vx::bench::ChatWindow chat;
    if (!chat.log_in(member)) {
        return result;
    }

    vx::bench::StallMeter stall;
    const long total = static_cast<long>(frames.size());
    QElapsedTimer clock;
    clock.start();
    stall.restart();
    server.burst(member, frames);
    const bool done = spin_until([&] { return chat.texts >= total; }, kBurstLimitMs);
    result.ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    const qint64 stallMs = stall.stop();

    const int rows = chat.window.listChat->model()->rowCount();
    const QString lastLine = kTalker + ":line " + QString::number(total - 1);
    result.ok = done && rows > 0 && chat.window.listChat->string_at(rows - 1) == lastLine;
    result.stallMs = stallMs;
    result.handled = chat.texts;
    return result;
}

void BM_ChatFloodIntoWindow(benchmark::State& state) {
    vx::bench::quiet_log(vx::log::LEVEL_INFO);
    vx::bench::LocalChatServer server;
    if (server.error != nullptr) {
        state.SkipWithError(server.error);
        return;
    }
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
