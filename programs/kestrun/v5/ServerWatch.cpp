#include "kestrun/v5/ServerWatch.h"

#include <chrono>
#include <utility>

namespace kestrun::v5 {

std::int64_t ServerWatch::steady_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

ServerWatch::ServerWatch(Clock clock) : clock(std::move(clock)) {}

void ServerWatch::set_clock(Clock fresh) {
    if (running) {
        const std::int64_t shift = fresh() - clock();
        lastLifeMs += shift;
        lastCheckMs += shift;
        nextPingMs += shift;
    }
    clock = std::move(fresh);
}

void ServerWatch::start() {
    running = true;
    lastLifeMs = clock();
    lastCheckMs = lastLifeMs;
    nextPingMs = lastLifeMs + pingEveryMs;
}

void ServerWatch::stop() { running = false; }

void ServerWatch::on_sign_of_life() {
    if (running) {
        lastLifeMs = clock();
    }
}

ServerWatch::Decision ServerWatch::check() {
    if (!running) {
        return Decision::Nothing;
    }
    const std::int64_t now = clock();
    // A gap in the checks is the game's own: what the server sent meanwhile
    // may wait unread, so its limit counts afresh from now.
    if (now - std::exchange(lastCheckMs, now) >= stallGapMs) {
        lastLifeMs = now;
        nextPingMs = now + pingEveryMs;
        return Decision::Ping;
    }
    if (now - lastLifeMs >= silentMaxMs) {
        running = false;
        return Decision::GiveUp;
    }
    if (now < nextPingMs) {
        return Decision::Nothing;
    }
    // The beat holds though a check comes a little late; one far behind
    // pings once and begins a new beat.
    nextPingMs += pingEveryMs;
    if (nextPingMs <= now) {
        nextPingMs = now + pingEveryMs;
    }
    return Decision::Ping;
}

}  // namespace kestrun::v5
