// What one large frame from a third member of the group costs the game
// window beyond parsing its JSON.
//
// BM_ThirdMemberFrameIntoWindow: alice and bob, two shown game windows with
// their chat panels open, log in to the test chat server (127.0.0.1, in this
// process on a thread of its own), so alice has bob as her opponent. Then
// alice's socket hands on a text frame of about 1 MB from bench:eve, a third
// member of the group: a PLAY frame whose payload carries 1 000 000
// characters (`chat:0`) or a chat line of 1 000 000 characters (`chat:1`).
// The frame goes in where the socket puts a received text frame, its
// textMessageReceived signal, so the window's socket parses it and the window
// handles it as it would any frame from the server. The log is the game's at
// start (see game_log.h). A pair in each iteration: ours is that, the
// reference is parsing the same text alone, as the socket does
// (QJsonDocument::fromJson of its UTF-8). Reported: the medians of each and
// of their difference in the same iteration, over 21 frames. Between two
// frames, outside the pair, one pass of the event loop runs what the frame
// left queued (the list's scroll and paint, the chat sound), timed on its
// own (`queued_ns`, median); then the chat list is emptied, so every chat
// line finds the same list and 21 lines of 2 MB do not pile up in it, and
// the loop runs on for a while.

#include "chat_window.h"
#include "game_log.h"
#include "pair.h"

#include "kestrun/v5/Window.h"
#include "vx/net/GPlay.h"
#include "vx/qt/components/GListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <vector>

namespace {

using vx::bench::spin_until;

constexpr int kTextLength = 1000000;
constexpr int kFrames = 21;
/// How long the loop runs on between two frames, after emptying the list.
constexpr qint64 kBetweenMs = 20;

const QString kAlice = QStringLiteral("bench:alice");
const QString kBob = QStringLiteral("bench:bob");
const QString kThird = QStringLiteral("bench:eve");

/// A play command as a member's program sends it to the group, with the
/// text as a string of its payload.
QString play_frame(const QString& from, const QString& text) {
    vx::net::GPlay play = vx::net::GPlay::from_args(from, QStringLiteral("#"), QStringLiteral("brelk"));
    play.set_string(QStringLiteral("text"), text);
    QJsonObject object;
    play.to_json(object);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void BM_ThirdMemberFrameIntoWindow(benchmark::State& state) {
    const bool chatLine = state.range(0) != 0;
    vx::bench::GameStartLog log;
    if (!log.redirected) {
        state.SkipWithError("standard output cannot be sent to /dev/null");
        return;
    }
    vx::bench::LocalChatServer server;
    if (server.error != nullptr) {
        state.SkipWithError(server.error);
        return;
    }
    vx::bench::ChatWindow alice;
    vx::bench::ChatWindow bob;
    kestrun::v5::Window& window = alice.window;
    if (!alice.log_in(kAlice) || !bob.log_in(kBob) ||
        !spin_until([&] { return window.opponent.name == kBob && bob.window.opponent.name == kAlice; })) {
        state.SkipWithError("alice and bob did not become opponents");
        return;
    }

    const QString text = vx::bench::words(kTextLength);
    const QString frame = chatLine ? vx::bench::chat_frame(kThird, 1, text) : play_frame(kThird, text);
    const long textsBefore = alice.texts;
    const auto handle = [&] { emit window.webSocket.textMessageReceived(frame); };
    const auto parse = [&] {
        const QJsonDocument doc = QJsonDocument::fromJson(frame.toUtf8());
        QJsonObject object = doc.isObject() ? doc.object() : QJsonObject();
        benchmark::DoNotOptimize(object);
    };
    std::vector<double> queuedNs;
    const auto settle = [&] {
        QElapsedTimer pass;
        pass.start();
        QApplication::processEvents();
        queuedNs.push_back(static_cast<double>(pass.nsecsElapsed()));
        window.listChat->clear();
        spin_until([] { return false; }, kBetweenMs);
    };
    // Once each untimed: the first frame grows buffers the others reuse.
    handle();
    parse();
    vx::bench::run_pair_median(state, handle, parse, settle);

    const long handled = alice.texts - textsBefore;
    const bool allHandled = !chatLine || handled == static_cast<long>(state.iterations()) + 1;
    if (!allHandled || window.opponent.name != kBob) {
        state.SkipWithError("a frame was not handled, or the third member took the match");
        return;
    }
    state.counters["queued_ns"] = vx::bench::median(queuedNs);
    state.counters["frame_bytes"] = static_cast<double>(frame.toUtf8().size());
}

}  // namespace

BENCHMARK(BM_ThirdMemberFrameIntoWindow)
    ->ArgName("chat")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kFrames);
