// The play field's frame as the timer drives it: during a rally the physics
// step plus a full paint of the 800 x 400 field into an image, and outside a
// rally the bare tick.

#include "pair.h"

#include "kestrun/v5/PlayField.h"

#include <QImage>

namespace {

class Offline : public vx::net::IConnectionState {
public:
    bool is_connected() const override { return false; }
};

void BM_PlayFieldRallyFrame(benchmark::State& state) {
    // Logging as the program runs it, without a console to write to.
    vx::bench::quiet_log(vx::log::LEVEL_INFO);
    Offline connection;
    kestrun::v5::PlayField field(800.0f, 400.0f, connection);
    field.flagSound = false;
    field.resize(800, 400);
    field.textOwnPlayer = QStringLiteral("Ulvar:3");
    field.textOtherPlayer = QStringLiteral("Velmo:2");
    QImage image(800, 400, QImage::Format_ARGB32_Premultiplied);
    // A crossing in 1 s: a wall or paddle hit about every 30 frames.
    field.on_play(vx::math::ORIENT2D::LEFT, 1000);
    for (auto _ : state) {
        field.next_frame(0.016f);
        field.render(&image);
        if (!field.is_state_PLAY()) {
            field.on_play(vx::math::ORIENT2D::LEFT, 1000);
        }
    }
    benchmark::DoNotOptimize(image.constBits());
}
BENCHMARK(BM_PlayFieldRallyFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PlayFieldTickOutsideRally(benchmark::State& state) {
    Offline connection;
    kestrun::v5::PlayField field(800.0f, 400.0f, connection);
    unsigned int reported = 0;
    field.listener_fps += [&reported](unsigned int fps) { reported += fps; };
    for (auto _ : state) {
        field.timer.listener_timeout.fire_event(vx::NO_PAYLOAD{}, vx::FIRE_EVENT::DIRECT);
    }
    benchmark::DoNotOptimize(reported);
}
BENCHMARK(BM_PlayFieldTickOutsideRally)->Unit(benchmark::kNanosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
