#include "match_sim/Schedule.h"

#include <QStringList>

namespace vx::fuzz::match {

namespace {

constexpr std::array<const char*, MEMBERS_MAX> NAMES{"g1:alice", "g1:bob", "g1:carol", "g1:dave"};
/// The travel times of the game's hot keys a schedule picks from.
constexpr std::array<int, 8> TRAVEL_MS{200, 300, 500, 1000, 2000, 3000, 5000, 1000};
constexpr int ACTION_COUNT = 9;
/// A link's delay in steps of 50 ms: 0 to 1000 ms.
constexpr int DELAY_STEP_MS = 50;
constexpr int DELAY_STEPS = 21;
/// The time from one event to the next in steps of 10 ms: 0 to 2550 ms.
constexpr int GAP_STEP_MS = 10;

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
    }
    return "?";
}

}  // namespace

QString member_name(int member) { return QString::fromLatin1(NAMES.at(static_cast<std::size_t>(member))); }

QString Event::text() const {
    QString line =
        QStringLiteral("%1 ms: %2 %3").arg(atMs, 6).arg(member_name(member), QLatin1String(action_text(action)));
    if (action == Action::DRAG) {
        line += QStringLiteral(" %1").arg(value);
    } else if (action == Action::TRAVEL) {
        line += QStringLiteral(" %1 ms").arg(value);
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
        schedule.links[i].upMs = in.next() % DELAY_STEPS * DELAY_STEP_MS;
        schedule.links[i].downMs = in.next() % DELAY_STEPS * DELAY_STEP_MS;
        schedule.travelMs[i] = TRAVEL_MS[static_cast<std::size_t>(in.next()) % TRAVEL_MS.size()];
    }
    std::int64_t at = 0;
    while (!in.at_end() && schedule.events.size() < EVENTS_MAX) {
        at += in.next() * GAP_STEP_MS;
        const int op = in.next();
        Event event;
        event.atMs = at;
        event.member = (op & 3) % schedule.members;
        event.action = static_cast<Action>((op >> 2) % ACTION_COUNT);
        if (event.action == Action::DRAG) {
            event.value = (in.next() - 128) * 3 / 2;
        } else if (event.action == Action::TRAVEL) {
            event.value = TRAVEL_MS[static_cast<std::size_t>(in.next()) % TRAVEL_MS.size()];
        }
        schedule.events.push_back(event);
    }
    return schedule;
}

QString Schedule::text() const {
    QStringList lines;
    for (int m = 0; m < members; ++m) {
        const auto i = static_cast<std::size_t>(m);
        lines << QStringLiteral("%1: link %2 ms up, %3 ms down, travel time %4 ms%5")
                     .arg(member_name(m))
                     .arg(links[i].upMs)
                     .arg(links[i].downMs)
                     .arg(travelMs[i])
                     .arg(loggedInAtStart[i] ? QStringLiteral(", logs in at 0 ms") : QString());
    }
    for (const Event& event : events) {
        lines << event.text();
    }
    return lines.join(u'\n');
}

}  // namespace vx::fuzz::match
