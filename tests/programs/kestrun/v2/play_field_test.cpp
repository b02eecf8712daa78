/*
 * Tests the v2 play field's swept stepping, next_frame_ext, which follows the ball's path wall by
 * wall and paddle by paddle within one frame and counts hits in playStats. playStats is a
 * namespace-scope object that outlives each test, so place resets it along with the rally state.
 * The cases trace reflections at a corner, a tie between a wall and a paddle, the limit of four
 * hits per frame, and a ball that passes beyond a paddle's end and leaves. Further cases cover the
 * serve with a timer tick and the printed statistics.
 */
#include "kestrun/v2/PlayField.h"

#include "support/LoggedTest.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <string>

using kestrun::v2::PlayField;
using kestrun::v2::PlayStats;
using kestrun::v2::playStats;
using vx::log::LEVEL_DEBUG;

namespace {

// Field 800 x 400, ball radius 5: the walls stop the centre at y = +-195, the
// paddle faces at x = +-370 for y within +-45.
class V2Field : public vx::test::LoggedTest {
protected:
    PlayField field{800.0f, 400.0f};

    // A nonzero tick mark lets an exit show that it was cleared; the direction is normalised, so
    // rows may give any length.
    void place(const glm::vec2& pos, const glm::vec2& dir, float velocity) {
        field.moveMode = PlayField::RALLY;
        field.msLastTick = 5;
        field.ball.pos = pos;
        field.ball.dir = glm::normalize(dir);
        field.ball.velocity = velocity;
        field.paddleLeft.hits = 0;
        field.paddleRight.hits = 0;
        playStats = PlayStats();
    }
};

// 400 x 0.05 = 20 units along x, with no wall met.
TEST_F(V2Field, HorizontalBallMeetsNoWall) {
    place({0, 0}, {1, 0}, 400);
    field.next_frame_ext(0.05f);
    EXPECT_EQ(field.ball.pos, glm::vec2(20, 0));
    EXPECT_EQ(playStats.hitsTop + playStats.hitsBottom, 0u);
}

TEST_F(V2Field, CornerReflectsTwiceInOneFrame) {
    // Bottom wall at (-311.25, -195), then the left paddle's face at y = 40.
    place({-300, -150}, {-1, -4}, 6000);
    // 6000 x 0.05 = 300 units: about 46.4 to the bottom wall, then about 242.2 along (-1, 4) to x
    // -370, leaving about 11 beyond the face.
    field.next_frame_ext(0.05f);
    EXPECT_EQ(playStats.hitsBottom, 1u);
    EXPECT_EQ(playStats.hitsPadLeft, 1u);
    EXPECT_EQ(field.paddleLeft.hits, 1);
    EXPECT_GT(field.ball.dir.x, 0.0f);
    EXPECT_GT(field.ball.dir.y, 0.0f);
    EXPECT_GT(field.ball.pos.x, -370.0f);
    EXPECT_TRUE(log.contains(LEVEL_DEBUG, "PlayField::next_frame_ext, HIT BOTTOM, ball.pos:-311.25, -195.00"))
        << testing::PrintToString(at(LEVEL_DEBUG));
}

TEST_F(V2Field, WallWinsATieWithThePaddle) {
    // A right paddle raised to y 150: its face and the top wall are both
    // 10 units away along both axes.
    place({360, 185}, {1, 1}, 400);
    // The face now spans y 105..195.
    field.paddleRight.pos.y = 150;
    field.next_frame_ext(0.05f);
    EXPECT_EQ(playStats.hitsTop, 1u);
    // The wall hit is taken first, and the paddle is met after that reflection within the same
    // frame.
    EXPECT_EQ(playStats.hitsPadRight, 1u) << "met in the next round";
    EXPECT_LT(field.ball.dir.x, 0.0f);
    EXPECT_LT(field.ball.dir.y, 0.0f);
}

TEST_F(V2Field, FourthHitEndsTheFrameAndAVerticalBallMissesThePaddles) {
    place({-370, 0}, {0, 1}, 4000);
    // 4000 x 0.5 = 2000 units; the hits fall at 195, 585, 975 and 1365 units along the path, and
    // the remaining 635 are dropped.
    field.next_frame_ext(0.5f);
    EXPECT_EQ(playStats.hitsTop, 2u);
    EXPECT_EQ(playStats.hitsBottom, 2u);
    // Moving straight up along x -370 never crosses the face line, so the paddle is not hit.
    EXPECT_EQ(playStats.hitsPadLeft, 0u);
    EXPECT_FLOAT_EQ(field.ball.pos.x, -370.0f);
    EXPECT_FLOAT_EQ(field.ball.pos.y, -195.0f) << "stops at the fourth hit point";
    EXPECT_GT(field.ball.dir.y, 0.0f);
}

TEST_F(V2Field, BallBeyondThePaddlesEndPassesAndLeaves) {
    place({-360, 60}, {-1, 0}, 400);
    field.next_frame_ext(0.05f);
    // y 60 lies beyond the face's 45, so 20 units take the ball to -380.
    EXPECT_EQ(field.ball.pos, glm::vec2(-380, 60));
    EXPECT_EQ(playStats.hitsPadLeft, 0u);
    EXPECT_EQ(field.moveMode, PlayField::RALLY);

    // A centre at -406 puts the whole ball past the left edge at -400.
    field.ball.pos = {-406, 60};
    field.next_frame_ext(0.0f);
    EXPECT_EQ(field.ball.pos, glm::vec2(-406, 60)) << "dt 0 moves nothing";
    EXPECT_EQ(field.moveMode, PlayField::OUT);
    EXPECT_EQ(field.msLastTick, 0u);
    EXPECT_NE(playStats.msEnd, 0u);
    EXPECT_TRUE(log.contains(LEVEL_DEBUG, "BALL ON LEFT SIDE, ball.pos:-406.00, 60.00"));
    EXPECT_TRUE(log.contains(LEVEL_DEBUG, "PlayStats"));
}

TEST_F(V2Field, ServeResetsTheStatisticsAndTheTickTakesTheSweptStep) {
    playStats.hitsTop = 7;
    // The serve copies the interval and the travel time into the statistics, the travel time in
    // seconds.
    field.timer.setInterval(20);
    field.on_move_top1();
    EXPECT_EQ(playStats.hitsTop, 0u);
    EXPECT_EQ(playStats.tmRefresh, 20u);
    EXPECT_FLOAT_EQ(playStats.tmTravel, 2.0f);
    EXPECT_NE(playStats.msStart, 0u);
    EXPECT_EQ(field.moveMode, PlayField::RALLY);

    // A ball that goes beyond the paddle within a capped step: the swept
    // test still finds the paddle.
    field.set_tm_travel(500ull);
    field.ball.velocity = 1600.0f;
    field.ball.pos = {-360, 0};
    field.ball.dir = {-1, 0};
    // One second of lost time; the ball starts 10 units before the face, so the step crosses it.
    field.msLastTick -= 1000;
    field.timer.listener_timeout.fire_event(vx::NO_PAYLOAD{}, vx::FIRE_EVENT::DIRECT);
    EXPECT_EQ(playStats.hitsPadLeft, 1u);
    EXPECT_GT(field.ball.dir.x, 0.0f);
}

// One statistics print case: the start and end clock readings and the two lines expected.
struct ShowCase {
    std::uint64_t msStart;
    std::uint64_t msEnd;
    const char* elapsed;
    const char* fps;
};

// 100 frames over 2000 ms give 50.00; an elapsed time of zero or less prints 0 ms and a rate of 0.
TEST_F(V2Field, StatisticsPrintNoEndlessRate) {
    const ShowCase cases[] = {
        {1000, 3000, "    elapsed time:2000 ms", "    ~FPS:50.00"},
        {1000, 1000, "    elapsed time:0 ms", "    ~FPS:0.00"},
        {3000, 1000, "    elapsed time:0 ms", "    ~FPS:0.00"},  // the clock stepped back
    };
    for (const ShowCase& c : cases) {
        SCOPED_TRACE(c.elapsed);
        log.clear();
        PlayStats stats;
        stats.frames = 100;
        stats.hitsTop = 1;
        stats.hitsPadRight = 2;
        stats.tmTravel = 2.0f;
        stats.msStart = c.msStart;
        stats.msEnd = c.msEnd;
        // Hits total 1 + 2 = 3, and tmTravel prints in seconds.
        stats.show(0);
        EXPECT_TRUE(log.contains(LEVEL_DEBUG, c.elapsed)) << testing::PrintToString(at(LEVEL_DEBUG));
        EXPECT_TRUE(log.contains(LEVEL_DEBUG, c.fps));
        EXPECT_TRUE(log.contains(LEVEL_DEBUG, "    all hits:3"));
        EXPECT_TRUE(log.contains(LEVEL_DEBUG, "    tmTravel:2.00 sec"));
    }
}

}  // namespace
