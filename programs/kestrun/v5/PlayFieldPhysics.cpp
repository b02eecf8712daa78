// The play field's ball physics: serve, stop and the frame step. The motion
// itself is BallPhysics; here it meets the field's state, listeners and
// statistics.

#include "kestrun/v5/BallPhysics.h"
#include "kestrun/v5/PlayField.h"
#include "kestrun/v5/PlayStats.h"
#include "vx/log/pp.h"

namespace kestrun::v5 {

// Starts a rally. The travel time, distance and rally time are reset, the statistics are zeroed
// and stamped, and the ball is served toward `side`. msStart and msLastTick take the same `now`.
void PlayField::on_play(vx::math::ORIENT2D::Type side, unsigned long long ms) {
    set_tm_travel(ms);
    travelDistance = 0.0f;
    tmRally = 0.0f;
    sideServe = side;
    flagServedAgain = false;
    const std::uint64_t now = now_ms();
    // Assigning a fresh PlayStats clears every field, so this must come before the stamps that
    // follow.
    playStats = PlayStats();
    playStats.msStart = now;
    playStats.tmTravel = tmTravel;
    playStats.tmRefresh = static_cast<std::uint64_t>(timer.interval());
    serve_ball(ball, court(), side);
    ballAtRest = false;
    msLastTick = now;
    set_state_RUN(true);
}

// Closes the statistics with the distance and time at the stop and logs them, then clears
// msLastTick to 0.
void PlayField::on_stop() {
    vx::pp("STOPPED by user");
    vx::pp_empty();
    playStats.travelDistance = travelDistance;
    playStats.msEnd = now_ms();
    playStats.show();
    msLastTick = 0;
    set_state_RUN(false);
}

// True only on the master, while playing, and within the first RACE_MS of the rally. tmRally is in
// seconds, so 0.25 s is scaled to 250 ms for the comparison.
bool PlayField::is_serve_in_race() const { return flagMaster && is_state_PLAY() && tmRally * 1000.0f < RACE_MS; }

void PlayField::next_frame(float dt) {
    if (dt > 0.0f) {
        // Only a positive dt adds to the rally time; zero or negative steps leave tmRally as it
        // is.
        tmRally += dt;
    }
    const FrameMove move =
        move_ball(ball, court(), dt, flagMaster, travelDistance, [this](const QString& path) { play_sound(path); });
    // Only the master goes on to report hits and exits, and a frame in which the ball did not move
    // ends here too.
    if (!move.moved || !flagMaster) {
        return;
    }
    if (move.oneHit && connection.is_connected()) {
        vx::pp("ONE HIT, ball:$", ball);
        listener_one_hit.fire_event(vx::NO_PAYLOAD{}, vx::FIRE_EVENT::DIRECT);
    }
    const std::optional<vx::math::ORIENT2D::Type> side = ball_exit(ball, move, fieldWidth, flagMaster);
    // No side means the ball is still inside the field, so the rally goes on.
    if (!side) {
        return;
    }
    // The statistics are closed the same way as in on_stop, before the listeners hear which side
    // the ball left by.
    playStats.travelDistance = travelDistance;
    playStats.msEnd = now_ms();
    vx::pp_empty();
    playStats.show();
    listener_out_of_field_local.fire_event(*side, vx::FIRE_EVENT::DIRECT);
    // msLastTick stays: the next serve sets it.
    set_state_RUN(false);
}

}  // namespace kestrun::v5
