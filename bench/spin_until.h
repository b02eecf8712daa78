#pragma once
// Running the event loop until what a benchmark waits on has come: shared by
// the benchmarks of the game window's chat and of the test chat server.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <functional>

namespace vx::bench {

/// How long a benchmark waits for a login, a frame or a window, unless it
/// says otherwise.
constexpr qint64 kWaitMs = 10000;

/// Runs the event loop until `done` holds; false after `limitMs`.
inline bool spin_until(const std::function<bool()>& done, qint64 limitMs = kWaitMs) {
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

}  // namespace vx::bench
