/*
 * Checks the v1 play field's ball stepping, logging, travel time, serve and stop commands, timer
 * ticks and frame-rate report on an 800 x 400 field. Before each row, the table test resets the
 * mode, tick mark, hit counters, ball and travel time, so every row starts from the same state,
 * and then it calls next_frame with a fixed step. The other tests drive the field through its
 * commands, the timer's timeout listener and grab. They read the results from public fields and
 * the captured log.
 */
#include "kestrun/v1/PlayField.h"

#include "support/LoggedTest.h"
#include "vx/time/clock.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cstdint>

using kestrun::v1::PlayField;
using vx::log::LEVEL_DEBUG;

namespace {

// Fixture giving each test a fresh field and a captured log.
class V1Field : public vx::test::LoggedTest {
protected:
    PlayField field{800.0f, 400.0f};

    // Fires the timer's timeout listener directly, so the tick handler runs at once and measures
    // its step with the real clock.
    void tick() { field.timer.listener_timeout.fire_event(vx::NO_PAYLOAD{}, vx::FIRE_EVENT::DIRECT); }
    // Current clock in milliseconds, the base the tests use to move msLastTick into the past or
    // the future.
    static std::uint64_t now() { return static_cast<std::uint64_t>(vx::time::get_milli_seconds()); }
};

// One row of the step table: the start mode, ball and step, then the expected ball, mode and
// paddle hit counts; travelMs sets the speed, and 2000 gives 400 per second.
struct StepCase {
    const char* name;
    std::int32_t mode;
    glm::vec2 pos;
    glm::vec2 dir;
    float dt;
    glm::vec2 wantPos;
    glm::vec2 wantDir;
    std::int32_t wantMode;
    int wantHitsLeft;
    int wantHitsRight;
    unsigned int travelMs = 2000;
};

// Field 800 x 400, ball radius 5, speed 400 per second; paddles span
// x -385..-375 and 375..385, y -40..40.
const StepCase STEPS[] = {
    {"straight: clamped at the top and reflected", 1, {0, 190}, {0, 1}, 0.05f, {0, 195}, {0, -1}, 1, 0, 0},
    {"straight: clamped at the bottom and reflected", 1, {0, -190}, {0, -1}, 0.05f, {0, -195}, {0, 1}, 1, 0, 0},
    {"straight: passes the right paddle untouched", 1, {360, 0}, {1, 0}, 0.05f, {380, 0}, {1, 0}, 1, 0, 0},
    {"straight: past the right edge stops at w/2 - r", 1, {400, 0}, {1, 0}, 0.05f, {395, 0}, {1, 0}, 3, 0, 0},
    {"straight: the left edge is not tested", 1, {-400, 0}, {-1, 0}, 0.05f, {-420, 0}, {-1, 0}, 1, 0, 0},
    {"rally: top wall", 2, {0, 190}, {0, 1}, 0.05f, {0, 195}, {0, -1}, 2, 0, 0},
    {"rally: overlap with the left paddle", 2, {-365, 0}, {-1, 0}, 0.02f, {-370, 0}, {1, 0}, 2, 1, 0},
    {"rally: touching the left paddle counts", 2, {-370, 0}, {-1, 0}, 0.0f, {-370, 0}, {1, 0}, 2, 1, 0},
    {"rally: overlap with the right paddle", 2, {365, 0}, {1, 0}, 0.02f, {370, 0}, {-1, 0}, 2, 0, 1},
    {"rally: moving away from a paddle", 2, {-372, 0}, {1, 0}, 0.0f, {-372, 0}, {1, 0}, 2, 0, 0},
    {"rally: above the paddle's top", 2, {-372, 46}, {-1, 0}, 0.0f, {-372, 46}, {-1, 0}, 2, 0, 0},
    {"rally: a fast ball jumps over the paddle", 2, {-369, 0}, {-1, 0}, 0.016f, {-394.6f, 0}, {-1, 0}, 2, 0, 0, 500},
    {"rally: wholly out on the left", 2, {-406, 0}, {-1, 0}, 0.0f, {-406, 0}, {-1, 0}, 3, 0, 0},
    {"rally: still touching the edge is not out", 2, {-404, 0}, {-1, 0}, 0.0f, {-404, 0}, {-1, 0}, 2, 0, 0},
    {"rally: wholly out on the right", 2, {406, 0}, {1, 0}, 0.0f, {406, 0}, {1, 0}, 3, 0, 0},
};

// Example, first row: y 190 moving up 400 x 0.05 = 20 would reach 210, but the ball stops at 200 -
// 5 = 195 and its direction flips.
TEST_F(V1Field, FixedStepTable) {
    for (const StepCase& c : STEPS) {
        SCOPED_TRACE(c.name);
        field.moveMode = c.mode;
        // A nonzero mark shows whether the step cleared it.
        field.msLastTick = 5;
        field.paddleLeft.hits = 0;
        field.paddleRight.hits = 0;
        field.ball.pos = c.pos;
        field.ball.dir = c.dir;
        // Set in every row, since an earlier row may have changed the speed.
        field.set_tm_travel(c.travelMs);
        field.next_frame(c.dt);
        EXPECT_NEAR(field.ball.pos.x, c.wantPos.x, 1e-3f);
        EXPECT_NEAR(field.ball.pos.y, c.wantPos.y, 1e-3f);
        EXPECT_EQ(field.ball.dir, c.wantDir);
        EXPECT_EQ(field.moveMode, c.wantMode);
        EXPECT_EQ(field.paddleLeft.hits, c.wantHitsLeft);
        EXPECT_EQ(field.paddleRight.hits, c.wantHitsRight);
        // Only an exit from the field (mode 3) clears the tick mark; every other row leaves the 5
        // in place.
        EXPECT_EQ(field.msLastTick, c.wantMode == 3 ? 0u : 5u);
    }
}

// A hit at x -372, overlapping the left paddle that spans -385..-375, with no movement; then a
// ball moved well past the right edge, again with a zero step.
TEST_F(V1Field, RallyLogsHitsAndTheExit) {
    field.moveMode = PlayField::RALLY;
    field.ball.pos = {-372, 0};
    field.ball.dir = {-1, 0};
    field.next_frame(0.0f);
    field.ball.pos = {420, 0};
    field.next_frame(0.0f);
    EXPECT_TRUE(log.contains(LEVEL_DEBUG, "DrawTestObject::next_frame, HIT PADDLE LEFT, ball.pos:-372.00, 0.00"))
        << testing::PrintToString(at(LEVEL_DEBUG));
    EXPECT_TRUE(log.contains(LEVEL_DEBUG, "BALL ON RIGHT SIDE, ball.pos:420.00, 0.00"));
    EXPECT_TRUE(log.contains(LEVEL_DEBUG, "hits left paddle:1, hits right paddle:0"));
}

// Speed is 800 units per travel time: 2000 ms gives 400 per second and 1 ms gives 800000.
TEST_F(V1Field, TravelTimeHasALowerBoundOnly) {
    EXPECT_EQ(field.tm_travel(), 2000u);
    EXPECT_FLOAT_EQ(field.ball.velocity, 400.0f);
    // Zero is raised to the 1 ms minimum, while a large value such as 60000 stays as given.
    field.set_tm_travel(0);
    EXPECT_EQ(field.tm_travel(), 1u);
    EXPECT_FLOAT_EQ(field.ball.velocity, 800000.0f);
    field.set_tm_travel(60000);
    EXPECT_EQ(field.tm_travel(), 60000u);
    EXPECT_TRUE(log.contains(LEVEL_DEBUG, "PlayField::set_tm_travel, ms:0"));
}

// The serve clears the left hit count and aims at the right paddle's point mirrored in the top
// edge, (380, 400).
TEST_F(V1Field, ServesFromTheLeftPaddleTowardsTheMirroredRightPaddle) {
    field.paddleLeft.hits = 3;
    field.on_move_top1();
    EXPECT_EQ(field.moveMode, PlayField::RALLY);
    EXPECT_EQ(field.paddleLeft.hits, 0);
    // The centre at -369.9 puts the ball's left edge at -374.9, just clear of the face at -375.
    EXPECT_NEAR(field.ball.pos.x, -369.9f, 1e-4f);
    EXPECT_FLOAT_EQ(field.ball.pos.y, 0.0f);
    const glm::vec2 want = glm::normalize(glm::vec2(380.0f, 400.0f) - field.ball.pos);
    EXPECT_NEAR(field.ball.dir.x, want.x, 1e-6f);
    EXPECT_NEAR(field.ball.dir.y, want.y, 1e-6f);
    EXPECT_NE(field.msLastTick, 0u);

    // The straight mode recentres the ball, and stop clears the tick mark.
    field.on_simple_move1();
    EXPECT_EQ(field.moveMode, PlayField::STRAIGHT);
    EXPECT_EQ(field.ball.pos, glm::vec2(0.0f, 0.0f));
    field.on_stop();
    EXPECT_EQ(field.moveMode, PlayField::STOPPED);
    EXPECT_EQ(field.msLastTick, 0u);
}

// A stopped field skips the step; the first running tick only records the time.
TEST_F(V1Field, FrameTickMarksCapsAndIgnoresAClockThatSteppedBack) {
    field.moveMode = PlayField::STOPPED;
    tick();
    EXPECT_EQ(field.msLastTick, 0u) << "no step while stopped";

    field.moveMode = PlayField::RALLY;
    field.ball.pos = {0, 0};
    field.ball.dir = {1, 0};
    tick();
    EXPECT_NE(field.msLastTick, 0u) << "the first tick marks the time";
    EXPECT_EQ(field.ball.pos.x, 0.0f);

    // A second late: the step is capped at 50 ms, 20 units.
    field.msLastTick = now() - 1000;
    tick();
    EXPECT_FLOAT_EQ(field.ball.pos.x, 20.0f);

    // The last tick lies in the future: no time passed.
    const std::uint64_t future = now() + 100000;
    field.msLastTick = future;
    tick();
    EXPECT_FLOAT_EQ(field.ball.pos.x, 20.0f);
    // After such a tick the mark lies below the future value again, so later ticks measure from
    // the clock.
    EXPECT_LT(field.msLastTick, future);
}

// The rate goes to listener_fps only once a second has passed since the mark.
TEST_F(V1Field, FramesPerSecondAreReportedAfterASecond) {
    unsigned int reported = 0;
    field.listener_fps = [&](unsigned int fps) { reported = fps; };
    // Gives the widget a size so that grab paints.
    field.resize(200, 100);
    field.grab();
    EXPECT_EQ(reported, 0u) << "the first paint sets the mark";
    field.msFpsMark = now() + 100000;
    field.grab();
    EXPECT_EQ(reported, 0u) << "a mark in the future starts again";
    field.msFpsMark = now() - 1000;
    field.grab();
    // Three grabs have been made, and three is the rate reported.
    EXPECT_EQ(reported, 3u);
    EXPECT_TRUE(log.contains(LEVEL_DEBUG, "FPS:3"));
}

}  // namespace
