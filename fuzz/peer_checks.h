#pragma once
// What must hold in the game window after every step of fuzz_peer, whatever
// a peer sends. A broken rule prints what broke and aborts, so that libFuzzer
// keeps the input as a finding.

#include "kestrun/v5/Window.h"
#include "vx/math/orient2d.h"

#include <QJsonObject>
#include <QString>

#include <glm/vec2.hpp>

#include <cstdint>

namespace vx::fuzz::peer {

/// The window's state as the checks compare it before and after a step.
struct Snapshot {
    unsigned int pointsMe = 0;
    unsigned int pointsOpponent = 0;
    QString opponent;
    bool connected2 = false;
    bool play = false;
    bool master = false;
    /// Our stop of the opponent's rally may still meet its out.
    bool peerOutPending = false;
    /// Seconds of play in the rally, and the side it was served from.
    float tmRally = 0.0f;
    /// Our starts sent with the serve of the rally this side computes.
    int startsSentAtServe = 0;
    vx::math::ORIENT2D::Type sideServe = vx::math::ORIENT2D::LEFT;
    bool dialogOpen = false;
    vx::math::ORIENT2D::Type sideOwn = vx::math::ORIENT2D::LEFT;
    float paddleLeft = 0.0f;
    float paddleRight = 0.0f;
    glm::vec2 ballPos{0.0f, 0.0f};
    /// The physics' wall and paddle hits of the rally so far.
    std::uint32_t hits = 0;

    static Snapshot of(const kestrun::v5::Window& window);
};

class Invariants {
public:
    explicit Invariants(const kestrun::v5::Window& window) : window(window) {}

    /// A new input: no travel counted yet.
    void start();
    /// After a received frame (a burst is checked as its last line).
    void after_frame(const Snapshot& before, const QJsonObject& frame);
    void after_key(const Snapshot& before);
    /// After a frame tick of `elapsedMs` in which the ball covered `distance`.
    void after_tick(const Snapshot& before, std::int64_t elapsedMs, double distance);

private:
    /// The rules every step keeps; `frame` is empty for local steps and ticks.
    void common(const Snapshot& before, const Snapshot& after, const QJsonObject& frame, bool tick, double distance);
    /// A rally this side computes ends only by its own out, a local stop,
    /// the opponent's stop that had seen its serve, the serve from the left
    /// that crossed it, or the opponent's leaving; and the opponent's stop
    /// that had seen its serve does end it.
    void check_own_rally(const Snapshot& before, const Snapshot& after, const QJsonObject& frame);
    void check_ball(const Snapshot& before, const Snapshot& after, bool tick, double distance);
    /// The newest of `rows` chat rows shows a bounded line, and no row is
    /// measured on its own.
    void check_last_chat_row(int rows) const;
    bool ball_beyond(vx::math::ORIENT2D::Type side) const;

    const kestrun::v5::Window& window;
    /// How far the slave's ball may have gone since the master last put it in the field.
    double slaveTravel = 0.0;
    /// How far the master's ball went in the last tick.
    double frameTravel = 0.0;
};

}  // namespace vx::fuzz::peer
