// Long chat lines in the game window, whose cost must not grow with their
// length.
//
// BM_ChatLineAfterLongRows: a shown game window, chat panel open, holds 1000
// chat rows of 20 000 characters; one further line of that length is handed
// to the window. Reported: the median and the longest time from handing the
// line over until the list has laid out, scrolled to and painted it.
//
// BM_LongChatLineIntoWindow: the test chat server (127.0.0.1, in this process
// on a thread of its own) sends one chat line of 2 000 000 characters to a
// fresh game window, chat panel open, that logged in to it; then every widget
// of the window is repainted. The first argument is the line: words (0), one word
// without a blank (1), short lines joined by newlines (2); the second opens
// the on-screen log panel too, at the debug level, so the window's log line
// of the message (a summary of its frame) is shown there. Reported: the longest
// stall of the event loop (the widest gap between ticks of a 1 ms timer on the
// GUI thread) while the line arrives and is shown, and over the repaint.

#include "chat_window.h"
#include "pair.h"

#include "kestrun/v5/Window.h"
#include "vx/qt/components/GListView.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

using vx::bench::spin_until;

constexpr int kRows = 1000;
constexpr int kRowLength = 20000;
constexpr int kLongLine = 2000000;
constexpr qint64 kLineLimitMs = 120000;
/// How long the loop runs on after the line or the repaint, so that what
/// they left queued (layout, scroll, paint) counts too.
constexpr qint64 kAfterMs = 300;

const QString kTalker = QStringLiteral("bench:talker");

/// `length` characters of `unit` repeated, `head` first.
QString filled(const QString& head, const QString& unit, int length) {
    QString text = head;
    text.reserve(length);
    while (text.size() < length) {
        text += unit;
    }
    text.truncate(length);
    return text;
}

/// Sees the list's viewport paint while its last row is in view.
class LastRowPainted : public QObject {
public:
    explicit LastRowPainted(vx::qt::GListView& list) : list(list) { list.viewport()->installEventFilter(this); }
    ~LastRowPainted() override { list.viewport()->removeEventFilter(this); }

    bool seen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == list.viewport() && event->type() == QEvent::Paint) {
            const int rows = list.model()->rowCount();
            seen = seen || (rows > 0 && list.viewport()->rect().intersects(
                                            list.visualRect(list.model()->index(rows - 1, 0))));
        }
        return false;
    }

private:
    vx::qt::GListView& list;
};

/// Hands a line to the window and runs the loop until the list has painted
/// it in view; the time that took in ms, or a negative time past the limit.
double show_line(kestrun::v5::Window& window, int ident, const QString& text) {
    LastRowPainted painted(*window.listChat);
    QElapsedTimer clock;
    clock.start();
    window.on_object(vx::bench::chat_object(kTalker, ident, text));
    while (!painted.seen) {
        if (clock.elapsed() > kLineLimitMs) {
            return -1;
        }
        QApplication::processEvents(QEventLoop::AllEvents);
    }
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

void BM_ChatLineAfterLongRows(benchmark::State& state) {
    vx::bench::quiet_log(vx::log::LEVEL_INFO);
    vx::qt::set_res_prefix(QStringLiteral(":/zr/shared-res"));
    vx::bench::ChatWindow chat;
    kestrun::v5::Window& window = chat.window;
    const QString row = filled(QString(), QStringLiteral("lorem ipsum dolor sit amet "), kRowLength);
    for (int i = 0; i < kRows; ++i) {
        window.on_object(vx::bench::chat_object(kTalker, i, row));
    }
    if (show_line(window, kRows, row) < 0) {
        state.SkipWithError("the rows were not shown in time");
        return;
    }

    std::vector<double> times;
    int ident = kRows + 1;
    for (auto _ : state) {
        const double ms = show_line(window, ident++, row);
        if (ms < 0) {
            state.SkipWithError("a line was not shown in time");
            return;
        }
        state.SetIterationTime(ms / 1e3);
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    const QAbstractItemModel* rows = window.listChat->model();
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["max_ms"] = times.back();
    state.counters["rows"] = rows->rowCount();
}

struct Stalls {
    qint64 lineMs = 0;
    qint64 repaintMs = 0;
    bool ok = false;
};

Stalls long_line(vx::bench::LocalChatServer& server, const QString& member, const QString& frame, bool logPanel) {
    Stalls result;
    vx::bench::ChatWindow chat;
    kestrun::v5::Window& window = chat.window;
    if (logPanel) {
        window.on_logger();
    }
    if (!chat.log_in(member)) {
        return result;
    }

    vx::bench::StallMeter stall;
    stall.restart();
    server.burst(member, {frame});
    const bool handled = spin_until([&] { return chat.texts > 0; }, kLineLimitMs);
    spin_until([] { return false; }, kAfterMs);
    result.lineMs = stall.stop();

    // The whole window paints again, as after a focus or theme change; a
    // widget's update leaves its children alone.
    LastRowPainted painted(*window.listChat);
    stall.restart();
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        widget->update();
    }
    spin_until([] { return false; }, kAfterMs);
    result.repaintMs = stall.stop();

    const int rows = window.listChat->model()->rowCount();
    // The row keeps as much of the line as a player can type.
    result.ok = handled && painted.seen && rows > 0 &&
                window.listChat->string_at(rows - 1).size() == kestrun::v5::Window::chatRowKeptMax;
    return result;
}

void BM_LongChatLineIntoWindow(benchmark::State& state) {
    const bool logPanel = state.range(1) != 0;
    vx::bench::quiet_log(vx::log::LEVEL_DEBUG);
    vx::bench::LocalChatServer server;
    if (server.error != nullptr) {
        state.SkipWithError(server.error);
        return;
    }
    const QStringList texts{filled(QString(), QStringLiteral("lorem ipsum dolor sit amet "), kLongLine),
                            filled(QStringLiteral("look "), QStringLiteral("o"), kLongLine),
                            filled(QString(), QStringLiteral("line\n"), kLongLine)};
    const QString frame = vx::bench::chat_frame(kTalker, 1, texts.at(static_cast<int>(state.range(0))));

    qint64 lineMs = 0;
    qint64 repaintMs = 0;
    int round = 0;
    for (auto _ : state) {
        const Stalls stalls = long_line(server, QString("bench:long%1").arg(round++), frame, logPanel);
        if (!stalls.ok) {
            state.SkipWithError("the line was not handled, or the list not painted again");
            break;
        }
        state.SetIterationTime(static_cast<double>(std::max(stalls.lineMs, stalls.repaintMs)) / 1e3);
        lineMs = std::max(lineMs, stalls.lineMs);
        repaintMs = std::max(repaintMs, stalls.repaintMs);
    }
    state.counters["max_stall_ms"] = static_cast<double>(lineMs);
    state.counters["repaint_stall_ms"] = static_cast<double>(repaintMs);
}

}  // namespace

BENCHMARK(BM_ChatLineAfterLongRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(101);
BENCHMARK(BM_LongChatLineIntoWindow)
    ->ArgNames({"text", "log"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({2, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
