// What long chat lines leave in the game window's memory.
//
// BM_ChatMemoryAfterLongLines: a fresh game window, shown with its chat panel
// open, logs in to the test chat server (127.0.0.1, in this process on a
// thread of its own); then the server passes on chat lines of 1 000 000
// characters from a member of the group, one frame each (about 1 MB), as many
// as the argument says. Two lines are in flight at a time, so that the
// server's send buffers (in this process too) hold no more than two frames.
// The log is the game's at start (see game_log.h). Reported: the process's
// resident memory (VmRSS of /proc/self/status) with the window logged in and
// settled, and after the lines were handled and the event loop ran on for
// what they left queued, both read after malloc_trim(0), so heap that was
// freed but not yet handed back counts in neither; also the growth read
// just before that trim. The growth is what the window keeps of the lines.
//
// The run stops early, and reports how many lines it took, when the growth
// passes kGrowthCapMb or the machine's available memory falls below
// kAvailableFloorMb: the machine is shared, and the figure per line
// (`mb_per_line`) tells the rest.

#include "chat_window.h"
#include "game_log.h"
#include "proc_status.h"

#include "kestrun/v5/Window.h"
#include "vx/qt/components/GListView.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QAbstractItemModel>
#include <QString>


namespace {

using vx::bench::proc_mib;
using vx::bench::spin_until;

constexpr int kLineLength = 1000000;
constexpr int kInFlight = 2;
constexpr qint64 kLineLimitMs = 60000;
constexpr qint64 kSettleMs = 500;
constexpr double kGrowthCapMb = 8000;
constexpr double kAvailableFloorMb = 6000;

const QString kTalker = QStringLiteral("bench:talker");

double resident_mib() { return proc_mib("/proc/self/status", "VmRSS"); }

double trimmed_resident_mib() {
    malloc_trim(0);
    return resident_mib();
}

double available_mib() { return proc_mib("/proc/meminfo", "MemAvailable"); }

void BM_ChatMemoryAfterLongLines(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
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
    const QString frame = vx::bench::chat_frame(kTalker, 1, vx::bench::words(kLineLength));

    int round = 0;
    for (auto _ : state) {
        vx::bench::ChatWindow chat;
        const QString member = QString("bench:reader%1").arg(round++);
        if (!chat.log_in(member)) {
            state.SkipWithError("the window did not log in");
            return;
        }
        spin_until([] { return false; }, kSettleMs);
        const double beforeMb = trimmed_resident_mib();
        const long textsBefore = chat.texts;
        const auto handled = [&] { return chat.texts - textsBefore; };

        int sent = 0;
        bool capped = false;
        while (sent < lines && !capped) {
            if (!spin_until([&] { return sent - handled() < kInFlight; }, kLineLimitMs)) {
                state.SkipWithError("a line was not handled in time");
                return;
            }
            server.burst(member, {frame});
            ++sent;
            if (sent % 50 == 0) {
                capped = resident_mib() - beforeMb > kGrowthCapMb || available_mib() < kAvailableFloorMb;
            }
        }
        if (!spin_until([&] { return handled() >= sent; }, kLineLimitMs)) {
            state.SkipWithError("a line was not handled in time");
            return;
        }
        spin_until([] { return false; }, kSettleMs);
        const double untrimmedMb = resident_mib();
        const double afterMb = trimmed_resident_mib();

        const double growthMb = afterMb - beforeMb;
        state.counters["lines"] = static_cast<double>(handled());
        state.counters["before_mb"] = beforeMb;
        state.counters["after_mb"] = afterMb;
        state.counters["growth_mb"] = growthMb;
        state.counters["growth_untrimmed_mb"] = untrimmedMb - beforeMb;
        state.counters["mb_per_line"] = handled() > 0 ? growthMb / static_cast<double>(handled()) : 0;
        state.counters["rows"] = chat.window.listChat->model()->rowCount();
    }
}

}  // namespace

BENCHMARK(BM_ChatMemoryAfterLongLines)
    ->ArgName("lines")
    ->Arg(1000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
