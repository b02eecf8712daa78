#pragma once
// Two to four real game windows in one process, connected to a simulated
// server instead of the network (each socket's frame sink), on one virtual
// clock: it drives the frame ticks of the rallies and the links' delays, so
// that a schedule plays the same every time and never waits.
//
// The windows are built once; each schedule first takes every window
// offline and back to a fresh start. A schedule's events run at their
// times, and what they set going (the presses of a burst, the logins after
// a restart or a link's death, the end of a stall, the server letting a
// dead connection go) at its own; then the clock runs on with the frame
// ticks until the network is quiet but for its keep-alive and no ball is
// in play on a window online, for at most SETTLE_MS; then the balls stand
// still and what is on its way is delivered, so that the screens can be
// compared. A member offline plays the offline game with its Space on its
// own field, and that rally ticks on, but no run waits for its end. What the
// server must never do is noted as it happens: let a member go for
// silence whose link lives, or let a login take the place of a holder
// whose link answers in time; so is what it answers otherwise than the
// test server (see ServerChecks), an owner of the clock stuck at one
// moment (see VirtualClock), and a window whose connection begins while
// its offline rally still runs.

#include "match_sim/Schedule.h"
#include "match_sim/SimServer.h"
#include "match_sim/VirtualClock.h"

#include <QAction>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace kestrun::v5 {
class Window;
}

namespace vx::fuzz::match {

class SimMatch {
public:
    /// A frame tick of the play field's timer on a desktop.
    static constexpr std::int64_t TICK_MS = 16;
    /// How long the balls run on after the last event at most.
    static constexpr std::int64_t SETTLE_MS = 8000;
    /// How long the clock runs on after the last event at most until the
    /// server let every dead connection go and every window on one gave
    /// up: the latest of them is a login waiting when it died, welcomed up
    /// to two link delays and a wait for its name later, then let go once
    /// silent for the limit.
    static constexpr std::int64_t LET_GO_MS_MAX =
        2 * WAY_MS_MAX + SimServer::LIMITS.reclaimWaitMs + SimServer::LIMITS.silentMaxMs;
    /// The steps in which it looks whether they have.
    static constexpr std::int64_t LET_GO_STEP_MS = 1000;
    /// A window's watch of its server is asked this often, as its timer does.
    static constexpr std::int64_t WATCH_EVERY_MS = 1000;
    /// A burst's presses span this long at most: what a stall holds.
    static constexpr std::int64_t BURST_SPAN_MS = STALL_MS_MAX;
    /// Deliveries while the balls stand still at most: a network that is
    /// not quiet by then never will be.
    static constexpr int DRAIN_MAX = 4000;

    SimMatch();

    /// Plays the schedule; returns false when the network never went quiet.
    bool play(const Schedule& schedule);
    kestrun::v5::Window& window(int member) const { return *windows.at(static_cast<std::size_t>(member)); }
    bool online(int member) const { return connection.at(static_cast<std::size_t>(member)) >= 0; }
    /// Online on a connection whose link lives.
    bool live(int member) const {
        return online(member) && !server.dead(connection.at(static_cast<std::size_t>(member)));
    }
    /// Whether the member's link died while it was online.
    bool died(int member) const { return deaths.at(static_cast<std::size_t>(member)); }
    int members() const { return memberCount; }
    /// The members the server lists, in the order they logged in.
    QStringList listed() const { return server.members(); }
    /// What went wrong while the schedule played, one line each.
    const QStringList& faults() const { return faultLines; }
    /// With tracing on, every event, frame and out is written to stderr.
    void set_trace(bool on) { trace = on; }

private:
    enum Key { KEY_UP, KEY_DOWN, KEY_SPACE, KEY_COUNT };

    void build_window(int member);
    void reset(const Schedule& schedule);
    void reset_window(int member, int travelMs);
    void run(const Event& event);
    void login(int member);
    void leave(int member);
    /// The window learns that its connection ended.
    void disconnect_window(int member);
    void deliver(int connection, const QString& text, const QJsonObject& object);
    void on_dropped(int connection);
    /// The server lets a member go: never one whose link lives and answers.
    void on_server_drop(int connection, SimServer::Drop why);
    /// The window asked its socket to close (its login refused): it ends.
    void end_if_closed(int member);
    /// The window of `member` asks its watch what is due while `c` is its
    /// connection: it pings, or gives up on a server silent too long, never
    /// on one whose link lives.
    void watch(int member, int c);
    void on_pong(int c);
    void die(const Event& event);
    /// The member whose link died logs in again from its window.
    void rejoin(int member);
    void restart(const Event& event);
    /// The member's connection ended: once every member a restart dropped
    /// has seen its own end, they log in again.
    void note_offline(int member);
    void burst(const Event& event);
    /// Presses start now and, while the burst is the member's latest, again
    /// every `everyMs` until `presses` are made or the time passes `endMs`.
    void press_in_burst(int member, int burst, int presses, std::int64_t everyMs, std::int64_t endMs);
    /// What the schedule set going runs at least until `ms`.
    void keep_busy_until(std::int64_t ms) { busyUntilMs = std::max(busyUntilMs, ms); }
    /// Runs the clock's actions and, with `ticking`, the frame ticks of the
    /// rallies up to `endMs`; with `untilQuiet`, only until the network is
    /// quiet and no ball is in play.
    void run_until(std::int64_t endMs, bool ticking, bool untilQuiet);
    /// The server holds a connection of a dead link, or a window is online on one.
    bool dead_pending() const;
    /// A rally runs on a window; with `onlineOnly`, on one that is online.
    bool any_rally(bool onlineOnly) const;
    void tick();
    static void event_loop_pass();

    VirtualClock clock;
    SimServer server;
    std::array<kestrun::v5::Window*, MEMBERS_MAX> windows{};
    std::array<std::array<QAction*, KEY_COUNT>, MEMBERS_MAX> keys{};
    /// The member's open connection at the server; -1 offline.
    std::array<int, MEMBERS_MAX> connection{};
    int memberCount = 2;
    /// The members the latest restart dropped, in the order they log in
    /// again, who still wait for it, and the time between their logins.
    std::vector<int> rejoinOrder;
    std::vector<int> rejoinWaiting;
    std::int64_t rejoinStepMs = 0;
    /// Counts restarts, so that the logins of an earlier one lapse.
    int restarts = 0;
    /// Each member's bursts, counted: only the latest presses on.
    std::array<int, MEMBERS_MAX> bursts{};
    std::array<bool, MEMBERS_MAX> deaths{};
    QStringList faultLines;
    std::int64_t busyUntilMs = 0;
    bool trace = false;
};

}  // namespace vx::fuzz::match
