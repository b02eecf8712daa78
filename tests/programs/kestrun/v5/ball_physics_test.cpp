#include "kestrun/v5/BallPhysics.h"
#include "kestrun/v5/PlayStats.h"
#include "kestrun/v5/Sounds.h"

#include "support/LoggedTest.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace kestrun::v5;
namespace ORIENT2D = vx::math::ORIENT2D;
using vx::log::LEVEL_DEBUG;
using vx::log::LEVEL_ERROR;
using vx::log::LEVEL_INFO;

namespace {

/// The 800 x 400 field with both paddles at their start, and a ball that
/// records every sound asked for together with where the ball was then.
class BallPhysics : public vx::test::LoggedTest {
protected:
    BallPhysics() {
        left.pos = {-380.0f, 0.0f};
        left.name = "LEFT";
        right.pos = {380.0f, 0.0f};
        right.name = "RIGHT";
        playStats = PlayStats();
    }

    FrameMove step_on(const Court& on, float dt, bool master) {
        return move_ball(ball, on, dt, master, travelDistance,
                         [this](const QString& path) { sounds.emplace_back(path, ball.pos); });
    }
    FrameMove step(float dt, bool master = true) { return step_on(court, dt, master); }

    void place(glm::vec2 pos, glm::vec2 dir, float velocity) {
        ball.pos = pos;
        ball.dir = dir;
        ball.velocity = velocity;
    }

    std::vector<QString> sound_paths() const {
        std::vector<QString> paths;
        for (const auto& s : sounds) {
            paths.push_back(s.first);
        }
        return paths;
    }

    Paddle left;
    Paddle right;
    Court court{800.0f, 400.0f, left, right};
    Ball ball;
    float travelDistance = 0.0f;
    std::vector<std::pair<QString, glm::vec2>> sounds;
};

void expect_near(const glm::vec2& actual, float x, float y, float tol = 1e-4f) {
    EXPECT_NEAR(actual.x, x, tol);
    EXPECT_NEAR(actual.y, y, tol);
}

}  // namespace

TEST_F(BallPhysics, ServeFromLeftBouncesOffTheTopWallIntoTheRightPaddlesCentre) {
    serve_ball(ball, court, ORIENT2D::LEFT);
    expect_near(ball.pos, -370.0f, 0.0f);
    expect_near(ball.dir, 0.8847f, 0.4662f);
    EXPECT_EQ(at(LEVEL_INFO), std::vector<std::string>{"PLAY START LEFT SIDE"});
    const std::vector<std::string> expected = {
        "ptStart:-370.00, 0.00",
        "ptTarget:370.00, 0.00",
        "yTopBall:195.00",
        "ptTargetMirror:370.00, 390.00",
        "ball:pos:-370.00, 0.00, dir:0.88, 0.47, velocity:160.00",
    };
    EXPECT_EQ(at(LEVEL_DEBUG), expected);

    // The whole path is 836.48 units: 5.228 s at 160 units per second.
    step(2.6f);
    EXPECT_TRUE(sounds.empty());
    step(2.62f);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].first, sounds::WALL);
    expect_near(sounds[0].second, 0.0f, 195.0f, 1e-3f);
    EXPECT_EQ(playStats.hitsTop, 1u);
    step(0.016f);
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[1].first, sounds::PADDLE);
    expect_near(sounds[1].second, 370.0f, 0.0f, 1e-2f);
    EXPECT_EQ(playStats.hitsPadRight, 1u);
    // Struck at the face's centre: only x turns.
    expect_near(ball.dir, -0.8847f, -0.4662f);
    EXPECT_NEAR(travelDistance, 160.0f * 5.236f, 1e-2f);
    EXPECT_TRUE(at(LEVEL_ERROR).empty());
}

TEST_F(BallPhysics, ServeFromRightStartsOnTheRightFace) {
    left.pos.y = -100.0f;
    right.pos.y = 50.0f;
    serve_ball(ball, court, ORIENT2D::RIGHT);
    expect_near(ball.pos, 370.0f, 50.0f);
    // Aimed at (-370, 2 * 195 + 100), the left face mirrored at the top wall line.
    expect_near(ball.dir, glm::normalize(glm::vec2(-740.0f, 440.0f)).x, glm::normalize(glm::vec2(-740.0f, 440.0f)).y);
    EXPECT_EQ(at(LEVEL_INFO), std::vector<std::string>{"PLAY START RIGHT SIDE"});
}

TEST_F(BallPhysics, PaddleDeflectsTheFartherFromItsCentreTheSteeper) {
    // Horizontal balls striking the right face (x = 370) at various heights;
    // the face reaches 5 units (the radius) beyond either end of the paddle.
    const float endY = 0.85f / glm::length(glm::vec2(1.0f, 0.85f));
    const float halfY = (0.45f / 0.95f * 0.85f) / glm::length(glm::vec2(1.0f, 0.45f / 0.95f * 0.85f));
    const struct {
        float y;
        bool hit;
        float dirY;
    } cases[] = {
        {0.0f, true, 0.0f},  {2.0f, true, 0.0f},    {-2.0f, true, 0.0f}, {20.0f, true, halfY},  {-20.0f, true, -halfY},
        {40.0f, true, endY}, {-40.0f, true, -endY}, {45.0f, true, endY}, {-45.0f, true, -endY}, {45.5f, false, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        sounds.clear();
        playStats = PlayStats();
        place({360.0f, c.y}, {1.0f, 0.0f}, 20.0f);
        step(1.0f);
        EXPECT_EQ(playStats.hitsPadRight, c.hit ? 1u : 0u);
        if (c.hit) {
            EXPECT_EQ(sound_paths(), std::vector<QString>{sounds::PADDLE});
            expect_near(sounds[0].second, 370.0f, c.y);
            EXPECT_NEAR(ball.dir.x, -std::sqrt(1.0f - c.dirY * c.dirY), 1e-5f);
            EXPECT_NEAR(ball.dir.y, c.dirY, 1e-5f);
            // The rest of the step continues along the new direction.
            expect_near(ball.pos, 370.0f + 10.0f * ball.dir.x, c.y + 10.0f * ball.dir.y);
        } else {
            EXPECT_TRUE(sounds.empty());
            expect_near(ball.pos, 380.0f, c.y);
        }
    }
}

TEST_F(BallPhysics, AWallWinsATieWithAFaceAndTheBallStillMovesOn) {
    // Top wall line (y = 195) and right face line (x = 370) both reached at
    // t = 0.5; the face is then met at t = 0 and must not hold the ball.
    // The step is dt x velocity x dir: a direction of (0.5, 0.5) keeps every
    // number of the tie exact.
    right.pos.y = 160.0f;
    place({360.0f, 185.0f}, {0.5f, 0.5f}, 40.0f);
    step(1.0f);
    ASSERT_GE(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].first, sounds::WALL);
    expect_near(sounds[0].second, 370.0f, 195.0f);
    EXPECT_EQ(sounds[1].first, sounds::PADDLE);
    expect_near(sounds[1].second, 370.0f, 195.0f);
    EXPECT_EQ(playStats.hitsPadRight, 1u);
    EXPECT_TRUE(ball.is_dir_left());
    EXPECT_LT(ball.pos.x, 370.0f);
    EXPECT_LE(ball.pos.y, 195.0f);
    EXPECT_FLOAT_EQ(travelDistance, 40.0f);

    const glm::vec2 before = ball.pos;
    step(0.1f);
    EXPECT_LT(ball.pos.x, before.x);
    EXPECT_TRUE(at(LEVEL_ERROR).empty());
}

TEST_F(BallPhysics, AStraightBallTestsOnlyWhatLiesAhead) {
    // Horizontal: crosses the wall lines' heights never; vertical: never the faces.
    place({0.0f, 195.0f}, {1.0f, 0.0f}, 100.0f);
    step(1.0f);
    EXPECT_TRUE(sounds.empty());
    expect_near(ball.pos, 100.0f, 195.0f);

    place({370.0f, 150.0f}, {0.0f, 1.0f}, 100.0f);
    step(1.0f);
    EXPECT_EQ(sound_paths(), std::vector<QString>{sounds::WALL});
    expect_near(ball.pos, 370.0f, 140.0f);
    EXPECT_EQ(playStats.hitsTop, 1u);
    EXPECT_EQ(playStats.hitsPadRight, 0u);
}

TEST_F(BallPhysics, NinthHitInOneFrameIsCutOff) {
    // A field only 20 high: the ball's centre bounces between y = 5 and -5.
    Court narrow{800.0f, 20.0f, left, right};
    place({0.0f, 0.0f}, {0.0f, 1.0f}, 100.0f);
    step_on(narrow, 1.0f, true);
    EXPECT_EQ(sounds.size(), 8u);
    EXPECT_EQ(playStats.hitsTop, 4u);
    EXPECT_EQ(playStats.hitsBottom, 4u);
    expect_near(ball.pos, 0.0f, -5.0f);
    EXPECT_EQ(at(LEVEL_ERROR), std::vector<std::string>{"PlayField::next_frame, guard break, cGuard:9, ball.pos:0.00, "
                                                        "-5.00, vRemain:0.00, 25.00"});
    // The dropped rest of the frame is no distance travelled.
    EXPECT_FLOAT_EQ(travelDistance, 75.0f);
}

TEST_F(BallPhysics, SlaveOnlyIntegrates) {
    place({360.0f, 190.0f}, glm::normalize(glm::vec2(1.0f, 1.0f)), 40.0f * std::sqrt(2.0f));
    const FrameMove move = step(1.0f, false);
    EXPECT_TRUE(move.moved);
    EXPECT_FALSE(move.oneHit);
    expect_near(ball.pos, 400.0f, 230.0f);
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(playStats.all_hits(), 0u);
}

TEST_F(BallPhysics, NoTimeMovesNothing) {
    place({10.0f, 20.0f}, {1.0f, 0.0f}, 1.0f);
    for (float dt : {0.0f, -0.5f}) {
        EXPECT_FALSE(step(dt).moved);
    }
    EXPECT_EQ(at(LEVEL_ERROR), (std::vector<std::string>{"PlayField::next_frame, invalid dt:0.00",
                                                         "PlayField::next_frame, invalid dt:-0.50"}));
    // Too short a step to count: not even the distance grows.
    EXPECT_FALSE(step(1e-8f).moved);
    expect_near(ball.pos, 10.0f, 20.0f);
    EXPECT_EQ(travelDistance, 0.0f);
}

TEST_F(BallPhysics, TheBallsPathEndsOnTheExitLine) {
    const struct {
        float x;
        float dirX;
        ORIENT2D::Type side;
    } cases[] = {
        {-395.0f, -1.0f, ORIENT2D::LEFT},
        {395.0f, 1.0f, ORIENT2D::RIGHT},
    };
    left.pos.y = 160.0f;
    right.pos.y = 160.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(ORIENT2D::to_string(c.side));
        log.clear();
        travelDistance = 0.0f;
        place({c.x, 0.0f}, {c.dirX, 0.0f}, 16.0f);
        const FrameMove move = step(1.0f);
        // Of the 16 units of the frame the ball travels 10: the exit line
        // lies the radius beyond the edge, 405 from the centre.
        EXPECT_EQ(move.exit, c.side);
        EXPECT_EQ(ball.pos, glm::vec2(405.0f * c.dirX, 0.0f));
        EXPECT_FLOAT_EQ(travelDistance, 10.0f);
        EXPECT_EQ(ball_exit(ball, move, 800.0f, true), c.side);
        const std::string side = ORIENT2D::to_string(c.side);
        const std::vector<std::string> expected = {
            "",
            "MASTER:true",
            vx::str::xprintF(0, "BALL ON $ SIDE, ball.pos:$", side, ball.pos),
            vx::str::xprintF(0, "BALL EXIT, ptExit:$", ball.pos),
        };
        EXPECT_EQ(at(LEVEL_DEBUG), expected);
    }
}

TEST_F(BallPhysics, ABallStillInsideHasNotLeft) {
    // Its centre must reach the exit line: the whole ball lies outside.
    for (float x : {-404.9f, 0.0f, 404.9f}) {
        ball.pos = {x, 0.0f};
        EXPECT_FALSE(side_left(ball, 800.0f).has_value());
        EXPECT_FALSE(ball_exit(ball, FrameMove{}, 800.0f, true).has_value());
    }
    ball.pos = {-405.0f, 0.0f};
    EXPECT_EQ(side_left(ball, 800.0f), ORIENT2D::LEFT);
    ball.pos = {405.0f, 0.0f};
    EXPECT_EQ(side_left(ball, 800.0f), ORIENT2D::RIGHT);
}

TEST_F(BallPhysics, ABallBeyondTheFieldThatNoStepTookThereIsReportedAllTheSame) {
    ball.pos = {-516.0f, 0.0f};
    FrameMove move;
    move.posBefore = {-500.0f, 0.0f};
    EXPECT_EQ(ball_exit(ball, move, 800.0f, true), ORIENT2D::LEFT);
    EXPECT_EQ(at(LEVEL_ERROR),
              std::vector<std::string>{"PlayField::next_frame, BALL EXIT but no vertical cut found, "
                                       "posBefore:-500.00, 0.00, ball.pos:-516.00, 0.00, xHit:-405.00"});
}

TEST_F(BallPhysics, AFrameOfAnyLengthEndsTheRallyWhereShortFramesDo) {
    // Served from the left paddle at 160 with a travel time of 1 s: the ball
    // bounces off the top wall, strikes the right paddle's centre, bounces
    // off the bottom wall and passes the left paddle. Beyond the field's end
    // the rest of a long frame would bounce off the walls' lines again.
    struct RallyEnd {
        std::optional<ORIENT2D::Type> side;
        glm::vec2 exit;
        float travel;
        unsigned int hits;
    };
    const auto rally = [this](float frame) {
        left.pos.y = 160.0f;
        right.pos.y = 0.0f;
        playStats = PlayStats();
        travelDistance = 0.0f;
        serve_ball(ball, court, ORIENT2D::LEFT);
        ball.velocity = 800.0f;
        std::optional<ORIENT2D::Type> side;
        for (int frames = 0; !side && frames < 1000; ++frames) {
            side = ball_exit(ball, step(frame), 800.0f, true);
        }
        return RallyEnd{side, ball.pos, travelDistance, playStats.all_hits()};
    };
    const RallyEnd shortFrames = rally(0.016f);
    ASSERT_EQ(shortFrames.side, ORIENT2D::LEFT);
    EXPECT_EQ(shortFrames.exit.x, -405.0f);
    EXPECT_NEAR(shortFrames.exit.y, -149.1f, 0.1f);
    EXPECT_EQ(shortFrames.hits, 3u);
    // 774.9 to the right paddle's face, 811.6 from there to the exit line.
    EXPECT_NEAR(shortFrames.travel, 1586.49f, 0.05f);
    for (const float frame : {0.1f, 1.0f, 10.0f}) {
        SCOPED_TRACE(frame);
        const RallyEnd end = rally(frame);
        EXPECT_EQ(end.side, shortFrames.side);
        EXPECT_EQ(end.exit.x, shortFrames.exit.x);
        EXPECT_NEAR(end.exit.y, shortFrames.exit.y, 1e-2f);
        EXPECT_NEAR(end.travel, shortFrames.travel, 5e-2f);
        EXPECT_EQ(end.hits, shortFrames.hits);
    }
    EXPECT_TRUE(at(LEVEL_ERROR).empty());
}
