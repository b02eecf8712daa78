#pragma once
// What the test chat server may still hand on for one connection. It fills
// up with time at messagesPerSecond messages and bytesPerSecond bytes a
// second, up to twice that. A message that finds both above zero passes and
// takes its whole cost, one message however many receive it and its bytes
// for each receiver (a message to "+" or to nobody once), which may leave
// it below zero; so the members who joined a group do not spend what a
// player in it may send. A ping counts as a message of its size. A message
// that finds the allowance spent goes nowhere; a run of them ends once the
// allowance has filled up again, and the overRateMax-th of one run closes
// the connection.

#include <QtGlobal>

namespace vx::test {

class Allowance {
public:
    struct Bounds {
        int messagesPerSecond = 2000;
        qint64 bytesPerSecond = 4 * 1024 * 1024;
        /// Messages that find the allowance spent, in one run, that close
        /// the connection.
        int overRateMax = 1000;
    };

    /// What spend() decided.
    struct Verdict {
        bool passed = true;
        /// It goes nowhere, the first of its run: worth a line.
        bool firstOverRate = false;
        /// It goes nowhere, and closes the connection.
        bool close = false;
    };

    /// Full, as of `nowMs`.
    Allowance(const Bounds& bounds, qint64 nowMs);

    /// Refills what time brought since the last call, by `bounds` (which may
    /// have changed), then takes a message of `bytes` to `receivers` from it.
    Verdict spend(const Bounds& bounds, qint64 bytes, int receivers, qint64 nowMs);

private:
    double messages = 0;
    double bytes = 0;
    qint64 refilledMs = 0;
    /// Messages that found it spent since it was last full.
    int overRate = 0;
};

}  // namespace vx::test
