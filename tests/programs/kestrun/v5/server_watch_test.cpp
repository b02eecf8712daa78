// The server watch's rule on a clock the test moves: the beat of the pings,
// the silence limit, what starts, stops and puts it off, and the watch's own
// stall.

#include "kestrun/v5/ServerWatch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using kestrun::v5::ServerWatch;
using Decision = ServerWatch::Decision;

namespace {

/// Checks asks the watch every whole second after the move before, up to
/// its time, as the window's timer does: a ping or nothing, never giving up.
enum class Step { Start, Stop, Life, Check, Checks };

// One scripted event of a case: atMs is an absolute time on the test's clock, and expected is read
// only when the step is a Check.
struct Move {
    std::int64_t atMs;
    Step step;
    /// What a check returns.
    Decision expected = Decision::Nothing;
};

// A named script whose moves run in order on one watch; the times within each script never go
// back.
struct Case {
    const char* name;
    std::vector<Move> moves;
};

// Short names so that each table row fits on one line.
constexpr Decision N = Decision::Nothing;
constexpr Decision P = Decision::Ping;
constexpr Decision G = Decision::GiveUp;

// Turns a decision into text so that the string expectations print which decision came; a value
// outside the three gives "?".
const char* name_of(Decision decision) {
    switch (decision) {
    case Decision::Nothing:
        return "nothing";
    case Decision::Ping:
        return "ping";
    case Decision::GiveUp:
        return "give up";
    }
    return "?";
}

// Each script starts its clock at 0 and states what the rule must answer. In the first, the beat
// is 2 s: 1999 gives nothing, 2000 a ping, a second check at that same 2000 nothing, and 4000 the
// next ping. With no sign of life the limit gives up at 25000, and a sign of life at 20000 moves
// that to 45000.
const Case cases[] = {
    {"pings on a beat from the start",
     {{0, Step::Start},
      {1999, Step::Check, N},
      {2000, Step::Check, P},
      {2000, Step::Check, N},
      {3999, Step::Check, N},
      {4000, Step::Check, P}}},
    {"a late check keeps the beat",
     {{0, Step::Start},
      {2900, Step::Check, P},
      {4000, Step::Check, P},
      {6500, Step::Check, P},
      {7999, Step::Check, N},
      {8000, Step::Check, P}}},
    {"a check late by less than the stall gap pings once, begins a new beat and keeps the limit",
     {{0, Step::Start},
      {1999, Step::Check, N},
      {5998, Step::Check, P},
      {7997, Step::Check, N},
      {7998, Step::Check, P},
      {24999, Step::Checks},
      {25000, Step::Check, G}}},
    {"pings are no sign of life: the limit gives up once",
     {{0, Step::Start},
      {24000, Step::Checks},
      {24999, Step::Check, N},
      {25000, Step::Check, G},
      {25000, Step::Check, N},
      {99000, Step::Check, N}}},
    {"a sign of life puts the limit off",
     {{0, Step::Start},
      {20000, Step::Checks},
      {20000, Step::Life},
      {44999, Step::Checks},
      {44999, Step::Check, N},
      {45000, Step::Check, G}}},
    {"a link stall of 20 s, with a ping gap and a round trip around it, rides through",
     {{0, Step::Start},
      {2000, Step::Checks},
      {2300, Step::Life},
      {26800, Step::Checks},
      {26800, Step::Life},
      {51799, Step::Checks},
      {51799, Step::Check, N},
      {51800, Step::Check, G}}},
    {"its own stall of 40 s: a fresh ping, a fresh beat and a fresh limit",
     {{0, Step::Start},
      {5000, Step::Checks},
      {45000, Step::Check, P},
      {46999, Step::Check, N},
      {47000, Step::Check, P},
      {69999, Step::Checks},
      {69999, Step::Check, N},
      {70000, Step::Check, G}}},
    {"after its own stall, frames that waited in the socket keep the server",
     {{0, Step::Start},
      {5000, Step::Checks},
      {45000, Step::Check, P},
      {45001, Step::Life},
      {70000, Step::Checks},
      {70001, Step::Check, G}}},
    {"a gap just under the stall gap is none",
     {{0, Step::Start},
      {20000, Step::Checks},
      {23999, Step::Check, P},
      {24999, Step::Check, P},
      {25000, Step::Check, G}}},
    {"stopped, it decides nothing and takes no sign of life",
     {{0, Step::Check, N},
      {0, Step::Start},
      {1000, Step::Stop},
      {2000, Step::Life},
      {30000, Step::Check, N},
      {30000, Step::Start},
      {54999, Step::Checks},
      {54999, Step::Check, N},
      {55000, Step::Check, G}}},
    {"a new start after giving up counts from itself",
     {{0, Step::Start},
      {24000, Step::Checks},
      {25000, Step::Check, G},
      {26000, Step::Start},
      {27999, Step::Check, N},
      {28000, Step::Check, P},
      {50000, Step::Checks},
      {50999, Step::Check, N},
      {51000, Step::Check, G}}},
};

}  // namespace

TEST(ServerWatch, DecidesWhatIsDueByTheRule) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::int64_t now = 0;
        // A fresh watch for each case reads now through the reference, so setting now is how the
        // test moves the watch's clock.
        ServerWatch watch([&now] { return now; });
        for (const Move& move : c.moves) {
            if (move.step == Step::Checks) {
                // For Checks, asks at each whole second after the current time up to atMs, as the
                // window's timer would: from 2300 that is 3000, 4000 and so on, and from 2000 it
                // also starts at 3000. Each answer may be a ping or nothing, but never give up.
                for (now = now / 1000 * 1000 + 1000; now <= move.atMs; now += 1000) {
                    EXPECT_STRNE(name_of(watch.check()), name_of(G)) << "at " << now << " ms";
                }
            }
            // The move itself then happens at its exact time, after the checks that led up to it.
            now = move.atMs;
            switch (move.step) {
            case Step::Start:
                watch.start();
                break;
            case Step::Stop:
                watch.stop();
                break;
            case Step::Life:
                watch.on_sign_of_life();
                break;
            case Step::Check:
                EXPECT_STREQ(name_of(watch.check()), name_of(move.expected)) << "at " << move.atMs << " ms";
                break;
            case Step::Checks:
                break;
            }
        }
    }
}

// The watch starts at 1000 of a first clock, is checked each second up to 10000, and switches at
// 10500 to a second clock that reads 500000.
TEST(ServerWatch, AnotherClockKeepsTheSilenceSoFarTheBeatAndTheLastCheck) {
    std::int64_t first = 1000;
    std::int64_t second = 500000;
    ServerWatch watch([&first] { return first; });
    watch.start();
    for (first = 2000; first <= 10000; first += 1000) {
        watch.check();
    }
    // The expectations count 9.5 s of silence, 10500 minus the start at 1000, so the first clock
    // must read 10500 when the switch happens.
    first = 10500;
    watch.set_clock([&second] { return second; });
    // Nine and a half seconds were silent on the first clock, its last check
    // was half a second ago, and the beat is due at 11000 of it.
    EXPECT_EQ(watch.check(), Decision::Nothing);
    // This is 1500 ms into the second clock, past 500500, where the beat that was due at 11000 of
    // the first clock falls.
    second = 501500;
    EXPECT_EQ(watch.check(), Decision::Ping);
    for (second = 502500; second < 515500; second += 1000) {
        EXPECT_NE(watch.check(), Decision::GiveUp) << second;
    }
    // The limit falls at 500000 plus the 15500 ms left of 25000 after 9500 silent, and giving up
    // leaves the watch not running.
    second = 515500;
    EXPECT_EQ(watch.check(), Decision::GiveUp);
    EXPECT_FALSE(watch.is_running());
}
