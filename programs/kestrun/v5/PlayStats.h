#pragma once
// Statistics of one rally, zeroed at the serve and logged when it ends.

#include <cstdint>

namespace kestrun::v5 {

struct PlayStats {
    std::uint32_t frames = 0;
    std::uint32_t hitsTop = 0;
    std::uint32_t hitsBottom = 0;
    std::uint32_t hitsPadLeft = 0;
    std::uint32_t hitsPadRight = 0;
    /// Wall-clock ms of the serve and of the stop or the ball's exit.
    std::uint64_t msStart = 0;
    std::uint64_t msEnd = 0;
    /// Frame timer interval (ms) at the serve.
    std::uint64_t tmRefresh = 0;
    /// Travel time (s) at the serve.
    float tmTravel = 0.0f;
    float travelDistance = 0.0f;

    std::uint32_t all_hits() const { return hitsTop + hitsBottom + hitsPadLeft + hitsPadRight; }
    /// Frames per elapsed second; 0 when no time elapsed.
    float fps() const;
    /// Logs the statistics block at debug level.
    void show() const;
};

/// The statistics of the current (or last) rally of the process.
extern PlayStats playStats;

}  // namespace kestrun::v5
