// The play field's sounds: one process-wide player for every game sound, and
// on Android a second one that keeps a silent loop running.

#include "kestrun/v5/PlayField.h"
#include "kestrun/v5/Sounds.h"
#include "vx/log/pp.h"
#include "vx/os/os.h"
#include "vx/qt/components/GSoundEffect.h"

#include <cmath>
#include <limits>

namespace kestrun::v5 {

vx::qt::GSoundEffect* gSound = nullptr;
vx::qt::GSoundEffect* gSoundEndless = nullptr;

namespace {

/// Travel time (s) up to which the ball is too fast for sounds.
constexpr float SILENT_TRAVEL = 0.99f;

}  // namespace

void PlayField::play_sound(const QString& path) {
    if (!flagSound) {
        return;
    }
    // 990 ms and faster are silent, 991 ms and slower play.
    if (!(tmTravel > SILENT_TRAVEL) || std::fabs(tmTravel - SILENT_TRAVEL) <= std::numeric_limits<float>::epsilon()) {
        return;
    }
    vx::pp("PlayField::play_sound ** <<<$>>>", path);
    if (vx::os::is_android() && gSoundEndless == nullptr) {
        gSoundEndless = new vx::qt::GSoundEffect();
        gSoundEndless->ini();
        gSoundEndless->play_endless(sounds::QUIET);
    }
    if (gSound == nullptr) {
        gSound = new vx::qt::GSoundEffect();
        gSound->ini();
    }
    // One sound at a time: a new one cuts off the one still playing.
    gSound->play_sound(path);
}

}  // namespace kestrun::v5
