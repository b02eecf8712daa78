/*
 * Checks the small v5 pieces that the ball physics builds on: how a ball prints, where ball and
 * paddle rectangles sit, the crossing test of a step against a vertical segment, and the rally
 * statistics block with its frame rate. Each fixture derives from LoggedTest, so its tests can
 * compare the lines logged at a given level.
 */
#include "kestrun/v5/Ball.h"
#include "kestrun/v5/HitInfo.h"
#include "kestrun/v5/PlayStats.h"

#include "support/LoggedTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kestrun::v5;
using vx::log::LEVEL_DEBUG;
using vx::log::LEVEL_ERROR;

namespace {

class BallText : public vx::test::LoggedTest {};
class HitVertical : public vx::test::LoggedTest {};
class PlayStatsBlock : public vx::test::LoggedTest {};

}  // namespace

TEST_F(BallText, IsWhatEveryDollarFedWithABallShows) {
    Ball ball;
    // A default ball sits at the origin, heads right and slightly up, and moves at 160.
    EXPECT_EQ(ball.to_string(), "pos:0.00, 0.00, dir:0.97, 0.24, velocity:160.00");
    ball.pos = {-370.0f, 12.345f};
    ball.dir = {-1.0f, 0.0f};
    ball.velocity = 0.5f;
    // Each number is printed with two decimals, so 12.345 shows as 12.35.
    EXPECT_EQ(vx::str::xprintF(0, "ball:{$}", ball), "ball:{pos:-370.00, 12.35, dir:-1.00, 0.00, velocity:0.50}");
}

TEST(Bodies, RectanglesAreCentredOnThePosition) {
    Ball ball;
    ball.pos = {10.0f, -20.0f};
    // The rectangle's corner is the position less half of the 10 x 10 size, so (10, -20) gives (5,
    // -25).
    EXPECT_EQ(ball.rect().to_string(), "5.00, -25.00, 10.00, 10.00");
    EXPECT_TRUE(ball.is_dir_right() && ball.is_dir_up());
    ball.dir = {0.0f, -1.0f};
    // A zero x component counts as neither left nor right.
    EXPECT_FALSE(ball.is_dir_left() || ball.is_dir_right() || ball.is_dir_up());
    EXPECT_TRUE(ball.is_dir_down());

    Paddle paddle;
    paddle.pos = {380.0f, 40.0f};
    // A paddle is 10 wide and 80 high, so (380, 40) spans y from 0 to 80.
    EXPECT_EQ(paddle.rect().to_string(), "375.00, 0.00, 10.00, 80.00");
}

TEST_F(HitVertical, FindsTheCrossingOfTheStepWithTheSegment) {
    const struct {
        const char* name;
        glm::vec2 a, b;
        HIT_TYPE type;
        float t;
        glm::vec2 ptHit;
    } cases[] = {
        {"crossing", {360, 0}, {380, 10}, HIT_PADDLE_RIGHT, 0.5f, {370, 5}},
        {"ends on the line", {360, 0}, {370, 0}, HIT_PADDLE_RIGHT, 1.0f, {370, 0}},
        {"starts on the line", {370, 44}, {380, 45}, HIT_PADDLE_RIGHT, 0.0f, {370, 44}},
        {"at the upper end", {360, 35}, {380, 55}, HIT_PADDLE_RIGHT, 0.5f, {370, 45}},
        {"above the segment", {360, 36}, {380, 56}, HIT_NONE, 2.0f, {0, 0}},
        {"short of the line", {360, 0}, {369, 0}, HIT_NONE, 2.0f, {0, 0}},
        {"moving away", {365, 0}, {355, 0}, HIT_NONE, 2.0f, {0, 0}},
        {"parallel on the line", {370, -10}, {370, 10}, HIT_NONE, 2.0f, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The step a to b is tested against x = 370 for y in [-45, 45]. t is the fraction of the
        // step at the crossing, and both the step's ends and the segment's ends count. A miss
        // reports t = 2 with a zero point.
        const HitInfo hit = HitInfo::hit_vertical(HIT_PADDLE_RIGHT, c.a, c.b, 370.0f, -45.0f, 45.0f);
        EXPECT_EQ(hit.type, c.type);
        EXPECT_FLOAT_EQ(hit.t, c.t);
        EXPECT_FLOAT_EQ(hit.ptHit.x, c.ptHit.x);
        EXPECT_FLOAT_EQ(hit.ptHit.y, c.ptHit.y);
    }
    EXPECT_TRUE(at(LEVEL_ERROR).empty());
}

TEST_F(HitVertical, RefusesAnUpsideDownSegment) {
    // When yMin is above yMax, no crossing is sought and the error is logged.
    const HitInfo hit = HitInfo::hit_vertical(HIT_PADDLE_LEFT, {-360, 0}, {-380, 0}, -370.0f, 45.0f, -45.0f);
    EXPECT_FALSE(hit.is_hit());
    EXPECT_EQ(at(LEVEL_ERROR),
              std::vector<std::string>{"HitInfo::hit_vertical invalid params: yMin:45.00 > yMax:-45.00"});
}

TEST_F(PlayStatsBlock, ListsTheRallyAndItsFrameRate) {
    PlayStats stats;
    stats.frames = 120;
    stats.hitsTop = 1;
    stats.hitsBottom = 2;
    stats.hitsPadLeft = 3;
    stats.hitsPadRight = 4;
    stats.msStart = 10000;
    stats.msEnd = 12000;
    stats.tmRefresh = 16;
    stats.tmTravel = 5.0f;
    stats.travelDistance = 320.5f;
    // All hits sum the four counters to 10. Elapsed time is 12000 - 10000 = 2000 ms, and FPS is
    // 120 frames over 2 s, which is 60.
    stats.show();
    const std::vector<std::string> expected = {
        "PlayStats, v5",
        "    hits top:1",
        "    hits bottom:2",
        "    hits pad left:3",
        "    hits pad right:4",
        "    all hits:10",
        "    tmTravel:5.00 sec",
        "    tmRefresh:16 ms",
        "    elapsed time:2000 ms",
        "    frames:120",
        "    travelDistance:320.50",
        "    FPS:60.00",
        "",
    };
    EXPECT_EQ(at(LEVEL_DEBUG), expected);

    stats.msEnd = stats.msStart;
    // With no elapsed time, fps() gives 0 instead of dividing by zero.
    EXPECT_FLOAT_EQ(stats.fps(), 0.0f);
}
