#pragma once
// Makes the receiving player miss, so that a rally ends in an out after
// about one ball travel time.

#include "kestrun/v5/PlayField.h"

namespace kestrun::v5::test {

/// On a screen that computes a rally, the paddle the ball heads for keeps to
/// the half of the field the ball is not in: the serve aims at that paddle,
/// and it is never there when the ball arrives.
inline void dodge(PlayField& f) {
    if (!f.is_state_PLAY() || !f.is_master()) {
        return;
    }
    Paddle& paddle = f.ball.dir.x > 0.0f ? f.paddleRight : f.paddleLeft;
    const float reach = f.top() - paddle.size.y * 0.5f;
    paddle.pos.y = f.ball.pos.y > 0.0f ? -reach : reach;
}

}  // namespace kestrun::v5::test
