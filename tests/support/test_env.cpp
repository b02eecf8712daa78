/*
 * Polls a condition by pumping Qt events for up to 20 ms at a time, with a 1 ms sleep between
 * checks; settle reuses this with a condition that never holds, so it always runs for the full
 * time.
 */
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <unistd.h>

namespace vx::test {

bool wait_until(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

void settle(int ms) {
    wait_until([] { return false; }, ms);
}

void report_on_stderr() { dup2(STDERR_FILENO, STDOUT_FILENO); }

}  // namespace vx::test
