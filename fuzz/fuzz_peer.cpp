// What a peer can do to the game: the real game window and its play field
// receive a sequence of frames (play commands with hostile values, chat
// from the server, the opponent, other members and ourselves), local hot
// keys, the side switch and frame ticks of any length, from one of four
// start states (offline, a match, our serve, the opponent's serve), in a
// match that either side's list formed and whose sides may not be settled
// yet. After every step the rules of peer_checks.h must hold.
//
// The window is built once; each input puts it back into its start state,
// and time never comes from the wall clock, so an input replays the same.
// With FUZZ_PEER_TRACE set, every step and the state after it are written,
// which makes a finding readable.

#include "fuzz_support.h"
#include "peer_checks.h"
#include "peer_steps.h"
#include "window_reset.h"

#include "kestrun/v5/DialogConnection.h"
#include "kestrun/v5/PlayField.h"
#include "kestrun/v5/Window.h"
#include "vx/qt/GApp.h"
#include "vx/qt/components/GListView.h"
#include "vx/qt/guitools/GGui.h"
#include "vx/log/GLogConfigure.h"
#include "vx/time/clock.h"

#include <QAction>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <array>
#include <cstdio>
#include <cstdlib>

using namespace vx::fuzz::peer;
using kestrun::v5::PlayField;
using kestrun::v5::Window;
namespace ORIENT2D = vx::math::ORIENT2D;

namespace {

/// Steps per input at most, so that one input stays short.
constexpr int MAX_STEPS = 128;

Window* window = nullptr;
std::array<QAction*, KEY_COUNT> keys{};
bool trace = false;

/// A pass of the event loop without its timers: what the steps queued runs,
/// the field paints, closed dialogs go.
void event_loop_pass() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void set_up_window() {
    // Buttons look their icons up below the prefix while they are built.
    vx::qt::set_res_prefix(QStringLiteral(":/zr/shared-res"));
    window = new Window();
    window->set_theme_default(1);
    window->setup();
    window->show();
    window->post_after_ini(ME, QString(), QStringLiteral("localhost"), false);
    // Frame ticks are the input's steps, never the wall clock's.
    window->playField->timer.stop();
    window->playField->flagSound = false;
    for (QAction* action : window->findChildren<QAction*>()) {
        for (std::size_t i = 0; i < KEY_COUNT; ++i) {
            if (action->shortcut() == QKeySequence(QString::fromLatin1(KEYS[i]))) {
                keys[i] = action;
            }
        }
    }
    for (std::size_t i = 0; i < KEY_COUNT; ++i) {
        if (keys[i] == nullptr) {
            std::fprintf(stderr, "fuzz_peer: no hot key %s\n", KEYS[i]);
            std::abort();
        }
    }
    event_loop_pass();
}

/// What an input made and the next does not need goes at its end, so that
/// an input frees about what it allocated and libFuzzer's leak check, which
/// follows every input that did not, stays rare.
void tidy() {
    if (window->diaConn) {
        delete window->diaConn.data();
    }
    window->listChat->clear();
    event_loop_pass();
}

/// Puts the window into the start state through the paths the game takes.
void reset(StartState state, bool ownRight, const StartPair& pair) {
    // Timers of the last input that are due by now run before the reset.
    QCoreApplication::processEvents();
    tidy();

    PlayField& field = *window->playField;
    field.playState = 0;
    field.playStateFired = 0;
    // The match this member opens has the same token in every run.
    vx::fuzz::reset_window(*window, 5000, 1, ownRight ? ORIENT2D::RIGHT : ORIENT2D::LEFT);
    window->flagLoggedIn = false;
    window->on_play_state_changed();

    if (state != StartState::OFFLINE) {
        // Connected as the socket would leave it, without the dialog it opens.
        field.playState = kestrun::v5::PLAY_STATE::CONNECTED1;
        field.playStateFired = field.playState;
        if (pair.ownTellsSides) {
            // Welcomed alone, this member heads the list and tells its side.
            window->on_object(chat_frame(QStringLiteral("welcome"), SERVER, ME, QString(), ME));
            window->on_object(chat_frame(QStringLiteral("join"), OPPONENT, QString(), QString()));
        } else {
            window->on_object(chat_frame(QStringLiteral("welcome"), SERVER, ME + ", " + OPPONENT, QString(), ME));
            if (!pair.sidesPending) {
                const ORIENT2D::Type other = ORIENT2D::get_opposite(field.sideOwn);
                window->on_object(play_frame(
                    OPPONENT,
                    QJsonObject{{"cmd", "orientation"}, {"orient", QString::fromStdString(ORIENT2D::to_string(other))}}));
            }
        }
    }
    if (state == StartState::OUR_SERVE) {
        window->on_start_stop();
    } else if (state == StartState::OPPONENT_SERVE) {
        const QString side = QString::fromStdString(ORIENT2D::to_string(ORIENT2D::get_opposite(field.sideOwn)));
        window->on_object(play_frame(OPPONENT, QJsonObject{{"cmd", "start"}, {"orient", side}, {"msTravel", 5000}}));
    }
    event_loop_pass();
}

/// One frame tick `elapsedMs` after the last; returns the ball's travel.
double tick(std::int64_t elapsedMs) {
    PlayField& field = *window->playField;
    double distance = 0.0;
    if (field.is_state_PLAY() && elapsedMs > 0) {
        // What the tick does with that much time since the last one.
        const float dt = static_cast<float>(static_cast<std::uint64_t>(elapsedMs)) / 1000.0f;
        distance = static_cast<double>(dt * field.ball.velocity);
        field.next_frame(dt);
        field.update();
    } else {
        // The tick itself, with its last tick ahead of the clock: no time passed.
        if (field.is_state_PLAY()) {
            field.msLastTick = static_cast<std::uint64_t>(vx::time::get_milli_seconds() + 1000 - elapsedMs);
        }
        field.timer.listener_timeout.fire_event(vx::NO_PAYLOAD{}, vx::FIRE_EVENT::DIRECT);
    }
    event_loop_pass();
    return distance;
}

/// What a step does, for the trace.
QString step_text(const Step& step) {
    switch (step.kind) {
        case StepKind::FRAME:
            return QString::fromUtf8(QJsonDocument(step.frame).toJson(QJsonDocument::Compact)).left(300);
        case StepKind::BURST:
            return QStringLiteral("%1 chat lines from %2")
                .arg(step.burstOverLimit ? Window::chatRowsMax + 20 : step.burstCount)
                .arg(step.burstFrom);
        case StepKind::KEY:
            return QStringLiteral("key %1").arg(QLatin1String(KEYS[step.key]));
        case StepKind::SWITCH:
            return QStringLiteral("side switch");
        case StepKind::TICK:
            return QStringLiteral("tick %1 ms").arg(step.elapsedMs);
    }
    return QString();
}

}  // namespace

// Every step allocates and frees much: with ASan's default quarantine of
// 256 MB the freed memory is held back and allocations keep coming from fresh
// pages, which makes a run several times slower; 16 MB still hold many
// inputs' worth of freed memory.
// Recording the stack of every allocation costs a third of the run: reports
// show only where memory was misused. To see where it was allocated and freed,
// replay the finding with ASAN_OPTIONS=malloc_context_size=30.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16:malloc_context_size=0"; }

// Fontconfig keeps its font cache to the end of the process; it is none of the game's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The settings the window reads and writes stay in a folder of the run.
    static QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    vx::qt::GApp::prepare_settings(QStringLiteral("kestrun-fuzz"), 110, true, QStringLiteral("fuzz_peer"));
    new vx::qt::GApp(*argc, *argv, nullptr);
    vx::fuzz::quiet_start();
    // The refusals and the game's information lines are written; the debug
    // lines, which print every frame and hit in full, are the other targets' part.
    vx::log::set_log_level(vx::log::LEVEL_INFO);
    set_up_window();
    trace = qEnvironmentVariableIsSet("FUZZ_PEER_TRACE");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    bool ownRight = false;
    StartPair pair;
    const StartState state = read_start(in, ownRight, pair);
    reset(state, ownRight, pair);
    PlayField& field = *window->playField;
    Invariants invariants(*window);
    invariants.start();
    if (trace) {
        std::fprintf(stderr, "start: %s\n", qPrintable(Snapshot::of(*window).text()));
    }
    for (int i = 0; i < MAX_STEPS && !in.at_end(); ++i) {
        const Step step = read_step(
            in, StepContext{field.rallies.startsSentAtServe, field.rallies.peerServeFollowed, window->match.token()});
        const Snapshot before = Snapshot::of(*window);
        if (trace) {
            std::fprintf(stderr, "%s\n", qPrintable(step_text(step)));
        }
        switch (step.kind) {
            case StepKind::FRAME:
                window->on_object(step.frame);
                invariants.after_frame(before, step.frame);
                break;
            case StepKind::BURST: {
                const QJsonObject line = chat_frame(QStringLiteral("text"), step.burstFrom, QString(), QStringLiteral("flood"));
                const int count = step.burstOverLimit ? Window::chatRowsMax + 20 : step.burstCount;
                for (int n = 0; n < count; ++n) {
                    window->on_object(line);
                }
                invariants.after_frame(before, line);
                break;
            }
            case StepKind::KEY:
                keys[step.key]->trigger();
                invariants.after_key(before, qstrcmp(KEYS[step.key], "Space") == 0);
                break;
            case StepKind::SWITCH: {
                const bool paired = field.is_state_2_players();
                const ORIENT2D::Type side = field.sideOwn;
                window->on_switch_side();
                // The window here has no open socket, on which a switch in a
                // match goes out and then waits for its answer: that wait is
                // what the socket would add.
                if (paired && field.sideOwn != side) {
                    field.on_own_switch();
                }
                invariants.after_key(before, false);
                break;
            }
            case StepKind::TICK:
                invariants.after_tick(before, step.elapsedMs, tick(step.elapsedMs));
                break;
        }
        if (trace) {
            std::fprintf(stderr, "  -> %s\n", qPrintable(Snapshot::of(*window).text()));
        }
    }
    tidy();
    return 0;
}
