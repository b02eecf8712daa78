// Players' name texts, the splitting of "group:user" and the compact
// connection form built on it.

#include "kestrun/v5/ConnDataWin.h"
#include "kestrun/v5/Player.h"
#include "vx/qt/components/GLineEdit.h"

#include "support/LoggedTest.h"

using kestrun::v5::ConnDataWin;
using kestrun::v5::Player;
using vx::math::ORIENT2D::LEFT;
using vx::math::ORIENT2D::RIGHT;

// Each case fixes the three texts for one shape of name; the display joins pure name and points
// with a colon, but an empty pure name leaves only the points, so "g1:" with 1 point shows "1".
TEST(PlayerTest, NameTextsForEveryShapeOfName) {
    struct Case {
        const char* name;
        unsigned int points;
        const char* pure;
        const char* group;
        const char* display;
    };
    // A name without a colon serves as both pure and group name, and only the first colon splits,
    // so "g1:bob:x" keeps "bob:x" as its pure name.
    const Case cases[] = {
        {"g1:alice", 3, "alice", "g1", "alice:3"},
        {"alice", 0, "alice", "alice", "alice:0"},
        {"", 2, "", "", "2"},
        {"g1:", 1, "", "g1", "1"},
        {":bob", 0, "bob", ":bob", "bob:0"},
        {"g1:bob:x", 5, "bob:x", "g1", "bob:x:5"},
    };
    for (const Case& c : cases) {
        Player player;
        player.name = c.name;
        player.countPoints = c.points;
        SCOPED_TRACE(c.name);
        EXPECT_EQ(player.get_pure_name(), c.pure);
        EXPECT_EQ(player.get_group_name(), c.group);
        EXPECT_EQ(player.get_display_name_points(), c.display);
    }
}

TEST(PlayerTest, TextFormAndReset) {
    Player player;
    player.name = "g1:alice";
    player.countPoints = 7;
    EXPECT_EQ(player.to_string(RIGHT), "g1:alice, RIGHT, countPoints:7");
    // reset empties the name and sets the points to 0; to_string joins name, side and points with
    // ", ".
    player.reset();
    EXPECT_EQ(player.to_string(LEFT), ", LEFT, countPoints:0");
}

// The logged base lets a test read what was logged at each level through at().
class ConnDataWinTest : public vx::test::LoggedTest {};

TEST_F(ConnDataWinTest, SplitsGroupUserAndNamesTheLocalServer) {
    vx::qt::GLineEdit groupUser("g1:alice");
    vx::qt::GLineEdit password("pw1");
    const ConnDataWin form(groupUser, password);
    EXPECT_EQ(form.get_group(), "g1");
    EXPECT_EQ(form.get_user(), "alice");
    EXPECT_EQ(form.get_full_group_user(), "g1:alice");
    EXPECT_EQ(form.get_password(), "pw1");
    // Neither field names a server, so the form is expected to name the local one on localhost.
    EXPECT_EQ(form.get_url_type(), kestrun::v5::TYPE_URL::LOCAL);
    EXPECT_EQ(form.get_host(), "localhost");
    // A well-formed "group:user" logs no error.
    EXPECT_TRUE(at(vx::log::LEVEL_ERROR).empty());
}

TEST_F(ConnDataWinTest, TextWithoutColonGivesTheWholeTextAndAnErrorEach) {
    vx::qt::GLineEdit groupUser("alice");
    vx::qt::GLineEdit password;
    const ConnDataWin form(groupUser, password);
    EXPECT_EQ(form.get_user(), "alice");
    EXPECT_EQ(form.get_group(), "alice");
    // Each getter logs its own error, so reading the user and then the group gives two lines in
    // that order.
    EXPECT_EQ(at(vx::log::LEVEL_ERROR), (std::vector<std::string>{"ConnDataWin::get_user, group:user ???",
                                                                    "ConnDataWin::get_group, group:user ???"}));
}
