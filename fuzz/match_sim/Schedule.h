#pragma once
// The input of fuzz_match read as a schedule: how many members the group
// has, each member's link to the server (its delay and jitter each way) and
// travel time, who is logged in at the start, and then timed events:
// presses of a member (start, stop, switch, Up, Down, a drag, a travel
// time, a burst of starts), logins, leaves, quick reconnects under the same
// name, stalls of a member's link, restarts of the server, links that die
// and second games of a member.

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vx::fuzz::match {

inline constexpr int MEMBERS_MAX = 4;
/// Events per schedule at most: about 20 presses and what joins them.
inline constexpr std::size_t EVENTS_MAX = 24;
/// A frame takes this long one way at most: the longest delay and jitter.
inline constexpr int WAY_MS_MAX = 1500;
inline constexpr int JITTER_MS_MAX = 500;
/// A stall holds a link for this long at most.
inline constexpr int STALL_MS_MAX = 20000;
/// A link carries this long between two stalls at least: a round trip at
/// the slowest, so that both ends hear each other before the next.
inline constexpr int STALL_GAP_MS = 2 * WAY_MS_MAX;
/// A burst presses start this many times at most.
inline constexpr int BURST_PRESSES_MAX = 100;
/// A member whose link died logs in again this soon or sooner, before the
/// server lets the dead connection go, ...
inline constexpr int REJOIN_BEFORE_MS_MAX = 17780;
/// ... or this late or later, after it did.
inline constexpr int REJOIN_AFTER_MS_MIN = 31000;
/// DIE's value for a member that never logs in again.
inline constexpr int NEVER_BACK = -1;

/// The member's "group:name" on the server.
QString member_name(int member);

enum class Action {
    /// Space: a serve, or a stop while the ball runs; of a member offline,
    /// in the offline game on its own field.
    START,
    SWITCH,
    UP,
    DOWN,
    /// A press and drag of the mouse to `value` (the pointer's height).
    DRAG,
    /// The travel-time hot key for `value` milliseconds.
    TRAVEL,
    LOGIN,
    /// The connection ends.
    LEAVE,
    /// The connection ends and a new one logs in under the same name at once.
    RECONNECT,
    /// The member's link holds everything either way for `value`
    /// milliseconds, then delivers it in order (see SimLink::stall()).
    STALL,
    /// The server drops every connection at once and listens again; the
    /// members it dropped log in again from the same windows, in the order
    /// `restartOrder` gives, `value` milliseconds apart, once each of them
    /// has seen its connection end.
    RESTART,
    /// Space `value` times, every `burstEvery` travel times of the moment
    /// the burst begins, online or offline as START.
    BURST,
    /// The member's link dies: what is on its way is lost, and so is all
    /// its connection sends later, both ways, without a close at either
    /// end. A member online then logs in again from its window's dialog
    /// `value` milliseconds later (as a player does after restarting the
    /// game), or never for NEVER_BACK.
    DIE,
    /// A second game of the member logs in under its name while the first
    /// is logged in, and closes as soon as its login is answered.
    SECOND_GAME,
};

struct Event {
    std::int64_t atMs = 0;
    int member = 0;
    Action action = Action::START;
    int value = 0;
    /// RESTART: the members in the order they log in again.
    std::array<int, MEMBERS_MAX> restartOrder{0, 1, 2, 3};
    /// BURST: the presses' distance in travel times.
    int burstEvery = 1;

    QString text(int members) const;
};

/// A link's direction: a delay, and up to `jitterMs` more for each frame,
/// drawn anew for every frame; frames keep their order all the same.
struct LinkWay {
    int delayMs = 0;
    int jitterMs = 0;
};

/// A member's link to the server.
struct Link {
    LinkWay up;
    LinkWay down;
};

struct Schedule {
    int members = 2;
    std::array<Link, MEMBERS_MAX> links{};
    std::array<int, MEMBERS_MAX> travelMs{};
    std::array<bool, MEMBERS_MAX> loggedInAtStart{};
    std::vector<Event> events;

    /// Reads a schedule from any bytes; past their end every byte is 0.
    static Schedule decode(const std::uint8_t* data, std::size_t size);
    /// The members with their links, then one line per event.
    QString text() const;
    std::int64_t last_event_ms() const { return events.empty() ? 0 : events.back().atMs; }
};

}  // namespace vx::fuzz::match
