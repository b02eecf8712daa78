#pragma once
// Makes the receiving player miss, so that a rally ends in an out after
// about one ball travel time.

#include "kestrun/v5/PlayField.h"

#include <cmath>

namespace kestrun::v5::test {

/// The height at which the ball, flying on from where it is and bouncing
/// off the walls, reaches the face of the paddle it heads for.
inline float arrival_height(const PlayField& f) {
    const Ball& ball = f.ball;
    const bool right = ball.dir.x > 0.0f;
    const Paddle& paddle = right ? f.paddleRight : f.paddleLeft;
    const float face = right ? paddle.left() - ball.radius() : paddle.right() + ball.radius();
    const float reach = f.top() - ball.radius();
    const float unfolded = ball.pos.y + (face - ball.pos.x) / ball.dir.x * ball.dir.y;
    // Between the walls the height runs up and down with a period of 4 reach.
    const float period = 4.0f * reach;
    float phase = std::fmod(unfolded + reach, period);
    if (phase < 0.0f) {
        phase += period;
    }
    return phase <= 2.0f * reach ? phase - reach : 3.0f * reach - phase;
}

/// On a screen that computes a rally, the paddle the ball heads for keeps to
/// the end of the field away from where the ball will reach it. The rule
/// needs no frame to have run: applied at the serve, it holds however late
/// the rally's first frame comes and however far it carries the ball.
inline void dodge(PlayField& f) {
    if (!f.is_state_PLAY() || !f.is_master() || f.ball.dir.x == 0.0f) {
        return;
    }
    Paddle& paddle = f.ball.dir.x > 0.0f ? f.paddleRight : f.paddleLeft;
    const float reach = f.top() - paddle.size.y * 0.5f;
    paddle.pos.y = arrival_height(f) > 0.0f ? -reach : reach;
}

}  // namespace kestrun::v5::test
