/*
 * Keeps the process's one rally statistics object and logs it as an indented block. fps divides
 * frames by the elapsed seconds; for example, 120 frames over msEnd - msStart = 2000 ms gives 60.
 */
#include "kestrun/v5/PlayStats.h"

#include "vx/log/pp.h"

namespace kestrun::v5 {

PlayStats playStats;

float PlayStats::fps() const {
    const float seconds = static_cast<float>(msEnd - msStart) / 1000.0f;
    // An elapsed time of 0 ms gives 0 instead of a division by zero.
    return seconds > 0.0f ? static_cast<float>(frames) / seconds : 0.0f;
}

void PlayStats::show() const {
    vx::pp("PlayStats, v5");
    vx::pp(4, "hits top:$", hitsTop);
    vx::pp(4, "hits bottom:$", hitsBottom);
    vx::pp(4, "hits pad left:$", hitsPadLeft);
    vx::pp(4, "hits pad right:$", hitsPadRight);
    vx::pp(4, "all hits:$", all_hits());
    vx::pp(4, "tmTravel:$ sec", tmTravel);
    vx::pp(4, "tmRefresh:$ ms", tmRefresh);
    vx::pp(4, "elapsed time:$ ms", msEnd - msStart);
    vx::pp(4, "frames:$", frames);
    vx::pp(4, "travelDistance:$", travelDistance);
    vx::pp(4, "FPS:$", fps());
    vx::pp_empty();
}

}  // namespace kestrun::v5
