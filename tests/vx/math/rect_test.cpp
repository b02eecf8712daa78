/*
 * Checks vx::math::Rect, stored as x, y, width and height with y growing upwards, so bottom is y
 * and top is y plus height. The tests cover accessors, edges, the eight compass points, and point
 * and rectangle containment with tolerance. They also cover overlap and intersection, derived
 * rectangles, closest points, and crossings with segments. get_intersections returns each hit
 * point with its compass code and its t along the segment. Out-of-range compass codes are logged
 * through the LoggedTest fixture.
 */
#include "vx/math/Rect.h"

#include "geometry_expect.h"
#include "support/LoggedTest.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using vx::math::Rect;
using vx::math::RectHit;
using vx::math::Segment;
using vx::test::expect_rect;
using vx::test::expect_vec;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Fixture that captures log lines for the compass test.
class RectCompass : public vx::test::LoggedTest {};

// A named segment with the hits get_intersections must return, in that order.
struct HitCase {
    const char* name;
    Segment s;
    std::vector<RectHit> hits;
};

}  // namespace

TEST(Rect, AccessorsFollowTheYUpConvention) {
    const Rect r(1, 2, 10, 20);
    EXPECT_FLOAT_EQ(r.left(), 1);
    EXPECT_FLOAT_EQ(r.right(), 11);
    EXPECT_FLOAT_EQ(r.bottom(), 2);
    EXPECT_FLOAT_EQ(r.top(), 22);
    expect_vec(r.top_left(), 1, 22);
    expect_vec(r.top_right(), 11, 22);
    expect_vec(r.bottom_left(), 1, 2);
    expect_vec(r.bottom_right(), 11, 2);
    expect_vec(r.center(), 6, 12);
    // point takes fractions of the size from the bottom-left corner: 1 + 0.25 * 10 = 3.5 and 2 +
    // 0.5 * 20 = 12.
    expect_vec(r.point(0.25f, 0.5f), 3.5f, 12);
    EXPECT_FLOAT_EQ(r.area(), 200);
    EXPECT_FLOAT_EQ(r.perimeter(), 60);
    // Area is not clamped, so a negative width gives a negative area.
    EXPECT_FLOAT_EQ(Rect(0, 0, -2, 3).area(), -6);

    expect_rect(Rect({1, 2}, glm::vec2(3, 4)), 1, 2, 3, 4);
    expect_rect(Rect({1, 2}, vx::math::Size(3, 4)), 1, 2, 3, 4);
    // from_positions takes the smaller coordinates as the corner and the differences as the sizes:
    // (5,1) and (2,7) give x 2, y 1, width 3, height 6.
    expect_rect(Rect::from_positions({5, 1}, {2, 7}), 2, 1, 3, 6);
    EXPECT_FLOAT_EQ(r.size().width, 10);
    EXPECT_FLOAT_EQ(r.size().height, 20);
}

// The top and bottom edges run left to right, and the right and left edges run top to bottom.
TEST(Rect, EdgesRunFromTheirFirstToTheirSecondPoint) {
    const Rect r(0, 0, 10, 20);
    const struct {
        Segment edge;
        glm::vec2 start;
        glm::vec2 end;
    } cases[] = {
        {r.line_top(), {0, 20}, {10, 20}},
        {r.line_right(), {10, 20}, {10, 0}},
        {r.line_bottom(), {0, 0}, {10, 0}},
        {r.line_left(), {0, 20}, {0, 0}},
    };
    for (const auto& c : cases) {
        expect_vec(c.edge.start, c.start.x, c.start.y);
        expect_vec(c.edge.end, c.end.x, c.end.y);
    }
}

TEST_F(RectCompass, PointsRunClockwiseFromTheTop) {
    const Rect r(0, 0, 10, 20);
    // Code 0 is the top middle and the codes go clockwise, with odd codes on the corners: 2 is the
    // right middle, 4 the bottom middle and 6 the left middle.
    const glm::vec2 expected[] = {{5, 20}, {10, 20}, {10, 10}, {10, 0}, {5, 0}, {0, 0}, {0, 10}, {0, 20}};
    for (unsigned int code = 0; code < 8; ++code) {
        SCOPED_TRACE(code);
        expect_vec(r.pos_compass(code), expected[code].x, expected[code].y);
    }
    EXPECT_TRUE(log.lines().empty());

    // Code 8 is out of range: it returns the top-left corner, the same point as code 7, and logs
    // one error line.
    expect_vec(r.pos_compass(8), 0, 20);
    const std::vector<std::string> expectedLine{"Rect::pos_compass, compass:8 unknown ! - must be 0...7"};
    EXPECT_EQ(log.texts(), expectedLine);
    EXPECT_EQ(at(vx::log::LEVEL_ERROR), expectedLine);
}

// The border and anything within tol of it count as inside. contains_on_border needs the point
// within tol of an edge, so (9.5, 5) with tol 0.4 is inside but 0.5 from the right edge, and so
// not on the border.
TEST(Rect, ContainsPointIncludesTheBorderAndTheTolerance) {
    const Rect r(0, 0, 10, 10);
    const struct {
        glm::vec2 p;
        float tol;
        bool inside;
        bool onBorder;
    } cases[] = {
        {{5, 5}, 0, true, false},
        {{10, 10}, 0, true, true},
        {{0, 5}, 0, true, true},
        {{10.5f, 5}, 0, false, false},
        {{10.5f, 5}, 1, true, true},
        {{5, -0.5f}, 0.5f, true, true},
        {{5, -0.6f}, 0.5f, false, false},
        {{9.5f, 5}, 0.4f, true, false},
        {{kNaN, 5}, 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y << " tol " << c.tol);
        EXPECT_EQ(r.contains(c.p, c.tol), c.inside);
        EXPECT_EQ(r.contains_on_border(c.p, c.tol), c.onBorder);
    }
}

TEST(Rect, ContainsRect) {
    const Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.contains(Rect(0, 0, 10, 10), 0));
    EXPECT_TRUE(r.contains(Rect(2, 2, 3, 3), 0));
    EXPECT_FALSE(r.contains(Rect(2, 2, 9, 3), 0));
    // The inner rectangle reaches x 11, one past the right edge, which tol 1 admits.
    EXPECT_TRUE(r.contains(Rect(2, 2, 9, 3), 1));
    // It sticks out by 1 on the left, more than tol 0.5 allows.
    EXPECT_FALSE(r.contains(Rect(-1, 2, 3, 3), 0.5f));
}

// overlaps needs a shared interior, so shared edges or corners do not count, while intersects
// includes them. touches with 1 also accepts gaps of up to 1 on either side.
TEST(Rect, OverlapIntersectAndTouchDifferAtSharedEdges) {
    const Rect r(0, 0, 10, 10);
    const struct {
        const char* name;
        Rect other;
        bool overlaps;
        bool intersects;
        bool touchesWithinOne;
    } cases[] = {
        {"inside", Rect(2, 2, 3, 3), true, true, true},
        {"crossing", Rect(5, 5, 10, 10), true, true, true},
        {"shared edge", Rect(10, 0, 5, 5), false, true, true},
        {"shared corner", Rect(10, 10, 5, 5), false, true, true},
        {"gap of 0.5", Rect(10.5f, 0, 5, 5), false, false, true},
        {"gap left of 0.5", Rect(-5.5f, 0, 5, 5), false, false, true},
        {"far away", Rect(20, 20, 5, 5), false, false, false},
        {"NaN", Rect(kNaN, 0, 5, 5), true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(r.overlaps(c.other), c.overlaps);
        EXPECT_EQ(r.intersects(c.other), c.intersects);
        EXPECT_EQ(r.touches(c.other, 1), c.touchesWithinOne);
    }
    // With tolerance 0, the 0.5 gap is too wide to touch.
    EXPECT_FALSE(r.touches(Rect(10.5f, 0, 5, 5), 0));
}

TEST(Rect, IntersectionOfTouchingAndDisjointRectangles) {
    const Rect r(0, 0, 10, 10);
    // The overlap spans x 5..10 and y 2..5, giving width 5 and height 3. Rectangles that share
    // only the x = 10 edge give width 0.
    expect_rect(r.intersection(Rect(5, 2, 10, 3)), 5, 2, 5, 3);
    expect_rect(r.intersection(Rect(10, 0, 5, 5)), 10, 0, 0, 5);
    // Fully disjoint: the corner is the larger of the two lefts and the larger of the two bottoms,
    // (20, 20), and both sizes are 0.
    expect_rect(r.intersection(Rect(20, 20, 5, 5)), 20, 20, 0, 0);
    // Disjoint on one axis only still collapses both sizes.
    expect_rect(r.intersection(Rect(2, 20, 5, 5)), 2, 20, 0, 0);
}

TEST(Rect, UnitedSpansBothWithoutEmptinessTest) {
    // The union takes the smallest left and bottom and the largest right and top, here x 0..25 and
    // y -5..10.
    expect_rect(Rect(0, 0, 10, 10).united(Rect(20, -5, 5, 5)), 0, -5, 25, 15);
    // An empty rectangle still pulls the union towards its position.
    expect_rect(Rect(0, 0, 10, 10).united(Rect(30, 30, 0, 0)), 0, 0, 30, 30);
}

// is_empty holds when width or height is at or below the tolerance; with no argument a zero size
// is already empty, and width 0.5 is empty only within 1. is_valid allows sizes down to minus the
// tolerance, so height -6 fails within 5 while width -4 passes. The bool conversion equals not
// is_empty in every case here.
TEST(Rect, EmptinessAndValidity) {
    const struct {
        Rect r;
        bool empty;
        bool emptyWithinOne;
        bool validWithinFive;
        bool asBool;
    } cases[] = {
        {Rect(0, 0, 10, 10), false, false, true, true},
        {Rect(0, 0, -4, 2), true, true, true, false},
        {Rect(0, 0, 0, 2), true, true, true, false},
        {Rect(0, 0, 0.5f, 2), false, true, true, true},
        {Rect(0, 0, 2, -6), true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.r.to_string());
        EXPECT_EQ(c.r.is_empty(), c.empty);
        EXPECT_EQ(c.r.is_empty(1), c.emptyWithinOne);
        EXPECT_EQ(c.r.is_valid(5), c.validWithinFive);
        EXPECT_EQ(static_cast<bool>(c.r), c.asBool);
    }
    // The default validity tolerance lies between 1e-6 and 1e-4: a tiny negative width passes and
    // a larger one does not.
    EXPECT_TRUE(Rect(0, 0, -1e-6f, 1).is_valid());
    EXPECT_FALSE(Rect(0, 0, -1e-4f, 1).is_valid());
}

TEST(Rect, ChangingOperations) {
    Rect r(0, 0, 10, 4);
    r.move({2, -1});
    expect_rect(r, 2, -1, 10, 4);
    // set_center keeps the size, so a 10 by 4 rectangle centred on the origin starts at (-5, -2).
    r.set_center({0, 0});
    expect_rect(r, -5, -2, 10, 4);
}

TEST(Rect, DerivedRectangles) {
    const Rect r(0, 0, 10, 10);
    expect_rect(r.moved({1, 2}), 1, 2, 10, 10);
    // expanded and shrinked move every side out or in by the amount, so each size changes by twice
    // that amount.
    expect_rect(r.expanded(1), -1, -1, 12, 12);
    expect_rect(r.shrinked(1), 1, 1, 8, 8);
    // The four amounts are added to the left, top, right and bottom edges in that order. Left
    // becomes 0+1, top 10+2, right 10+3 and bottom 0+4, which gives x 1, y 4, width 12, height 8.
    expect_rect(r.adjusted(1, 2, 3, 4), 1, 4, 12, 8);
    // normalized flips negative sizes: x 3 with width -2 spans 1..3, and y 4 with height -5 spans
    // -1..4.
    expect_rect(Rect(3, 4, -2, -5).normalized(), 1, -1, 2, 5);
    expect_rect(Rect(0, 0, -4, 2).normalized(), -4, 0, 4, 2);
    expect_rect(r.normalized(), 0, 0, 10, 10);
}

TEST(Rect, AdjustedPercentNarrowsButHeightensAsStated) {
    // 10 percent, like ratio 0.1, moves each vertical side 10 units in, narrowing 100 to 80. Each
    // horizontal side moves 5 units out, heightening 50 to 60.
    expect_rect(Rect(0, 0, 100, 50).adjusted_percent(10), 10, -5, 80, 60);
    expect_rect(Rect(0, 0, 100, 50).adjusted_ratio(0.1f), 10, -5, 80, 60);
    expect_rect(Rect(0, 0, 100, 50).adjusted_percent(0), 0, 0, 100, 50);
}

// The closest point clamps each coordinate into the rectangle, and the distance is measured to
// that point. (13, 14) clamps to (10, 10), which is 3 and 4 away, so the distance is 5.
TEST(Rect, ClosestPointAndDistance) {
    const Rect r(0, 0, 10, 10);
    const struct {
        glm::vec2 p;
        glm::vec2 closest;
        float distance;
    } cases[] = {
        {{5, 5}, {5, 5}, 0},
        {{10, 3}, {10, 3}, 0},
        {{13, 14}, {10, 10}, 5},
        {{-3, 5}, {0, 5}, 3},
        {{5, -2}, {5, 0}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
        expect_vec(r.closest_point(c.p), c.closest.x, c.closest.y);
        EXPECT_FLOAT_EQ(r.distance_to_point(c.p), c.distance);
    }
    // A rectangle with negative sizes measures like its normalized form.
    expect_vec(Rect(10, 10, -10, -10).closest_point({13, 14}), 10, 10);
    EXPECT_FLOAT_EQ(Rect(10, 10, -10, -10).distance_to_point({5, 5}), 0);
}

// A segment hits when an end lies inside, with the tolerance, or when it crosses an edge;
// tolerance 1 admits the start at 10.5.
TEST(Rect, IntersectsSegment) {
    const Rect r(0, 0, 10, 10);
    const struct {
        const char* name;
        Segment s;
        float tol;
        bool hit;
    } cases[] = {
        {"inside", Segment(2, 2, 8, 8), 0, true},
        {"end inside", Segment(-5, -5, 5, 5), 0, true},
        {"crossing without end inside", Segment(-5, 5, 15, 5), 0, true},
        {"miss", Segment(-5, 12, 15, 12), 0, false},
        {"start within tolerance", Segment(10.5f, 5, 20, 5), 1, true},
        {"parallel just outside, tolerance ignored for edges", Segment(-5, 10.5f, 15, 10.5f), 0.4f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(r.intersects(c.s, c.tol), c.hit);
    }
}

TEST(Rect, GetIntersectionsOrderDeduplicationAndT) {
    const Rect r(0, 0, 10, 10);
    // Hits come in edge order top, right, bottom, left, not sorted by t. t is the fraction along
    // the segment, so x = 10 on the path from -5 to 15 lies at 15/20 = 0.75. A crossing through a
    // corner appears once, with the corner code. A segment along an edge gives the two ends of the
    // shared part. A segment that starts on the border, or has zero length there, gives a single
    // hit at t 0.
    const HitCase cases[] = {
        {"across left to right", Segment(-5, 5, 15, 5), {{{10, 5}, 2, 0.75f}, {{0, 5}, 6, 0.25f}}},
        {"through two corners", Segment(-5, -5, 15, 15), {{{10, 10}, 1, 0.75f}, {{0, 0}, 5, 0.25f}}},
        {"starting on the border", Segment(0, 5, 5, 5), {{{0, 5}, 6, 0}}},
        {"along the bottom edge", Segment(2, 0, 8, 0), {{{2, 0}, 4, 0}, {{8, 0}, 4, 1}}},
        {"inside", Segment(2, 2, 8, 8), {}},
        {"top to bottom", Segment(5, 15, 5, -5), {{{5, 10}, 0, 0.25f}, {{5, 0}, 4, 0.75f}}},
        {"ending at the top-left corner", Segment(-5, 15, 0, 10), {{{0, 10}, 7, 1}}},
        {"ending at the bottom-right corner", Segment(5, -5, 10, 0), {{{10, 0}, 3, 1}}},
        {"zero length on the border", Segment(10, 5, 10, 5), {{{10, 5}, 2, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const vx::GResultArray<RectHit> hits = r.get_intersections(c.s);
        ASSERT_EQ(hits.size(), c.hits.size());
        for (std::size_t i = 0; i < hits.size(); ++i) {
            SCOPED_TRACE(i);
            expect_vec(hits[i].point, c.hits[i].point.x, c.hits[i].point.y);
            EXPECT_EQ(hits[i].compass, c.hits[i].compass);
            EXPECT_FLOAT_EQ(hits[i].t, c.hits[i].t);
        }
    }
}

TEST(Rect, FirstIntersectionHasTheSmallestT) {
    const Rect r(0, 0, 10, 10);
    // From left to right, the left edge at t 0.25 comes before the right edge at 0.75.
    const auto first = r.get_first_intersection(Segment(-5, 5, 15, 5));
    ASSERT_TRUE(first.has_value());
    expect_vec(first->point, 0, 5);
    EXPECT_EQ(first->compass, 6u);

    // Going the other way the right side comes first.
    const auto back = r.get_first_intersection(Segment(15, 5, -5, 5));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->compass, 2u);

    // A path shorter than the tolerance gives every crossing t 0: of the tied
    // top and right crossings near the corner, the earlier one in the list wins.
    const Segment tiny(9.999f, 10.0005f, 10.0005f, 9.999f);
    ASSERT_EQ(r.get_intersections(tiny).size(), 2u);
    const auto tied = r.get_first_intersection(tiny);
    ASSERT_TRUE(tied.has_value());
    EXPECT_EQ(tied->compass, 0u);
    EXPECT_FLOAT_EQ(tied->t, 0);

    // A segment wholly inside has no crossing, yet intersects is still true because its ends lie
    // inside.
    EXPECT_FALSE(r.get_first_intersection(Segment(2, 2, 8, 8)).has_value());
    EXPECT_TRUE(r.intersects(Segment(2, 2, 8, 8), 0));
}

TEST(Rect, TextsThroughToStringAndTheTemplateFormatter) {
    const Rect r(10, 20, 300.5f, 40);
    // Each field prints with two decimals, separated by commas; xprintF puts the same text in
    // place of $.
    EXPECT_EQ(r.to_string(), "10.00, 20.00, 300.50, 40.00");
    EXPECT_EQ(vx::str::xprintF(0, "r:[$]", r), "r:[10.00, 20.00, 300.50, 40.00]");
}
