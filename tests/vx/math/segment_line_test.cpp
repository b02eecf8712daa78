/*
 * Checks vx::math::Segment and Line. A segment is a start and an end, and its dir is the end minus
 * the start, never normalised; a line is a point with a direction. Tolerances are compared against
 * raw dot products, cross products and distances, so their effect scales with the lengths
 * involved. The segment crossing rejects a cross product of the directions below the float machine
 * epsilon. The line crossing rejects a direction no longer than 1e-5 and a cross product below
 * 1e-5.
 */
#include "vx/math/Line.h"
#include "vx/math/Segment.h"

#include "geometry_expect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using vx::math::Line;
using vx::math::Segment;
using vx::test::expect_vec;

namespace {

const float kMachineEpsilon = std::numeric_limits<float>::epsilon();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace

// dir (3, 4) gives length 5, and point(t) is start + t * dir. is_valid needs the length strictly
// above the tolerance, so 4.9 passes, 5 fails, and a zero-length segment fails the default.
TEST(Segment, BasicMeasures) {
    const Segment s(1, 2, 4, 6);
    expect_vec(s.dir(), 3, 4);
    EXPECT_FLOAT_EQ(s.length(), 5);
    expect_vec(s.point(0), 1, 2);
    expect_vec(s.point(1), 4, 6);
    expect_vec(s.point(0.5f), 2.5f, 4);
    expect_vec(s.center(), 2.5f, 4);
    EXPECT_TRUE(s.is_valid(4.9f));
    EXPECT_FALSE(s.is_valid(5));
    EXPECT_FALSE(Segment(1, 1, 1, 1).is_valid());

    // line keeps the start as its point and the unnormalised dir as its direction.
    const Line line = s.line();
    expect_vec(line.p, 1, 2);
    expect_vec(line.dir, 3, 4);
}

// Points beyond an end measure to that end: (-4, 3) is 5 from (0, 0), and (14, 3) is 5 from (10,
// 0).
TEST(Segment, DistanceToPointMeasuresToTheNearestPartOfTheSegment) {
    const Segment s(0, 0, 10, 0);
    const struct {
        glm::vec2 p;
        float distance;
    } cases[] = {
        {{5, 3}, 3},
        {{-4, 3}, 5},
        {{14, 3}, 5},
        {{10, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
        EXPECT_FLOAT_EQ(s.distance_to_point(c.p), c.distance);
    }
    // A zero-length segment measures to its single point, here 3 and 4 away, so 5.
    EXPECT_FLOAT_EQ(Segment(2, 2, 2, 2).distance_to_point({5, 6}), 5);
}

// Containment needs the point within tol of the line and a dot product of (p - start) with dir
// between -tol and the squared length plus tol, here -1 to 101.
TEST(Segment, ContainsPointAppliesTheToleranceToTheUnnormalisedDotProduct) {
    const Segment s(0, 0, 10, 0);
    const struct {
        glm::vec2 p;
        bool contained;
    } cases[] = {
        {{10.05f, 0}, true},   // dot 100.5 <= 100 + 1
        {{10.5f, 0}, false},   // dot 105 > 101
        {{5, 1.5f}, false},    // farther than 1 from the line
        {{5, 1}, true},
        {{-0.1f, 0}, true},    // dot -1 is not below -1
        {{-0.2f, 0}, false},   // dot -2 is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
        EXPECT_EQ(s.contains_point(c.p, 1), c.contained);
    }
    // A zero-length segment contains points within the tolerance of its point, with 0.5 itself
    // included.
    EXPECT_TRUE(Segment(2, 2, 2, 2).contains_point({2.5f, 2}, 0.5f));
    EXPECT_FALSE(Segment(2, 2, 2, 2).contains_point({2.6f, 2}, 0.5f));
}

TEST(Segment, CollinearAndSides) {
    const Segment s(0, 0, 10, 0);
    // is_collinear measures to the infinite line, so x 50, far past the end, still counts when
    // within 1.
    EXPECT_TRUE(s.is_collinear({50, 0.5f}, 1));
    EXPECT_TRUE(s.is_collinear({-50, 1}, 1));
    EXPECT_FALSE(s.is_collinear({50, 1.5f}, 1));
    // For a zero-length segment it measures to the point instead: 1 away passes and 1.5 fails.
    EXPECT_TRUE(Segment(1, 1, 1, 1).is_collinear({1, 2}, 1));
    EXPECT_FALSE(Segment(1, 1, 1, 1).is_collinear({1, 2.5f}, 1));

    // Against the unit segment, the cross product equals the signed height. Left needs it above
    // tol and right needs it below -tol, so height 1 with tol 1 is neither side, and neither is
    // NaN.
    const Segment unit(0, 0, 1, 0);
    const struct {
        glm::vec2 p;
        float tol;
        bool left;
        bool right;
    } cases[] = {
        {{0.5f, 1}, 0, true, false},
        {{0.5f, -1}, 0, false, true},
        {{0.5f, 0}, 0, false, false},
        {{0.5f, 1}, 1, false, false},
        {{0.5f, kNaN}, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y << " tol " << c.tol);
        EXPECT_EQ(unit.is_left(c.p, c.tol), c.left);
        EXPECT_EQ(unit.is_right(c.p, c.tol), c.right);
    }
}

// parallel means |cross| <= tol and orthogonal means |dot| <= tol. Same direction needs parallel
// plus a positive dot, and opposite needs parallel plus a negative one. With (20, 0.05) against
// (10, 0), the cross is 10 * 0.05 = 0.5 and the dot is 200.
TEST(Segment, DirectionRelationsUseUnnormalisedProducts) {
    const Segment s(0, 0, 10, 0);
    const struct {
        const char* name;
        Segment other;
        bool parallel;
        bool orthogonal;
        bool same;
        bool opposite;
    } cases[] = {
        {"nearly parallel", Segment(0, 1, 20, 1.05f), true, false, true, false},
        {"nearly antiparallel", Segment(20, 1.05f, 0, 1), true, false, false, true},
        {"nearly orthogonal", Segment(0, 0, 0.05f, 5), false, true, false, false},
        {"slanted", Segment(0, 0, 1, 0.2f), false, false, false, false},
        // Short enough that 45 degrees passes both tests: nothing is normalised.
        {"short diagonal", Segment(0, 0, 0.1f, 0.1f), true, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s.is_parallel(c.other, 1), c.parallel);
        EXPECT_EQ(s.is_orthogonal(c.other, 1), c.orthogonal);
        EXPECT_EQ(s.is_same_direction(c.other, 1), c.same);
        EXPECT_EQ(s.is_opposite_direction(c.other, 1), c.opposite);
    }
}

// The ends of either segment count as crossings, while a collinear overlap, parallel pairs, a
// zero-length segment and NaN give none. The member form must agree with the static one.
TEST(Segment, CrossingOfTwoSegments) {
    const struct {
        const char* name;
        glm::vec2 a1, a2, b1, b2;
        bool crosses;
        glm::vec2 at;
    } cases[] = {
        {"cross", {0, 0}, {10, 0}, {5, -5}, {5, 5}, true, {5, 0}},
        {"end point counts", {0, 0}, {10, 0}, {10, -5}, {10, 5}, true, {10, 0}},
        {"start point counts", {0, 0}, {10, 0}, {0, 0}, {0, 5}, true, {0, 0}},
        {"collinear overlap", {0, 0}, {10, 0}, {5, 0}, {15, 0}, false, {}},
        {"parallel", {0, 0}, {10, 0}, {0, 1}, {10, 1}, false, {}},
        {"beyond the end", {0, 0}, {10, 0}, {11, -5}, {11, 5}, false, {}},
        {"other segment too short", {0, 0}, {10, 0}, {5, 1}, {5, 5}, false, {}},
        {"degenerate", {0, 0}, {10, 0}, {5, 0}, {5, 0}, false, {}},
        {"NaN", {0, 0}, {10, 0}, {kNaN, -5}, {5, 5}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto crossing = Segment::intersects(c.a1, c.a2, c.b1, c.b2);
        ASSERT_EQ(crossing.has_value(), c.crosses);
        if (crossing) {
            expect_vec(*crossing, c.at.x, c.at.y);
        }
        const auto member = Segment(c.a1, c.a2).intersects(Segment(c.b1, c.b2));
        EXPECT_EQ(member.has_value(), c.crosses);
    }
}

TEST(Segment, ParallelThresholdIsTheAbsoluteMachineEpsilon) {
    // den = d1.x * d2.y = 1 * d2.y, so d2.y sets the denominator directly.
    const glm::vec2 a1(0, 0);
    const glm::vec2 a2(1, 0);
    const auto crossing_with_height = [&](float h) {
        return Segment::intersects(a1, a2, {0.5f, -h / 2}, {0.5f, h / 2});
    };
    // A den equal to the machine epsilon still crosses, and the next float below it does not.
    const auto atThreshold = crossing_with_height(kMachineEpsilon);
    ASSERT_TRUE(atThreshold.has_value());
    expect_vec(*atThreshold, 0.5f, 0);
    EXPECT_FALSE(crossing_with_height(std::nextafter(kMachineEpsilon, 0.0f)).has_value());

    // Two short segments crossing at a right angle still count as parallel:
    // the threshold does not scale with their lengths.
    EXPECT_FALSE(Segment::intersects({0, 0}, {1e-4f, 0}, {5e-5f, -5e-5f}, {5e-5f, 5e-5f}).has_value());
}

// point(2) is (1,2) + 2 * (3,4) = (7,10), and with a zero direction the distance is measured to p
// itself. is_valid needs the direction length strictly above the tolerance, and the default
// rejects 1e-5 but accepts 2e-5.
TEST(Line, PointValidityAndDistance) {
    const Line line(1, 2, 3, 4);
    expect_vec(line.point(2), 7, 10);
    EXPECT_FLOAT_EQ(line.distance_to_point({1, 2}), 0);
    EXPECT_FLOAT_EQ(Line(0, 0, 2, 0).distance_to_point({-7, 3}), 3);
    EXPECT_FLOAT_EQ(Line(0, 0, 0, 0).distance_to_point({3, 4}), 5);
    EXPECT_TRUE(line.is_valid(4.9f));
    EXPECT_FALSE(line.is_valid(5));
    EXPECT_FALSE(Line(0, 0, 1e-5f, 0).is_valid());
    EXPECT_TRUE(Line(0, 0, 2e-5f, 0).is_valid());

    // from_points keeps the first point and uses the difference (3, 4) as the direction.
    const Line through = Line::from_points({1, 1}, {4, 5});
    expect_vec(through.p, 1, 1);
    expect_vec(through.dir, 3, 4);
}

// Lines are infinite, so they cross even far from their given points. A direction no longer than
// 1e-5 gives no crossing, even when the other line is perpendicular.
TEST(Line, CrossingOfTwoLines) {
    const struct {
        const char* name;
        Line a;
        Line b;
        bool crosses;
        glm::vec2 at;
    } cases[] = {
        {"cross outside both segments", Line({0, 0}, {1, 0}), Line({2, 5}, {0, -1}), true, {2, 0}},
        {"parallel", Line({0, 0}, {1, 0}), Line({0, 1}, {2, 0}), false, {}},
        {"direction too short", Line({0, 0}, {1e-6f, 0}), Line({0, 0}, {0, 1}), false, {}},
        {"direction of exactly epsilon", Line({0, 0}, {1e-5f, 0}), Line({0, 0}, {0, 1}), false, {}},
        {"direction of twice epsilon", Line({0, 0}, {2e-5f, 0}), Line({3, -2}, {0, 1}), true, {3, 0}},
        // |den| equal to epsilon is not below it.
        {"den at epsilon", Line({0, 0}, {1, 0}), Line({4, -1e-5f}, {1, 1e-5f}), true, {5, 0}},
        {"den below epsilon", Line({0, 0}, {1, 0}), Line({4, -1e-5f}, {1, 9e-6f}), false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto crossing = c.a.intersects(c.b);
        ASSERT_EQ(crossing.has_value(), c.crosses);
        if (crossing) {
            expect_vec(*crossing, c.at.x, c.at.y);
        }
        EXPECT_EQ(Line::intersects(c.a.p, c.a.dir, c.b.p, c.b.dir).has_value(), c.crosses);
        // Swapping the two lines does not change whether they cross.
        EXPECT_EQ(c.b.intersects(c.a).has_value(), c.crosses);
    }
}

TEST(SegmentAndLine, Texts) {
    // Each coordinate prints with two decimals; a segment joins its ends with ===, and a line
    // names its point and its direction.
    EXPECT_EQ(Segment(1, 2, 3, 4).to_string(), "1.00, 2.00 === 3.00, 4.00");
    EXPECT_EQ(Line(0, 5, 1, 0).to_string(), "Line{p:0.00, 5.00, dir:1.00, 0.00}");
}
