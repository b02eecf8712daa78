/*
 * Tests the v3 play field: HitInfo::hit_vertical, a segment test against a vertical line; travel
 * time and speed; the symmetric serve; the exit point of a ball leaving the field; stop; the
 * statistics print; and a timer tick. run_from starts a rally with zero travelled distance and
 * fresh playStats, which the field fills and the tests read. When the ball leaves, the travelled
 * distance is cut back to the point where the whole ball left the field.
 */
#include "kestrun/v3/PlayField.h"

#include "support/LoggedTest.h"
#include "vx/time/clock.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cstdint>

using kestrun::v3::HIT_NONE;
using kestrun::v3::HIT_PADDLE_LEFT;
using kestrun::v3::HitInfo;
using kestrun::v3::PlayField;
using kestrun::v3::PlayStats;
using kestrun::v3::playStats;
using vx::log::LEVEL_DEBUG;
using vx::log::LEVEL_ERROR;

namespace {

using V3HitInfo = vx::test::LoggedTest;

// One hit_vertical case: the segment p0 to p1, the line's y range, and the expected hit, the
// fraction t along the segment and the hit point.
struct VerticalCase {
    const char* name;
    glm::vec2 p0;
    glm::vec2 p1;
    float yMin;
    float yMax;
    bool hit;
    float t;
    glm::vec2 point;
};

// A miss gives HIT_NONE, t 2.0 and the point (0, 0); both ends of the range count as hits.
TEST_F(V3HitInfo, HitVerticalTable) {
    // The vertical segment is at x = -370.
    const VerticalCase cases[] = {
        {"crosses in the middle", {-360, 0}, {-380, 10}, -45, 45, true, 0.5f, {-370, 5}},
        {"crosses at the end point", {-360, 0}, {-370, 0}, -45, 45, true, 1.0f, {-370, 0}},
        {"touches the segment's end", {-360, 45}, {-380, 45}, -45, 45, true, 0.5f, {-370, 45}},
        {"passes above", {-360, 46}, {-380, 46}, -45, 45, false, 2.0f, {0, 0}},
        {"stops short", {-360, 0}, {-369, 0}, -45, 45, false, 2.0f, {0, 0}},
        {"starts beyond", {-371, 0}, {-390, 0}, -45, 45, false, 2.0f, {0, 0}},
        {"parallel to it", {-370, -10}, {-370, 10}, -45, 45, false, 2.0f, {0, 0}},
    };
    for (const VerticalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Example: -360 to -380 crosses x -370 halfway, at t 0.5, where y has gone from 0 to 5.
        const HitInfo hit = HitInfo::hit_vertical(HIT_PADDLE_LEFT, c.p0, c.p1, -370.0f, c.yMin, c.yMax);
        EXPECT_EQ(hit.type, c.hit ? HIT_PADDLE_LEFT : HIT_NONE);
        EXPECT_FLOAT_EQ(hit.t, c.t);
        EXPECT_EQ(hit.ptHit, c.point);
    }
    // None of the valid cases, the parallel one included, logs an error.
    EXPECT_TRUE(at(LEVEL_ERROR).empty());

    // A reversed range is refused and logged, not swapped.
    const HitInfo bad = HitInfo::hit_vertical(HIT_PADDLE_LEFT, {-360, 0}, {-380, 0}, -370.0f, 45, -45);
    EXPECT_EQ(bad.type, HIT_NONE);
    EXPECT_TRUE(log.contains(LEVEL_ERROR, "HitInfo::hit_vertical invalid params: yMin:45.00 > yMax:-45.00"))
        << testing::PrintToString(at(LEVEL_ERROR));
}

class V3Field : public vx::test::LoggedTest {
protected:
    PlayField field{800.0f, 400.0f};

    // Clears travelDistance, which next_frame adds to, and playStats.
    void run_from(const glm::vec2& pos, const glm::vec2& dir) {
        field.flagRun = true;
        field.travelDistance = 0.0f;
        field.ball.pos = pos;
        field.ball.dir = glm::normalize(dir);
        playStats = PlayStats();
    }
};

// Speed is 800 units per travel time: 500 ms gives 1600 and 5000 ms gives 160, yet the value read
// back stops at 2000.
TEST_F(V3Field, TravelTimeDefaultsToHalfASecondAndReadsBackAtMost2000) {
    EXPECT_EQ(field.tm_travel(), 500u);
    EXPECT_FLOAT_EQ(field.ball.velocity, 1600.0f);
    field.set_tm_travel(5000ull);
    EXPECT_EQ(field.tm_travel(), 2000u);
    EXPECT_FLOAT_EQ(field.ball.velocity, 160.0f);
    field.set_tm_travel(0ull);
    EXPECT_EQ(field.tm_travel(), 1u);
}

// on_play_symmetric clears the distance and copies the timer interval into the statistics.
TEST_F(V3Field, ServeStartsAtTheLeftFaceAimedAtTheMirroredRightFace) {
    field.travelDistance = 99.0f;
    field.timer.setInterval(25);
    field.on_play_symmetric();
    EXPECT_TRUE(field.flagRun);
    EXPECT_EQ(field.travelDistance, 0.0f);
    EXPECT_EQ(field.ball.pos, glm::vec2(-370, 0));
    // Aim at the right face (x 370) mirrored in the top line y 195: from (-370, 0) the offset is
    // (740, 390).
    const glm::vec2 want = glm::normalize(glm::vec2(740, 390));
    EXPECT_NEAR(field.ball.dir.x, want.x, 1e-6f);
    EXPECT_NEAR(field.ball.dir.y, want.y, 1e-6f);
    EXPECT_EQ(playStats.tmRefresh, 25u);
    EXPECT_NE(field.msLastTick, 0u);

    // A 200 ms step is not capped: 320 units, short of the top wall.
    field.next_frame(0.2f);
    // 1600 x 0.2 = 320 units.
    EXPECT_FLOAT_EQ(field.travelDistance, 320.0f);
    EXPECT_NEAR(field.ball.pos.x, -370.0f + 320.0f * want.x, 1e-3f);
    EXPECT_NEAR(field.ball.pos.y, 320.0f * want.y, 1e-3f);

    // The serve's line meets the right face after one reflection at the top.
    for (int i = 0; i < 3; ++i) {
        // Three more 320-unit steps cover the path of about 836 units to the face, with one
        // reflection at the top wall on the way.
        field.next_frame(0.2f);
    }
    EXPECT_EQ(playStats.hitsTop, 1u);
    EXPECT_EQ(playStats.hitsPadRight, 1u);
    EXPECT_LT(field.ball.dir.x, 0.0f);
}

TEST_F(V3Field, ExitPointCorrectsTheTravelledDistance) {
    run_from({390, 0}, {1, 0});
    field.next_frame(0.01f);  // 16 units: beyond x = 405 by one
    EXPECT_EQ(field.ball.pos, glm::vec2(406, 0)) << "left where it is";
    EXPECT_FALSE(field.flagRun);
    // The step is 16 units, but only the 15 to the exit at x 405 (400 + radius 5) count.
    EXPECT_FLOAT_EQ(field.travelDistance, 15.0f);
    EXPECT_FLOAT_EQ(playStats.travelDistance, 15.0f);
    EXPECT_TRUE(log.contains(LEVEL_DEBUG, "BALL ON RIGHT SIDE, ball.pos:406.00, 0.00"))
        << testing::PrintToString(at(LEVEL_DEBUG));
    EXPECT_TRUE(log.contains(LEVEL_DEBUG, "BALL EXIT, ptExit:405.00, 0.00"));
    EXPECT_TRUE(log.contains(LEVEL_DEBUG, "PlayStats, v3"));

    log.clear();
    // A ball already out with no step: nothing remains to move and no exit point is found, so no
    // distance is added.
    run_from({-420, 0}, {-1, 0});
    field.next_frame(0.0f);
    EXPECT_TRUE(log.contains(LEVEL_DEBUG, "NO REMAINS"));
    EXPECT_TRUE(log.contains(LEVEL_DEBUG, "BALL EXIT, no cut found"));
    EXPECT_EQ(field.travelDistance, 0.0f);
    EXPECT_FALSE(field.flagRun);
}

TEST_F(V3Field, StopLogsTheStatisticsAndKeepsTheBall) {
    field.on_play_symmetric();
    field.next_frame(0.1f);
    const glm::vec2 where = field.ball.pos;
    playStats.msStart = playStats.msEnd = 0;
    field.on_stop();
    EXPECT_FALSE(field.flagRun);
    EXPECT_EQ(field.msLastTick, 0u);
    EXPECT_EQ(field.ball.pos, where);
    // 1600 x 0.1 = 160 units were travelled before the stop and copied into the statistics.
    EXPECT_FLOAT_EQ(playStats.travelDistance, 160.0f);
    EXPECT_TRUE(log.contains(LEVEL_DEBUG, "STOPPED by user"));
    EXPECT_TRUE(log.contains(LEVEL_DEBUG, "    travelDistance:160.00"));
}

// With zero elapsed time the printed rate is 0.
TEST_F(V3Field, StatisticsOfARallyWithoutElapsedTimeShowNoRate) {
    PlayStats stats;
    stats.frames = 10;
    stats.msStart = stats.msEnd = 5000;
    stats.show(0);
    EXPECT_TRUE(log.contains(LEVEL_DEBUG, "    FPS:0.00")) << testing::PrintToString(at(LEVEL_DEBUG));
    log.clear();
    stats.msEnd = 4000;  // the clock stepped back
    stats.show(0);
    EXPECT_TRUE(log.contains(LEVEL_DEBUG, "    elapsed time:0 ms"));
    EXPECT_TRUE(log.contains(LEVEL_DEBUG, "    FPS:0.00"));
}

TEST_F(V3Field, TickIgnoresAClockThatSteppedBack) {
    const auto now = static_cast<std::uint64_t>(vx::time::get_milli_seconds());
    run_from({0, 0}, {1, 0});
    // A mark ahead of the clock gives no step, and the mark is reset to the current time.
    field.msLastTick = now + 100000;
    field.timer.listener_timeout.fire_event(vx::NO_PAYLOAD{}, vx::FIRE_EVENT::DIRECT);
    EXPECT_EQ(field.ball.pos, glm::vec2(0, 0));
    EXPECT_LT(field.msLastTick, now + 100000);

    field.msLastTick -= 200;  // uncapped: 200 ms or more
    field.timer.listener_timeout.fire_event(vx::NO_PAYLOAD{}, vx::FIRE_EVENT::DIRECT);
    // At 1600 per second, 200 ms give 320 units.
    EXPECT_GE(field.travelDistance, 320.0f);
}

}  // namespace
