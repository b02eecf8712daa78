#pragma once
// The second play field: the first one with a swept ball step (walls and
// paddles met in the order the ball reaches them, at most four times a
// frame) and statistics of each rally, logged when the ball leaves.
#include "kestrun/v1/PlayField.h"

#include <cstdint>

namespace kestrun::v2 {

using Ball = kestrun::v1::Ball;
using Paddle = kestrun::v1::Paddle;

/// Counts of one rally.
struct PlayStats {
    /// Paints of the field since the rally began.
    std::uint32_t frames = 0;
    std::uint32_t hitsTop = 0;
    std::uint32_t hitsBottom = 0;
    std::uint32_t hitsPadLeft = 0;
    std::uint32_t hitsPadRight = 0;
    /// Wall-clock ms of the serve and of the ball's exit.
    std::uint64_t msStart = 0;
    std::uint64_t msEnd = 0;
    /// Frame timer interval in ms at the serve.
    std::uint64_t tmRefresh = 0;
    /// Travel time in seconds at the serve.
    float tmTravel = 0.0f;

    /// Logs the record; the argument is not used.
    void show(unsigned int) const;

    /// msEnd - msStart; 0 when the wall clock stepped back in between.
    std::uint64_t elapsed_ms() const;
    /// Frames per second of the rally; 0 when no time passed.
    double fps() const;
    /// The heading and the lines from "hits top" to "frames".
    void show_counts(const char* heading) const;
};

/// The record of the rally running now: one field runs at a time.
extern PlayStats playStats;

class PlayField : public kestrun::v1::PlayField {
    Q_OBJECT
public:
    PlayField(float w, float h);
    ~PlayField() override;

    /// Same rule as the first field: at least 1 ms, no upper bound.
    void set_tm_travel(unsigned long long ms);
    /// The first field's rally serve, with the statistics reset.
    void on_move_top1();
    /// The swept step over dt seconds.
    void next_frame_ext(float dt);
    void step(float dt) override;
    void draw(vx::qt::GPC& gpc, const vx::math::Rect& rect) override;
};

}  // namespace kestrun::v2
