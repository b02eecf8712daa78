#pragma once
// The input of fuzz_match read as a schedule: how many members the group
// has, each member's link to the server (its delay each way) and travel
// time, who is logged in at the start, and then timed events: presses of
// a member (start, stop, switch, Up, Down, a drag, a travel time), logins,
// leaves and quick reconnects under the same name.

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vx::fuzz::match {

inline constexpr int MEMBERS_MAX = 4;
/// Events per schedule at most: about 20 presses and what joins them.
inline constexpr std::size_t EVENTS_MAX = 24;

/// The member's "group:name" on the server.
QString member_name(int member);

enum class Action {
    /// Space: a serve, or a stop while the ball runs.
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
};

struct Event {
    std::int64_t atMs = 0;
    int member = 0;
    Action action = Action::START;
    int value = 0;

    QString text() const;
};

/// Milliseconds each way between a member and the server.
struct Link {
    int upMs = 0;
    int downMs = 0;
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
