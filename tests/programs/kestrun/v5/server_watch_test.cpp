// The server watch's rule on a clock the test moves: the beat of the pings,
// the silence limit, and what starts, stops and puts it off.

#include "kestrun/v5/ServerWatch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using kestrun::v5::ServerWatch;
using Decision = ServerWatch::Decision;

namespace {

enum class Step { Start, Stop, Life, Check };

struct Move {
    std::int64_t atMs;
    Step step;
    /// What a check returns.
    Decision expected = Decision::Nothing;
};

struct Case {
    const char* name;
    std::vector<Move> moves;
};

constexpr Decision N = Decision::Nothing;
constexpr Decision P = Decision::Ping;
constexpr Decision G = Decision::GiveUp;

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
    {"a check far behind pings once and begins a new beat",
     {{0, Step::Start}, {9000, Step::Check, P}, {10999, Step::Check, N}, {11000, Step::Check, P}}},
    {"pings are no sign of life: the limit gives up once",
     {{0, Step::Start},
      {2000, Step::Check, P},
      {24000, Step::Check, P},
      {24999, Step::Check, N},
      {25000, Step::Check, G},
      {25000, Step::Check, N},
      {99000, Step::Check, N}}},
    {"a sign of life puts the limit off",
     {{0, Step::Start},
      {20000, Step::Life},
      {25000, Step::Check, P},
      {44999, Step::Check, P},
      {45000, Step::Check, G}}},
    {"a stall of 20 s, with a ping gap and a round trip around it, rides through",
     {{0, Step::Start},
      {2000, Step::Check, P},
      {2300, Step::Life},
      {4000, Step::Check, P},
      {22000, Step::Check, P},
      {24000, Step::Check, P},
      {26000, Step::Check, P},
      {26800, Step::Life},
      {27299, Step::Check, N},
      {51799, Step::Check, P},
      {51800, Step::Check, G}}},
    {"stopped, it decides nothing and takes no sign of life",
     {{0, Step::Check, N},
      {0, Step::Start},
      {1000, Step::Stop},
      {2000, Step::Life},
      {30000, Step::Check, N},
      {30000, Step::Start},
      {54999, Step::Check, P},
      {55000, Step::Check, G}}},
    {"a new start after giving up counts from itself",
     {{0, Step::Start},
      {25000, Step::Check, G},
      {26000, Step::Start},
      {27999, Step::Check, N},
      {28000, Step::Check, P},
      {50999, Step::Check, P},
      {51000, Step::Check, G}}},
};

}  // namespace

TEST(ServerWatch, DecidesWhatIsDueByTheRule) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::int64_t now = 0;
        ServerWatch watch([&now] { return now; });
        for (const Move& move : c.moves) {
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
            }
        }
    }
}

TEST(ServerWatch, AnotherClockKeepsTheSilenceSoFarAndTheBeat) {
    std::int64_t first = 1000;
    std::int64_t second = 500000;
    ServerWatch watch([&first] { return first; });
    watch.start();
    first = 11000;
    watch.set_clock([&second] { return second; });
    // Ten seconds were silent on the first clock; the beat was due at 3000.
    EXPECT_EQ(watch.check(), Decision::Ping);
    second = 514999;
    EXPECT_EQ(watch.check(), Decision::Ping);
    second = 515000;
    EXPECT_EQ(watch.check(), Decision::GiveUp);
    EXPECT_FALSE(watch.is_running());
}
