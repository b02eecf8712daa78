// A worker thread writes 100 000 lines into a visible on-screen log panel.
// Reported: lines per second from the first write until the last line is in
// the view, and the longest time the GUI event loop was blocked meanwhile
// (the widest gap between two ticks of a 1 ms timer on the GUI thread).

#include "pair.h"

#include "vx/qt/components/GPanelLogView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr int lineCount = 100000;

void BM_LogPanelFromWorker(benchmark::State& state) {
    // Only the panel shows the lines.
    vx::bench::quiet_log(vx::log::LEVEL_INFO);

    double rate = 0;
    qint64 worstStallMs = 0;
    for (auto _ : state) {
        auto panel = std::make_unique<vx::qt::GPanelLogView>();
        vx::log::LogConfig config = panel->get_log_config();
        config.ini();
        config.logLevel = vx::log::LEVEL_INFO;
        panel->set_log_config(config);
        panel->set_enabled(true);
        panel->resize(800, 400);
        panel->show();
        QApplication::processEvents();

        const QString lastLine = QString("line %1").arg(lineCount - 1);
        qint64 stallMs = 0;
        QElapsedTimer sinceTick;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&]() {
            stallMs = std::max(stallMs, sinceTick.restart());
        });

        QElapsedTimer clock;
        clock.start();
        sinceTick.start();
        ticker.start();
        std::thread worker([]() {
            for (int i = 0; i < lineCount; ++i) {
                vx::log::log_string(vx::log::LEVEL_INFO, "line " + std::to_string(i));
            }
        });
        while (!panel->logView->document()->lastBlock().text().endsWith(lastLine)) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        const qint64 elapsedNs = clock.nsecsElapsed();
        ticker.stop();
        worker.join();
        panel->remove_appender();

        state.SetIterationTime(static_cast<double>(elapsedNs) / 1e9);
        rate = lineCount / (static_cast<double>(elapsedNs) / 1e9);
        worstStallMs = std::max(worstStallMs, stallMs);
    }
    vx::log::consoleLogger.set_enabled(true);
    state.counters["lines_per_s"] = rate;
    state.counters["max_stall_ms"] = static_cast<double>(worstStallMs);
}

BENCHMARK(BM_LogPanelFromWorker)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
