#pragma once
// What must hold in the game window after every step of fuzz_peer, whatever
// a peer sends. A broken rule prints what broke and aborts, so that libFuzzer
// keeps the input as a finding.

#include "kestrun/v5/MatchRules.h"
#include "kestrun/v5/Window.h"
#include "vx/math/orient2d.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <glm/vec2.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace vx::fuzz::peer {

/// The window's state as the checks compare it before and after a step.
struct Snapshot {
    unsigned int pointsMe = 0;
    unsigned int pointsOpponent = 0;
    QString opponent;
    /// The first two of the group's list, and whom the list pairs this member with.
    QStringList firstTwo;
    QString listedOpponent;
    bool connected1 = false;
    bool connected2 = false;
    bool play = false;
    bool master = false;
    /// Our stop of the opponent's rally may still meet its out without "serve".
    bool peerOutPending = false;
    /// The opponent's starts received at its rally this side followed last.
    int peerServeFollowed = 0;
    /// Our starts sent so far, our serves that stand and the opponent may
    /// not have seen, and our starts at our latest switch.
    int startsSent = 0;
    std::vector<kestrun::v5::RallyLedger::OwnServe> ownServes;
    int startsSentAtSwitch = 0;
    /// The opponent's starts received.
    int startsReceived = 0;
    /// The match and its token.
    kestrun::v5::MatchIdentity::State match = kestrun::v5::MatchIdentity::State::None;
    QString matchToken;
    vx::math::ORIENT2D::Type sideOwnServe = vx::math::ORIENT2D::LEFT;
    kestrun::v5::SideSettlement::State sides = kestrun::v5::SideSettlement::State::Settled;
    bool mayServe = true;
    /// A press waits for the sides, and the field shows that it waits.
    bool pressHeld = false;
    bool hintShown = false;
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
    /// One line for a trace of the steps.
    QString text() const;
};

class Invariants {
public:
    explicit Invariants(const kestrun::v5::Window& window) : window(window) {}

    /// A new input: no travel counted yet, and the opponent owes the out of
    /// the rally the start state followed, if any.
    void start();
    /// After a received frame (a burst is checked as its last line).
    void after_frame(const Snapshot& before, const QJsonObject& frame);
    /// After a local hot key (`press`: the start and stop key) or the side switch.
    void after_key(const Snapshot& before, bool press);
    /// After a frame tick of `elapsedMs` in which the ball covered `distance`.
    void after_tick(const Snapshot& before, std::int64_t elapsedMs, double distance);

private:
    /// The rules every step keeps; `frame` is empty for local steps and ticks.
    void common(const Snapshot& before, const Snapshot& after, const QJsonObject& frame, bool tick, double distance);
    /// Points change by a frame only by an out of the opponent's that counts,
    /// by a crossing serve that takes back the point of the serve it beat,
    /// or to 0:0 when the match changes.
    void check_points_by_frame(const Snapshot& before, const Snapshot& after, const QJsonObject& frame);
    /// A message of another match, or one before the match opened, changes
    /// nothing of the match.
    void check_match(const Snapshot& before, const Snapshot& after, const QJsonObject& frame) const;
    /// The opponent is whom the group's list pairs this member with, and it
    /// changes only with the list's first two.
    void check_pair(const Snapshot& before, const Snapshot& after, const QJsonObject& frame) const;
    /// A press before the sides are settled is held, and served once after.
    void check_serves(const Snapshot& before, const Snapshot& after, const QJsonObject& frame, bool press) const;
    /// A rally this side computes ends only by its own out, a local stop,
    /// the opponent's stop that had seen its serve, the serve from the left
    /// that crossed it, or the opponent's leaving; and the opponent's stop
    /// that had seen its serve does end it.
    void check_own_rally(const Snapshot& before, const Snapshot& after, const QJsonObject& frame);
    void check_ball(const Snapshot& before, const Snapshot& after, bool tick, double distance);
    /// The newest of `rows` chat rows shows a bounded line, and no row is
    /// measured on its own.
    void check_last_chat_row(int rows) const;
    bool ball_on_exit_line(vx::math::ORIENT2D::Type side) const;

    void reset_travel();

    const kestrun::v5::Window& window;
    /// The opponent's serve whose out this side still counts, as its count
    /// of starts: kept here from the serves followed and the outs counted,
    /// not taken from the game's ledger.
    std::optional<int> owedPeerServe;
    /// How far the slave's ball may have gone since the master last put it in the field.
    double slaveTravel = 0.0;
    /// How far the master's ball went in the last tick.
    double frameTravel = 0.0;
};

}  // namespace vx::fuzz::peer
