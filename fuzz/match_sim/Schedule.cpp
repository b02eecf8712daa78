#include "match_sim/Schedule.h"

#include <QStringList>

#include <algorithm>

namespace vx::fuzz::match {

namespace {

constexpr std::array<const char*, MEMBERS_MAX> NAMES{"g1:alice", "g1:bob", "g1:carol", "g1:dave"};
/// The travel times of the game's hot keys a schedule picks from. The
/// fastest comes once in 32: its rallies cost a run the most time (a ball
/// synchronisation at every hit, about 20 a second).
constexpr std::array<int, 32> TRAVEL_MS{200, 300, 500, 1000, 2000, 3000, 5000, 1000,
                                        200, 300, 500, 1000, 2000, 3000, 5000, 1000,
                                        200, 300, 500, 1000, 2000, 3000, 5000, 1000,
                                        200, 300, 500, 1000, 2000, 3000, 5000, 100};
/// An event's byte gives its member in the lower two bits and its action in
/// the upper six: the first 60 of those pick the actions before DIE in turn;
/// DIE and SECOND_GAME, the costliest, take two each.
constexpr int ACTION_COUNT_BEFORE_DIE = 12;
constexpr int FIRST_RARE_ACTION = 60;
/// A link's delay in steps of 50 ms: 0 to 1000 ms; the byte's rest picks its jitter.
constexpr int DELAY_STEP_MS = 50;
constexpr int DELAY_STEPS = 21;
constexpr std::array<int, 4> JITTER_MS{0, 50, 200, 500};
static_assert(JITTER_MS.back() == JITTER_MS_MAX);
static_assert((DELAY_STEPS - 1) * DELAY_STEP_MS + JITTER_MS_MAX == WAY_MS_MAX);
/// The time from one event to the next in steps of 10 ms: 0 to 2550 ms.
constexpr int GAP_STEP_MS = 10;
/// The logins after a restart follow each other in steps of 100 ms, 0 to 1 s.
constexpr int RESTART_STEP_MS = 100;
constexpr int ORDERS = 24;
/// DIE's byte: below this, a login again in steps of 140 ms before the
/// server lets go; below NEVER_FROM, one in steps of 100 ms after it did;
/// from NEVER_FROM on, none.
constexpr int REJOIN_AFTER_FROM = 128;
constexpr int NEVER_FROM = 240;
constexpr int REJOIN_BEFORE_STEP_MS = 140;
constexpr int REJOIN_AFTER_STEP_MS = 100;
static_assert((REJOIN_AFTER_FROM - 1) * REJOIN_BEFORE_STEP_MS == REJOIN_BEFORE_MS_MAX);

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}
    bool at_end() const { return pos >= size; }
    int next() { return pos < size ? data[pos++] : 0; }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
};

/// 0 to `max` for a byte 0 to 255, by the byte's square: long stalls and
/// bursts, which cost a run the most time, are the rarer ones, and the
/// longest is still there.
int squared_share(int byte, int max) { return byte * byte * max / (255 * 255); }

LinkWay link_way(int byte) {
    return {byte % DELAY_STEPS * DELAY_STEP_MS, JITTER_MS[static_cast<std::size_t>(byte / DELAY_STEPS) % JITTER_MS.size()]};
}

/// The `index`-th of the 24 orders of four members.
std::array<int, MEMBERS_MAX> order_of(int index) {
    std::array<int, MEMBERS_MAX> order{0, 1, 2, 3};
    for (int n = 0; n < index % ORDERS; ++n) {
        std::next_permutation(order.begin(), order.end());
    }
    return order;
}

Action action_of(int upperBits) {
    if (upperBits < FIRST_RARE_ACTION) {
        return static_cast<Action>(upperBits % ACTION_COUNT_BEFORE_DIE);
    }
    return upperBits < FIRST_RARE_ACTION + 2 ? Action::DIE : Action::SECOND_GAME;
}

int rejoin_ms(int byte) {
    if (byte < REJOIN_AFTER_FROM) {
        return byte * REJOIN_BEFORE_STEP_MS;
    }
    return byte < NEVER_FROM ? REJOIN_AFTER_MS_MIN + (byte - REJOIN_AFTER_FROM) * REJOIN_AFTER_STEP_MS : NEVER_BACK;
}

const char* action_text(Action action) {
    switch (action) {
        case Action::START:
            return "presses start";
        case Action::SWITCH:
            return "switches sides";
        case Action::UP:
            return "presses Up";
        case Action::DOWN:
            return "presses Down";
        case Action::DRAG:
            return "drags the paddle to";
        case Action::TRAVEL:
            return "sets the travel time to";
        case Action::LOGIN:
            return "logs in";
        case Action::LEAVE:
            return "leaves";
        case Action::RECONNECT:
            return "reconnects under the same name";
        case Action::STALL:
            return "has its link stall for";
        case Action::RESTART:
            return "the server restarts";
        case Action::BURST:
            return "presses start";
        case Action::DIE:
            return "has its link die";
        case Action::SECOND_GAME:
            return "starts a second game under its name";
    }
    return "?";
}

QString way_text(const LinkWay& way) {
    return way.jitterMs == 0 ? QStringLiteral("%1 ms").arg(way.delayMs)
                             : QStringLiteral("%1 to %2 ms").arg(way.delayMs).arg(way.delayMs + way.jitterMs);
}

}  // namespace

QString member_name(int member) { return QString::fromLatin1(NAMES.at(static_cast<std::size_t>(member))); }

QString Event::text(int members) const {
    // A restart is the server's: no member's.
    QString line = action == Action::RESTART
                       ? QStringLiteral("%1 ms: %2").arg(atMs, 6).arg(QLatin1String(action_text(action)))
                       : QStringLiteral("%1 ms: %2 %3")
                             .arg(atMs, 6)
                             .arg(member_name(member), QLatin1String(action_text(action)));
    switch (action) {
        case Action::DRAG:
            line += QStringLiteral(" %1").arg(value);
            break;
        case Action::TRAVEL:
        case Action::STALL:
            line += QStringLiteral(" %1 ms").arg(value);
            break;
        case Action::RESTART: {
            QStringList names;
            for (const int m : restartOrder) {
                if (m < members) {
                    names << member_name(m);
                }
            }
            line += QStringLiteral(": who it dropped logs in again in the order %1, %2 ms apart")
                        .arg(names.join(QLatin1String(", ")))
                        .arg(value);
            break;
        }
        case Action::BURST:
            line += QStringLiteral(" %1 times, every %2 travel times").arg(value).arg(burstEvery);
            break;
        case Action::DIE:
            line += value == NEVER_BACK ? QStringLiteral(", never to log in again")
                                   : QStringLiteral(", to log in again %1 ms later").arg(value);
            break;
        default:
            break;
    }
    return line;
}

Schedule Schedule::decode(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    Schedule schedule;
    const int shape = in.next();
    schedule.members = 2 + shape % (MEMBERS_MAX - 1);
    for (int m = 0; m < schedule.members; ++m) {
        const auto i = static_cast<std::size_t>(m);
        // The first two are there from the start unless the shape says otherwise.
        schedule.loggedInAtStart[i] = ((shape >> (2 + m)) & 1) == (m < 2 ? 0 : 1);
        schedule.links[i].up = link_way(in.next());
        schedule.links[i].down = link_way(in.next());
        schedule.travelMs[i] = TRAVEL_MS[static_cast<std::size_t>(in.next()) % TRAVEL_MS.size()];
    }
    std::int64_t at = 0;
    while (!in.at_end() && schedule.events.size() < EVENTS_MAX) {
        at += in.next() * GAP_STEP_MS;
        const int op = in.next();
        Event event;
        event.atMs = at;
        event.member = (op & 3) % schedule.members;
        event.action = action_of(op >> 2);
        switch (event.action) {
            case Action::DRAG:
                event.value = (in.next() - 128) * 3 / 2;
                break;
            case Action::TRAVEL:
                event.value = TRAVEL_MS[static_cast<std::size_t>(in.next()) % TRAVEL_MS.size()];
                break;
            case Action::STALL:
                event.value = squared_share(in.next(), STALL_MS_MAX);
                break;
            case Action::RESTART: {
                const int byte = in.next();
                event.restartOrder = order_of(byte % ORDERS);
                event.value = byte / ORDERS * RESTART_STEP_MS;
                break;
            }
            case Action::BURST: {
                // One byte: the count in its upper six bits, the distance in its lower two.
                const int byte = in.next();
                event.value = 1 + squared_share((byte >> 2) * 255 / 63, BURST_PRESSES_MAX - 1);
                event.burstEvery = 1 + (byte & 3);
                break;
            }
            case Action::DIE:
                event.value = rejoin_ms(in.next());
                break;
            default:
                break;
        }
        schedule.events.push_back(event);
    }
    return schedule;
}

QString Schedule::text() const {
    QStringList lines;
    for (int m = 0; m < members; ++m) {
        const auto i = static_cast<std::size_t>(m);
        lines << QStringLiteral("%1: link %2 up, %3 down, travel time %4 ms%5")
                     .arg(member_name(m), way_text(links[i].up), way_text(links[i].down))
                     .arg(travelMs[i])
                     .arg(loggedInAtStart[i] ? QStringLiteral(", logs in at 0 ms") : QString());
    }
    for (const Event& event : events) {
        lines << event.text(members);
    }
    return lines.join(u'\n');
}

}  // namespace vx::fuzz::match
