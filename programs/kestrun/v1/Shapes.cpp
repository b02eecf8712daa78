/*
 * Draws the ball and paddles as white rectangles, and counts painted frames, reporting the count
 * about once a second.
 */
#include "kestrun/v1/Shapes.h"

#include "vx/log/pp.h"
#include "vx/str/xprint.h"
#include "vx/time/clock.h"

namespace kestrun::v1 {

void Ball::draw(vx::qt::GPC& gpc) const { gpc.fill_rect(rect(), Qt::white); }

void Paddle::draw(vx::qt::GPC& gpc) const { gpc.fill_rect(rect(), Qt::white); }

void count_frame(std::uint64_t& msFpsMark, std::uint32_t& countFrames, vx::Listener<unsigned int>& listener) {
    ++countFrames;
    const auto now = static_cast<std::uint64_t>(vx::time::get_milli_seconds());
    if (msFpsMark == 0 || now < msFpsMark) {
        msFpsMark = now;
    } else if (now - msFpsMark >= 1000) {
        vx::pp("FPS:$", countFrames);
        // Example: with the mark at 5000, a frame at 6010 is 1010 ms later, so the count is
        // reported and restarted from 6010.
        listener.fire_event(countFrames, vx::FIRE_EVENT::DIRECT);
        countFrames = 0;
        msFpsMark = now;
    }
}

}  // namespace kestrun::v1
