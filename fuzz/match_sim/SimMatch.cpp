#include "match_sim/SimMatch.h"

#include "window_reset.h"

#include "kestrun/v5/DialogConnection.h"
#include "kestrun/v5/PlayField.h"
#include "kestrun/v5/Window.h"
#include "vx/qt/components/GListView.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <limits>

namespace vx::fuzz::match {

using kestrun::v5::PlayField;
using kestrun::v5::Window;
namespace ORIENT2D = vx::math::ORIENT2D;

namespace {

constexpr std::array<const char*, 3> KEY_NAMES{"Up", "Down", "Space"};

// A stall rides through both silence limits. The window's pings leave on a
// beat and arrive at most a way's jitter further apart; what a stall held
// arrives as it ends, after at most STALL_MS_MAX, and the link carries a
// round trip before the next stall (STALL_GAP_MS). So the server hears its
// member at least that often. The window hears the server's pongs as often but for the
// jitter of both ways; a stall too short to hold a ping of the server's
// holds little, and the pongs of what it held follow within a way.
static_assert(STALL_MS_MAX + kestrun::v5::ServerWatch::pingEveryMs + JITTER_MS_MAX < SimServer::LIMITS.silentMaxMs);
static_assert(STALL_MS_MAX + kestrun::v5::ServerWatch::pingEveryMs + 2 * JITTER_MS_MAX <
              kestrun::v5::ServerWatch::silentMaxMs);
// The virtual clock never holds up a watcher itself, so that a schedule's
// stalls stay the links': each window's watch is asked more often than a gap
// that would be its own stall, and the server's watch runs when it is due.
static_assert(SimMatch::WATCH_EVERY_MS < kestrun::v5::ServerWatch::stallGapMs);

const QString SCHEDULE = QStringLiteral("the schedule");

QString owner(int member, const char* what) { return member_name(member) + QLatin1String(what); }

}  // namespace

SimMatch::SimMatch()
    : server(clock,
             {[this](int c, const QString& text, const QJsonObject& object) { deliver(c, text, object); },
              [this](int c) { on_dropped(c); }, [this](int c) { on_pong(c); },
              [this](int c, SimServer::Drop why) { on_server_drop(c, why); }}) {
    connection.fill(-1);
    for (int m = 0; m < MEMBERS_MAX; ++m) {
        build_window(m);
    }
}

void SimMatch::build_window(int member) {
    // Never shown: nothing of the match depends on painting, which would
    // only cost time.
    auto* window = new Window();
    window->set_theme_default(1);
    window->setup();
    window->post_after_ini(member_name(member), QString(), QStringLiteral("localhost"), false);
    window->serverWatch.set_clock([this] { return clock.now(); });
    // Frame ticks come from the virtual clock, never from the wall clock.
    window->playField->timer.stop();
    window->playField->flagSound = false;
    auto& found = keys.at(static_cast<std::size_t>(member));
    for (QAction* action : window->findChildren<QAction*>()) {
        for (std::size_t k = 0; k < KEY_COUNT; ++k) {
            if (action->shortcut() == QKeySequence(QString::fromLatin1(KEY_NAMES.at(k)))) {
                found.at(k) = action;
            }
        }
    }
    for (std::size_t k = 0; k < KEY_COUNT; ++k) {
        if (found.at(k) == nullptr) {
            std::fprintf(stderr, "fuzz_match: no hot key %s\n", KEY_NAMES.at(k));
            std::abort();
        }
    }
    windows.at(static_cast<std::size_t>(member)) = window;
    event_loop_pass();
}

bool SimMatch::play(const Schedule& schedule) {
    reset(schedule);
    for (int m = 0; m < memberCount; ++m) {
        if (schedule.loggedInAtStart.at(static_cast<std::size_t>(m))) {
            clock.at(0, [this, m] { run(Event{0, m, Action::LOGIN, 0}); }, VirtualClock::Kind::FOREGROUND, SCHEDULE);
        }
    }
    for (const Event& event : schedule.events) {
        clock.at(event.atMs, [this, event] { run(event); }, VirtualClock::Kind::FOREGROUND, SCHEDULE);
    }
    keep_busy_until(schedule.last_event_ms());
    for (std::int64_t until = -1; until < busyUntilMs;) {
        until = busyUntilMs;
        run_until(until, true, false);
    }
    // The silence limits act on what a dead link left: the server lets its
    // connections go, and its windows give up on the server.
    const std::int64_t letGoBy = clock.now() + LET_GO_MS_MAX;
    while (clock.now() < letGoBy && dead_pending()) {
        run_until(std::min(clock.now() + LET_GO_STEP_MS, letGoBy), true, false);
    }
    run_until(std::max(busyUntilMs, clock.now()) + SETTLE_MS, true, true);
    if (trace) {
        std::printf("%7lld ms: the balls stand still; what is on its way is delivered\n",
                    static_cast<long long>(clock.now()));
    }
    for (int n = 0; n < DRAIN_MAX && !clock.idle(); ++n) {
        clock.run_next();
    }
    event_loop_pass();
    // What the server answered wrongly, and a timer that got stuck, name
    // their cause.
    faultLines << server.faults();
    if (!clock.stuck().isEmpty()) {
        faultLines << clock.stuck();
    }
    return clock.idle();
}

void SimMatch::reset(const Schedule& schedule) {
    memberCount = schedule.members;
    // No login of the last schedule's restart waits any more.
    rejoinOrder.clear();
    rejoinWaiting.clear();
    ++restarts;
    bursts.fill(0);
    deaths.fill(false);
    faultLines.clear();
    for (int m = 0; m < MEMBERS_MAX; ++m) {
        leave(m);
    }
    clock.clear();
    busyUntilMs = 0;
    server.reset(schedule.links);
    // Timers of the last schedule that are due by now run before the reset.
    QCoreApplication::processEvents();
    for (int m = 0; m < MEMBERS_MAX; ++m) {
        reset_window(m, schedule.travelMs.at(static_cast<std::size_t>(m)));
    }
    event_loop_pass();
}

void SimMatch::reset_window(int member, int travelMs) {
    Window& w = window(member);
    if (w.diaConn) {
        delete w.diaConn.data();
    }
    // The boxes of refused logins.
    qDeleteAll(w.findChildren<QMessageBox*>(Qt::FindDirectChildrenOnly));
    w.listChat->clear();
    // Match tokens repeat with the schedule.
    vx::fuzz::reset_window(w, travelMs, static_cast<quint32>(member) + 1, ORIENT2D::LEFT);
}

void SimMatch::run(const Event& event) {
    if (trace) {
        std::printf("%s\n", qPrintable(event.text(memberCount)));
    }
    const int m = event.member;
    // A member who is offline plays the offline game with Space, alone or in
    // a burst, on its own field, as a player may before it logs in; its other
    // presses are no part of the match.
    const bool press = event.action != Action::LOGIN && event.action != Action::LEAVE &&
                       event.action != Action::RECONNECT && event.action != Action::STALL &&
                       event.action != Action::RESTART && event.action != Action::DIE &&
                       event.action != Action::SECOND_GAME;
    const bool offlinePlay = event.action == Action::START || event.action == Action::BURST;
    if (press && !offlinePlay && !online(m)) {
        return;
    }
    Window& w = window(m);
    auto& key = keys.at(static_cast<std::size_t>(m));
    switch (event.action) {
        case Action::START:
            key.at(KEY_SPACE)->trigger();
            break;
        case Action::SWITCH:
            w.on_switch_side();
            break;
        case Action::UP:
            key.at(KEY_UP)->trigger();
            break;
        case Action::DOWN:
            key.at(KEY_DOWN)->trigger();
            break;
        case Action::DRAG:
            // What a press or drag of the mouse at that height does while connected.
            w.playField->on_move_paddle({0.0f, static_cast<float>(event.value)}, false);
            break;
        case Action::TRAVEL:
            w.set_travel_time(event.value);
            break;
        case Action::LOGIN:
            login(m);
            break;
        case Action::LEAVE:
            leave(m);
            break;
        case Action::RECONNECT:
            leave(m);
            login(m);
            break;
        case Action::STALL:
            server.stall(m, event.value);
            keep_busy_until(clock.now() + event.value);
            break;
        case Action::RESTART:
            restart(event);
            break;
        case Action::BURST:
            burst(event);
            break;
        case Action::DIE:
            die(event);
            break;
        case Action::SECOND_GAME:
            // Only while the first game holds the name.
            if (server.members().contains(member_name(m))) {
                server.second_game(m);
            }
            break;
    }
}

void SimMatch::die(const Event& event) {
    const int m = event.member;
    server.cut(m);
    if (!online(m)) {
        return;
    }
    deaths.at(static_cast<std::size_t>(m)) = true;
    if (event.value == NEVER_BACK) {
        return;
    }
    const std::int64_t at = clock.now() + event.value;
    clock.at(at, [this, m] { rejoin(m); }, VirtualClock::Kind::FOREGROUND, owner(m, "'s return"));
    keep_busy_until(at);
}

void SimMatch::rejoin(int member) {
    if (live(member)) {
        return;
    }
    if (trace) {
        std::printf("%7lld ms: %s logs in again after its link died\n", static_cast<long long>(clock.now()),
                    qPrintable(member_name(member)));
    }
    // The game that ran on the dead link is gone, without a word to the server.
    leave(member);
    login(member);
}

void SimMatch::burst(const Event& event) {
    // A player presses in one rhythm at a time: a new burst ends the last.
    const int burst = ++bursts.at(static_cast<std::size_t>(event.member));
    const std::int64_t everyMs =
        static_cast<std::int64_t>(window(event.member).playField->tm_travel()) * event.burstEvery;
    press_in_burst(event.member, burst, event.value, everyMs, clock.now() + BURST_SPAN_MS);
}

void SimMatch::press_in_burst(int member, int burst, int presses, std::int64_t everyMs, std::int64_t endMs) {
    // As a player presses in the ball's rhythm: a press that finds the ball
    // running stops it.
    run(Event{clock.now(), member, Action::START, 0, {}, 1});
    const std::int64_t next = clock.now() + everyMs;
    if (presses <= 1 || next > endMs) {
        return;
    }
    clock.at(
        next,
        [this, member, burst, presses, everyMs, endMs] {
            if (bursts.at(static_cast<std::size_t>(member)) == burst) {
                press_in_burst(member, burst, presses - 1, everyMs, endMs);
            }
        },
        VirtualClock::Kind::FOREGROUND, owner(member, "'s burst"));
    keep_busy_until(next);
}

void SimMatch::restart(const Event& event) {
    ++restarts;
    rejoinOrder.clear();
    // A window on a dead link never learns of the restart.
    for (const int m : event.restartOrder) {
        if (m < memberCount && live(m)) {
            rejoinOrder.push_back(m);
        }
    }
    rejoinWaiting = rejoinOrder;
    rejoinStepMs = event.value;
    server.restart();
}

void SimMatch::on_server_drop(int c, SimServer::Drop why) {
    const int member = server.member_of(c);
    if (server.dead(c) || server.closed_by_client(c)) {
        return;
    }
    const SimLink& link = server.link_of(member);
    if (why == SimServer::Drop::silence) {
        faultLines << QStringLiteral("the server let %1 go for silence at %2 ms, whose link lives")
                          .arg(member_name(member))
                          .arg(clock.now());
        return;
    }
    if (!link.stalled_since(clock.now() - SimServer::LIMITS.reclaimWaitMs) &&
        link.round_trip_max_ms() < SimServer::LIMITS.reclaimWaitMs) {
        faultLines << QStringLiteral("a login took %1's place at %2 ms, whose link answers within %3 ms")
                          .arg(member_name(member))
                          .arg(clock.now())
                          .arg(link.round_trip_max_ms());
    }
}

void SimMatch::on_dropped(int connection) {
    const int member = server.member_of(connection);
    if (this->connection.at(static_cast<std::size_t>(member)) != connection) {
        return;
    }
    this->connection.at(static_cast<std::size_t>(member)) = -1;
    disconnect_window(member);
}

void SimMatch::note_offline(int member) {
    const auto waiting = std::find(rejoinWaiting.begin(), rejoinWaiting.end(), member);
    if (waiting == rejoinWaiting.end()) {
        return;
    }
    rejoinWaiting.erase(waiting);
    if (!rejoinWaiting.empty()) {
        return;
    }
    // As the players do: each connects again from its window's dialog once
    // it has seen its connection end, in the schedule's order.
    const int restart = restarts;
    std::int64_t at = clock.now();
    for (const int m : rejoinOrder) {
        clock.at(
            at,
            [this, m, restart] {
                if (restart == restarts) {
                    if (trace) {
                        std::printf("%7lld ms: %s logs in again after the restart\n",
                                    static_cast<long long>(clock.now()), qPrintable(member_name(m)));
                    }
                    login(m);
                }
            },
            VirtualClock::Kind::FOREGROUND, owner(m, "'s return"));
        keep_busy_until(at);
        at += rejoinStepMs;
    }
}

void SimMatch::login(int member) {
    if (online(member)) {
        return;
    }
    const int opened = server.open(member);
    connection.at(static_cast<std::size_t>(member)) = opened;
    Window& w = window(member);
    w.webSocket.set_frame_sink([this, opened](const QString& text) { server.send_up(opened, text); });
    w.webSocket.set_ping_sink([this, opened] { server.ping_up(opened); });
    // The window logs in as the socket's connection tells it to.
    w.webSocket.listener_connected.fire_event(vx::NO_PAYLOAD{}, vx::FIRE_EVENT::DIRECT);
    // The match the connection brings must find no ball of the offline game.
    if (w.playField->is_state_PLAY()) {
        faultLines << QStringLiteral("%1's screen still runs the offline rally as it logs in at %2 ms")
                          .arg(member_name(member))
                          .arg(clock.now());
    }
    // The watch of the server runs on the virtual clock, once a second.
    w.timerServerWatch.stop();
    clock.at(
        clock.now() + WATCH_EVERY_MS, [this, member, opened] { watch(member, opened); },
        VirtualClock::Kind::BACKGROUND, owner(member, "'s window watch"));
}

void SimMatch::watch(int member, int c) {
    if (connection.at(static_cast<std::size_t>(member)) != c) {
        return;
    }
    window(member).on_server_watch();
    if (online(member) && window(member).webSocket.close_state == 1) {
        if (!server.dead(c)) {
            faultLines << QStringLiteral("%1's window gave up at %2 ms on a server whose link lives")
                              .arg(member_name(member))
                              .arg(clock.now());
        }
        if (trace) {
            std::printf("%7lld ms: %s gives up on its server\n", static_cast<long long>(clock.now()),
                        qPrintable(member_name(member)));
        }
        end_if_closed(member);
        return;
    }
    clock.at(
        clock.now() + WATCH_EVERY_MS, [this, member, c] { watch(member, c); }, VirtualClock::Kind::BACKGROUND,
        owner(member, "'s window watch"));
}

void SimMatch::on_pong(int c) {
    const int member = server.member_of(c);
    if (connection.at(static_cast<std::size_t>(member)) == c) {
        window(member).webSocket.listener_pong.fire_event(vx::NO_PAYLOAD{}, vx::FIRE_EVENT::DIRECT);
    }
}

void SimMatch::leave(int member) {
    if (!online(member)) {
        return;
    }
    int& open = connection.at(static_cast<std::size_t>(member));
    server.close(open);
    open = -1;
    disconnect_window(member);
}

void SimMatch::disconnect_window(int member) {
    Window& w = window(member);
    w.webSocket.set_frame_sink(nullptr);
    w.webSocket.set_ping_sink(nullptr);
    w.webSocket.listener_disconnected.fire_event(vx::NO_PAYLOAD{}, vx::FIRE_EVENT::DIRECT);
    note_offline(member);
}

void SimMatch::deliver(int c, const QString& text, const QJsonObject& object) {
    const int member = server.member_of(c);
    if (connection.at(static_cast<std::size_t>(member)) != c) {
        return;
    }
    if (trace) {
        std::printf("%7lld ms: %s <- %s\n", static_cast<long long>(clock.now()), qPrintable(member_name(member)),
                    qPrintable(text));
    }
    // What the socket hands on for a text frame.
    vx::net::GWebSocket& socket = window(member).webSocket;
    socket.listener_text.fire_event(text, vx::FIRE_EVENT::DIRECT);
    socket.listener_json.fire_event(object, vx::FIRE_EVENT::DIRECT);
    end_if_closed(member);
}

void SimMatch::end_if_closed(int member) {
    if (online(member) && window(member).webSocket.close_state == 1) {
        // As the socket reports the end of a connection it closed.
        leave(member);
    }
}

void SimMatch::run_until(std::int64_t endMs, bool ticking, bool untilQuiet) {
    constexpr std::int64_t NEVER = std::numeric_limits<std::int64_t>::max();
    for (;;) {
        const bool rally = ticking && any_rally(false);
        // An offline rally is no part of the match: it ticks on, but the
        // match is quiet without its end.
        const bool matchRally = rally && any_rally(true);
        if (untilQuiet && !matchRally && clock.idle()) {
            return;
        }
        const std::int64_t nextTick = rally ? (clock.now() / TICK_MS + 1) * TICK_MS : NEVER;
        const std::int64_t nextAction = clock.empty() ? NEVER : clock.next_ms();
        if (std::min(nextTick, nextAction) > endMs) {
            clock.advance_to(endMs);
            return;
        }
        if (nextAction <= nextTick) {
            clock.run_next();
        } else {
            clock.advance_to(nextTick);
            tick();
        }
    }
}

bool SimMatch::dead_pending() const {
    if (server.holds_dead()) {
        return true;
    }
    for (int m = 0; m < memberCount; ++m) {
        if (online(m) && !live(m)) {
            return true;
        }
    }
    return false;
}

bool SimMatch::any_rally(bool onlineOnly) const {
    for (int m = 0; m < memberCount; ++m) {
        if (window(m).playField->is_state_PLAY() && (online(m) || !onlineOnly)) {
            return true;
        }
    }
    return false;
}

void SimMatch::tick() {
    for (int m = 0; m < memberCount; ++m) {
        PlayField& field = *window(m).playField;
        if (field.is_state_PLAY()) {
            field.next_frame(static_cast<float>(TICK_MS) / 1000.0f);
        }
    }
}

void SimMatch::event_loop_pass() {
    // The window queues one call of its own: the waiting dialog, opened when
    // its player is alone. It shows nothing of the match, and building it
    // would take most of a run, so it never opens here. Nor are the settings
    // written that each login saves (a deferred update request, dropped: the
    // store then keeps them until the process ends); the write, with its lock
    // file, would take a tenth of the run. What else is queued (layouts,
    // deletions) runs.
    QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    QCoreApplication::removePostedEvents(nullptr, QEvent::UpdateRequest);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace vx::fuzz::match
