#include "chatserver/Allowance.h"

#include <algorithm>

namespace vx::test {

Allowance::Allowance(const Bounds& bounds, qint64 nowMs)
    : messages(2.0 * bounds.messagesPerSecond),
      bytes(2.0 * static_cast<double>(bounds.bytesPerSecond)),
      refilledMs(nowMs) {}

Allowance::Verdict Allowance::spend(const Bounds& bounds, qint64 size, int receivers, qint64 nowMs) {
    const double messagesSaved = 2.0 * bounds.messagesPerSecond;
    const double bytesSaved = 2.0 * static_cast<double>(bounds.bytesPerSecond);
    const double seconds = static_cast<double>(nowMs - refilledMs) / 1000.0;
    refilledMs = nowMs;
    messages = std::min(messages + seconds * bounds.messagesPerSecond, messagesSaved);
    bytes = std::min(bytes + seconds * static_cast<double>(bounds.bytesPerSecond), bytesSaved);
    // A run over the rate ends once the allowance has filled up again: one
    // that is spent as soon as it refills is one run, however long.
    if (messages >= messagesSaved && bytes >= bytesSaved) {
        overRate = 0;
    }
    if (messages > 0 && bytes > 0) {
        messages -= 1;
        bytes -= static_cast<double>(size) * std::max(1, receivers);
        return Verdict{};
    }
    ++overRate;
    return Verdict{false, overRate == 1, overRate == bounds.overRateMax};
}

}  // namespace vx::test
