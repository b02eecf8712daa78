/*
 * Checks the ORIENT2D side codes: the text of each of the four sides in both directions, their
 * opposites, and the four side tests. It also checks that unknown codes and unparsable texts fall
 * back to LEFT. Errors go to the log captured by LoggedTest, so the tests also check exactly which
 * lines were written.
 */
#include "vx/math/orient2d.h"

#include "support/LoggedTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace O = vx::math::ORIENT2D;
using vx::log::LEVEL_ERROR;

namespace {

// The fixture only adds the captured log of LoggedTest.
class Orient2D : public vx::test::LoggedTest {};

}  // namespace

TEST_F(Orient2D, TextsAreTheWireVocabulary) {
    const struct {
        O::Type type;
        const char* text;
        O::Type opposite;
    } cases[] = {
        {O::LEFT, "LEFT", O::RIGHT},
        {O::RIGHT, "RIGHT", O::LEFT},
        {O::UP, "UP", O::DOWN},
        {O::DOWN, "DOWN", O::UP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(O::to_string(c.type), c.text);
        EXPECT_EQ(O::from_string(c.text), c.type);
        EXPECT_EQ(O::get_opposite(c.type), c.opposite);
    }
    // An unknown code gets a text that carries its number, and no log line is written.
    EXPECT_EQ(O::to_string(9), "ORIENT2D-type-unknown:9");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(Orient2D, UnparsableTextsLogAndGiveLeft) {
    // Parsing is exact: lower case, surrounding spaces, the empty text and a longer word all fail.
    for (const std::string text : {"left", " LEFT", "LEFT ", "", "RIGHTS"}) {
        SCOPED_TRACE(text);
        log.clear();
        EXPECT_EQ(O::from_string(text), O::LEFT);
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, LEVEL_ERROR);
        EXPECT_EQ(lines[0].text, "ORIENT2D::from_string, cannot parse <<<" + text + ">>>");
    }
}

TEST_F(Orient2D, OppositeOfAnUnknownSideLogsAndGivesLeft) {
    // Both the value just past the last code and the largest unsigned value are unknown.
    for (const unsigned int type : {4u, 4294967295u}) {
        SCOPED_TRACE(type);
        log.clear();
        EXPECT_EQ(O::get_opposite(type), O::LEFT);
        const std::vector<std::string> expected{"ORIENT2D::get_opposite, type:" + std::to_string(type) +
                                                " is unknown, return LEFT (default)"};
        // Exactly one line is written, and it is at error level.
        EXPECT_EQ(log.texts(), expected);
        EXPECT_EQ(at(LEVEL_ERROR), expected);
    }
}

// Codes 0 to 3 answer true for left, right, up and down in that order, and 4 answers false to all
// four.
TEST_F(Orient2D, SideTests) {
    const struct {
        unsigned int type;
        bool left, right, up, down;
    } cases[] = {
        {0, true, false, false, false},
        {1, false, true, false, false},
        {2, false, false, true, false},
        {3, false, false, false, true},
        {4, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(O::is_left(c.type), c.left);
        EXPECT_EQ(O::is_right(c.type), c.right);
        EXPECT_EQ(O::is_up(c.type), c.up);
        EXPECT_EQ(O::is_down(c.type), c.down);
    }
}
