/*
 * Tests the v4 play field: its state word and change events, and the play messages it accepts
 * (keys, setPos, orientation, start, stop, out_of_field and travel). Further tests cover mouse
 * presses turned into outgoing setPos messages, the swept ball physics against walls and paddles,
 * timer ticks, and painting. Most tests use a fixture that builds an 800 x 400 field tied to a
 * fake connection, whose connected flag the test flips. While connected, a field reports only
 * exits on its own side and accepts presses only on its own half. Commands arrive through
 * on_play_message with a LOCAL or REMOTE owner.
 */
#include "kestrun/v4/PlayField.h"

#include "support/FakeConnection.h"
#include "support/LoggedTest.h"
#include "vx/time/clock.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QTest>

#include <glm/geometric.hpp>

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using kestrun::v4::Ball;
using kestrun::v4::PlayField;
using vx::net::CONTROL_OWNER;
using vx::net::GPlay;
using vx::net::LOCAL;
using vx::net::REMOTE;
namespace ORIENT2D = vx::math::ORIENT2D;
namespace PLAY_STATE = kestrun::v4::PLAY_STATE;
using vx::log::LEVEL_DEBUG;
using vx::log::LEVEL_ERROR;
using vx::log::LEVEL_INFO;
using vx::log::LEVEL_WARN;

namespace {

/// The game's 800 x 400 field on a connection the test switches.
class V4Field : public vx::test::LoggedTest {
protected:
    /// The log starts after the construction's lines.
    V4Field() : field(800.0f, 400.0f, connection) { log.clear(); }

    /// A running rally with the ball at pos heading along dir.
    void run_from(const glm::vec2& pos, const glm::vec2& dir) {
        field.ball.pos = pos;
        field.ball.dir = glm::normalize(dir);
        // Turning RUN on fires listener_state_changed when the bit was off, so tests reset their
        // counters after this call.
        field.set_state_RUN(true);
    }

    // Declared before field, so it is constructed first; members initialise in declaration order,
    // and field's constructor is handed this connection.
    vx::test::FakeConnection connection;
    PlayField field;
};

using V4State = V4Field;
using V4OutReport = V4Field;
using V4Commands = V4Field;
using V4Mouse = V4Field;
using V4Physics = V4Field;
using V4Tick = V4Field;

// A play message from g:a to # for the game brelk, whose payload is the parsed JSON object; text
// that does not parse gives an empty object.
GPlay message(const char* json) {
    GPlay play = GPlay::from_args("g:a", "#", "brelk");
    play.payload = QJsonDocument::fromJson(QByteArray(json)).object();
    return play;
}

// Runs the timer's timeout handler synchronously; the handler measures its step with the real
// clock against msLastTick.
void tick(PlayField& field) { field.timer.listener_timeout.fire_event(vx::NO_PAYLOAD{}, vx::FIRE_EVENT::DIRECT); }

// QJsonObject keeps its keys sorted, so the compact text lists cmd, object, pos, side in that
// order, whatever the order of insertion.
std::string compact(const QJsonValue& payload) {
    return QJsonDocument(payload.toObject()).toJson(QJsonDocument::Compact).toStdString();
}

// Component-wise closeness with a tolerance, 1e-4 by default.
void expect_near(const glm::vec2& actual, const glm::vec2& expected, float tol = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
}

/// Everything a command could change, to show that one changed nothing.
struct Snapshot {
    glm::vec2 ballPos;
    glm::vec2 ballDir;
    float velocity;
    float left;
    float right;
    unsigned int state;
    ORIENT2D::Type side;

    // Captures the ball, both paddle heights, the state word and the own side; paddle x is left
    // out.
    explicit Snapshot(const PlayField& f)
        : ballPos(f.ball.pos),
          ballDir(f.ball.dir),
          velocity(f.ball.velocity),
          left(f.paddleLeft.pos.y),
          right(f.paddleRight.pos.y),
          state(f.playState),
          side(f.sideOwn) {}

    bool operator==(const Snapshot& o) const {
        return ballPos == o.ballPos && ballDir == o.ballDir && velocity == o.velocity && left == o.left &&
               right == o.right && state == o.state && side == o.side;
    }
};

}  // namespace

// The set flags are named in the order CONNECTED1, CONNECTED2, PLAY, joined by " | "; 14 sets all
// three, and the value 1 sets none of them.
TEST(V4PlayState, TextNamesTheSetBitsInOrder) {
    const struct {
        unsigned int bits;
        const char* text;
    } cases[] = {
        {0, ""},
        {PLAY_STATE::CONNECTED1, "CONNECTED1"},
        {PLAY_STATE::CONNECTED2, "CONNECTED2"},
        {PLAY_STATE::RUN, "PLAY"},
        {PLAY_STATE::CONNECTED1 | PLAY_STATE::RUN, "CONNECTED1 | PLAY"},
        {14, "CONNECTED1 | CONNECTED2 | PLAY"},
        {1, ""},  // no bit of the state word
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        EXPECT_EQ(PLAY_STATE::to_string(c.bits), c.text);
    }
}

// Defaults: paddles at x -380 and 380, each 10 x 80; the ball at the centre heading along (4, 1)
// normalised, printed as 0.97, 0.24; a speed of 160 = 800 / 5 for the 5000 ms travel; and a timer
// running every 16 ms.
TEST_F(V4State, StartsStoppedOnTheLeftWithTheGamesGeometry) {
    EXPECT_TRUE(field.is_coord_CARTESIAN());
    EXPECT_EQ(field.playState, 0u);
    EXPECT_EQ(field.sideOwn, ORIENT2D::LEFT);
    EXPECT_EQ(field.paddleLeft.pos, glm::vec2(-380.0f, 0.0f));
    EXPECT_EQ(field.paddleRight.pos, glm::vec2(380.0f, 0.0f));
    EXPECT_EQ(field.paddleLeft.size, glm::vec2(10.0f, 80.0f));
    EXPECT_EQ(field.paddleLeft.name, "LEFT");
    EXPECT_EQ(field.paddleRight.name, "RIGHT");
    EXPECT_EQ(field.ball.pos, glm::vec2(0.0f, 0.0f));
    expect_near(field.ball.dir, glm::normalize(glm::vec2(4.0f, 1.0f)), 1e-7f);
    EXPECT_FLOAT_EQ(field.ball.velocity, 160.0f);
    EXPECT_EQ(field.tm_travel(), 5000);
    EXPECT_TRUE(field.timer.isActive());
    EXPECT_EQ(field.timer.interval(), 16);
    EXPECT_EQ(field.ball.to_string(), "pos:0.00, 0.00, dir:0.97, 0.24, velocity:160.00");
}

// Eight calls give five events: setting a value the word already holds fires nothing.
TEST_F(V4State, EachChangeOfTheStateWordIsReportedOnce) {
    std::vector<std::string> seen;
    field.listener_state_changed += [&]() { seen.push_back(PLAY_STATE::to_string(field.playState)); };
    field.set_state_CONNECTED1(true);
    field.set_state_CONNECTED1(true);
    field.set_state_CONNECTED2(true);
    field.set_state_RUN(true);
    field.set_state_RUN(true);
    field.set_state_CONNECTED2(false);
    field.set_state_CONNECTED2(false);
    field.set_state_RUN(false);
    const std::vector<std::string> expected = {
        "CONNECTED1",
        "CONNECTED1 | CONNECTED2",
        "CONNECTED1 | CONNECTED2 | PLAY",
        "CONNECTED1 | PLAY",
        "CONNECTED1",
    };
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(field.is_state_CONNECTED1());
    EXPECT_FALSE(field.is_state_CONNECTED2());
    EXPECT_FALSE(field.is_state_RUN());
    // After each event the fired copy matches the live word.
    EXPECT_EQ(field.playStateFired, field.playState);
}

// Offline, a field reports every exit; connected, it reports only an exit on its own side. Either
// way RUN is cleared and exactly one state event fires.
TEST_F(V4OutReport, ConnectedFieldsReportOnlyTheirOwnSide) {
    const struct {
        bool connected;
        ORIENT2D::Type own;
        ORIENT2D::Type exit;
        std::vector<ORIENT2D::Type> reported;
    } cases[] = {
        {false, ORIENT2D::LEFT, ORIENT2D::LEFT, {ORIENT2D::LEFT}},
        {false, ORIENT2D::LEFT, ORIENT2D::RIGHT, {ORIENT2D::RIGHT}},
        {false, ORIENT2D::RIGHT, ORIENT2D::LEFT, {ORIENT2D::LEFT}},
        {false, ORIENT2D::RIGHT, ORIENT2D::RIGHT, {ORIENT2D::RIGHT}},
        {true, ORIENT2D::LEFT, ORIENT2D::LEFT, {ORIENT2D::LEFT}},
        {true, ORIENT2D::LEFT, ORIENT2D::RIGHT, {}},
        {true, ORIENT2D::RIGHT, ORIENT2D::LEFT, {}},
        {true, ORIENT2D::RIGHT, ORIENT2D::RIGHT, {ORIENT2D::RIGHT}},
    };
    std::vector<ORIENT2D::Type> reported;
    int stateEvents = 0;
    field.listener_out_of_field_local += [&](ORIENT2D::Type side) { reported.push_back(side); };
    field.listener_state_changed += [&]() { ++stateEvents; };
    for (const auto& c : cases) {
        const std::string exit = ORIENT2D::to_string(c.exit);
        SCOPED_TRACE((c.connected ? "connected, own " : "offline, own ") + ORIENT2D::to_string(c.own) + ", exit " +
                     exit);
        connection.connected = c.connected;
        field.sideOwn = c.own;
        // Behind the paddle's face, 16 units (a tenth of a second) from the
        // edge by 10: the whole ball is out after one step.
        const float sign = c.exit == ORIENT2D::LEFT ? -1.0f : 1.0f;
        // Example, right exit: 395 + 160 x 0.1 = 411; the whole ball is out past 405 (400 + radius
        // 5), so 10 units count as travelled.
        run_from({395.0f * sign, 0.0f}, {sign, 0.0f});
        // run_from does not clear the distance, and the previous row added to it.
        field.travelDistance = 0.0f;
        reported.clear();
        stateEvents = 0;
        log.clear();

        field.next_frame(0.1f);
        EXPECT_EQ(reported, c.reported);
        EXPECT_FALSE(field.is_state_RUN());
        EXPECT_EQ(stateEvents, 1);
        EXPECT_EQ(field.ball.pos, glm::vec2(411.0f * sign, 0.0f)) << "left where it is";
        EXPECT_FLOAT_EQ(field.travelDistance, 10.0f);
        EXPECT_TRUE(log.contains(LEVEL_DEBUG, "BALL ON " + exit + " SIDE, ball.pos:" +
                                                  vx::str::xprintF(0, "$", field.ball.pos)))
            << testing::PrintToString(at(LEVEL_DEBUG));
        EXPECT_TRUE(log.contains(LEVEL_DEBUG, vx::str::xprintF(0, "BALL EXIT, ptExit:$", glm::vec2(405.0f * sign, 0))));
        EXPECT_TRUE(log.contains(LEVEL_DEBUG, "PlayStats, v4"));
        EXPECT_TRUE(log.contains(LEVEL_DEBUG, "    travelDistance:10.00"));
        EXPECT_TRUE(at(LEVEL_ERROR).empty());
    }
}

// 388.9 + 16 = 404.9, short of 405 where the whole ball would be out, so there is no report and
// the rally runs on.
TEST_F(V4OutReport, ABallStillPartlyInsideHasNotLeft) {
    std::vector<ORIENT2D::Type> reported;
    field.listener_out_of_field_local += [&](ORIENT2D::Type side) { reported.push_back(side); };
    // After the step the centre is 4.9 units beyond the edge: half the ball is still in.
    run_from({388.9f, 100.0f}, {1.0f, 0.0f});
    field.next_frame(0.1f);
    EXPECT_NEAR(field.ball.pos.x, 404.9f, 1e-3f);
    EXPECT_TRUE(reported.empty());
    EXPECT_TRUE(field.is_state_RUN());
}

// A key moves the issuer's paddle by 25: a LOCAL key moves the own side, a REMOTE one the opposite
// side. Ctrl moves the issuer's other paddle and is ignored while connected; other keys do
// nothing.
TEST_F(V4Commands, KeysMoveTheIssuersPaddleAndCtrlTheOtherOnlyOffline) {
    const struct {
        const char* keys;
        CONTROL_OWNER owner;
        bool connected;
        ORIENT2D::Type own;
        float left;
        float right;
    } cases[] = {
        {"Up", LOCAL, true, ORIENT2D::LEFT, 25, 0},
        {"Down", LOCAL, false, ORIENT2D::LEFT, -25, 0},
        {"Up", LOCAL, true, ORIENT2D::RIGHT, 0, 25},
        {"Up", REMOTE, true, ORIENT2D::LEFT, 0, 25},
        {"Down", REMOTE, true, ORIENT2D::RIGHT, -25, 0},
        {"Ctrl+Up", LOCAL, false, ORIENT2D::LEFT, 0, 25},
        {"Ctrl+Down", LOCAL, false, ORIENT2D::RIGHT, -25, 0},
        {"Ctrl+Down", REMOTE, false, ORIENT2D::LEFT, -25, 0},
        {"Ctrl+Up", LOCAL, true, ORIENT2D::LEFT, 0, 0},
        {"Left", LOCAL, false, ORIENT2D::LEFT, 0, 0},
    };
    // Example row: Ctrl+Down from REMOTE with own side LEFT; the issuer's paddle is RIGHT, so Ctrl
    // moves LEFT down by 25.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + (c.owner == LOCAL ? " LOCAL, own " : " REMOTE, own ") +
                     ORIENT2D::to_string(c.own) + (c.connected ? ", connected" : ", offline"));
        field.paddleLeft.pos.y = 0.0f;
        field.paddleRight.pos.y = 0.0f;
        field.sideOwn = c.own;
        connection.connected = c.connected;
        // The key sequence is spliced into the JSON text.
        field.on_play_message(message((std::string(R"({"cmd":"keyPressed","keySequence":")") + c.keys + "\"}").c_str()),
                              c.owner);
        EXPECT_FLOAT_EQ(field.paddleLeft.pos.y, c.left);
        EXPECT_FLOAT_EQ(field.paddleRight.pos.y, c.right);
    }
    // The log line names the keys, the press and the issuer.
    EXPECT_TRUE(log.contains("PlayField::on_key_sequence, <<<Ctrl+Down>>>, PRESSED, REMOTE"));

    // Released keys do nothing; pressed ones stop at the field's edge.
    field.sideOwn = ORIENT2D::LEFT;
    field.paddleLeft.pos.y = 0.0f;
    field.on_play_message(message(R"({"cmd":"keyReleased","keySequence":"Up"})"), LOCAL);
    EXPECT_FLOAT_EQ(field.paddleLeft.pos.y, 0.0f);
    // Ten presses would reach -250, but the paddle stops at -160, half the height 200 less half
    // its length 40.
    for (int i = 0; i < 10; ++i) {
        field.on_play_message(message(R"({"cmd":"keyPressed","keySequence":"Down"})"), LOCAL);
    }
    EXPECT_FLOAT_EQ(field.paddleLeft.pos.y, -160.0f);
}

// setPos moves only y. A side of exactly LEFT picks the left paddle, and any other side, or none,
// picks the right one. A y such as 250 is applied beyond the 160 that keys keep to.
TEST_F(V4Commands, SetPosPlacesThePaddleNamedExactlyLeftOrElseTheRightOneUnclamped) {
    const struct {
        const char* json;
        float left;
        float right;
    } cases[] = {
        {R"({"cmd":"setPos","pos":"-380,50","object":"paddle","side":"LEFT"})", 50, 0},
        {R"({"cmd":"setPos","pos":"0,250","object":"paddle","side":"LEFT"})", 250, 0},
        {R"({"cmd":"setPos","pos":"380,-70","object":"paddle","side":"RIGHT"})", 0, -70},
        {R"({"cmd":"setPos","pos":"380,30","object":"paddle","side":"left"})", 0, 30},
        {R"({"cmd":"setPos","pos":"380,40","object":"paddle"})", 0, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        field.paddleLeft.pos.y = 0.0f;
        field.paddleRight.pos.y = 0.0f;
        field.on_play_message(message(c.json), REMOTE);
        EXPECT_FLOAT_EQ(field.paddleLeft.pos.y, c.left);
        EXPECT_FLOAT_EQ(field.paddleRight.pos.y, c.right);
        EXPECT_FLOAT_EQ(field.paddleLeft.pos.x, -380.0f);
        EXPECT_FLOAT_EQ(field.paddleRight.pos.x, 380.0f);
    }
    // One log line per command, printing the payload with its keys sorted.
    const std::vector<std::string> lines = log.texts_starting("PlayField::on_set_pos");
    ASSERT_EQ(lines.size(), std::size(cases));
    EXPECT_EQ(lines[0],
              "PlayField::on_set_pos, pm = {'cmd'='setPos', 'object'='paddle', 'pos'='-380,50', 'side'='LEFT'}");
}

// The new own side is the opposite of the given orient, whoever sent it, and listener_orient
// receives it; UP and DOWN are refused with an error and leave the side as it was.
TEST_F(V4Commands, OrientationGivesThisPlayerTheOtherSide) {
    const struct {
        const char* orient;
        CONTROL_OWNER owner;
        ORIENT2D::Type own;
        bool fired;
    } cases[] = {
        {"RIGHT", REMOTE, ORIENT2D::LEFT, true},
        {"LEFT", LOCAL, ORIENT2D::RIGHT, true},
        {"RIGHT", LOCAL, ORIENT2D::LEFT, true},
        {"UP", REMOTE, ORIENT2D::LEFT, false},
        {"DOWN", LOCAL, ORIENT2D::LEFT, false},
    };
    std::vector<ORIENT2D::Type> events;
    field.listener_orient += [&](ORIENT2D::Type side) { events.push_back(side); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orient);
        events.clear();
        log.clear();
        // Starting on the other side makes the change visible in the rows that fire.
        field.sideOwn = c.fired ? ORIENT2D::get_opposite(c.own) : c.own;
        field.on_play_message(message((std::string(R"({"cmd":"orientation","orient":")") + c.orient + "\"}").c_str()),
                              c.owner);
        EXPECT_EQ(field.sideOwn, c.own);
        if (c.fired) {
            EXPECT_EQ(events, std::vector<ORIENT2D::Type>{c.own});
            EXPECT_TRUE(at(LEVEL_ERROR).empty());
        } else {
            EXPECT_TRUE(events.empty());
            EXPECT_EQ(at(LEVEL_ERROR), std::vector<std::string>{std::string("PlayField::on_play_message, orient <<<") +
                                                                c.orient + ">>> not supported"});
        }
    }
}

// start sets RUN, whose state event comes first, then tells listener_started who issued it; stop
// clears RUN, then calls listener_stopped.
TEST_F(V4Commands, StartServesAndReportsTheIssuerStopEndsTheRally) {
    std::vector<std::string> events;
    field.listener_state_changed += [&]() { events.push_back(field.is_state_RUN() ? "RUN" : "no RUN"); };
    field.listener_started += [&](CONTROL_OWNER o) { events.push_back(o == LOCAL ? "started LOCAL" : "started REMOTE"); };
    field.listener_stopped += [&](CONTROL_OWNER o) { events.push_back(o == LOCAL ? "stopped LOCAL" : "stopped REMOTE"); };

    field.on_play_message(message(R"({"cmd":"start","orient":"RIGHT","msTravel":1000})"), REMOTE);
    EXPECT_EQ(events, (std::vector<std::string>{"RUN", "started REMOTE"}));
    EXPECT_EQ(at(LEVEL_INFO), std::vector<std::string>{"PLAY START RIGHT SIDE"});
    // The serve starts at the right face, x 370, at the right paddle's height 0.
    EXPECT_EQ(field.ball.pos, glm::vec2(370.0f, 0.0f));
    // Aimed at the left face mirrored in the top wall's line (y = 195).
    expect_near(field.ball.dir, glm::normalize(glm::vec2(-740.0f, 390.0f)), 1e-6f);
    EXPECT_EQ(field.tm_travel(), 1000);
    // 800 units over 1000 ms.
    EXPECT_FLOAT_EQ(field.ball.velocity, 800.0f);

    events.clear();
    field.on_play_message(message(R"({"cmd":"stop"})"), LOCAL);
    EXPECT_EQ(events, (std::vector<std::string>{"no RUN", "stopped LOCAL"}));
    // One stop line and one statistics print, and the tick mark is cleared.
    EXPECT_EQ(log.texts_starting("STOPPED by user").size(), 1u);
    EXPECT_TRUE(log.contains(LEVEL_DEBUG, "PlayStats, v4"));
    EXPECT_EQ(field.msLastTick, 0u);

    // Without "msTravel" the ball takes 5 s; the serve uses the paddle's height.
    events.clear();
    field.paddleLeft.pos.y = -100.0f;
    field.on_play_message(message(R"({"cmd":"start","orient":"LEFT"})"), LOCAL);
    EXPECT_EQ(events, (std::vector<std::string>{"RUN", "started LOCAL"}));
    // A start without msTravel sets 5000 even after the 1000 of the earlier start.
    EXPECT_EQ(field.tm_travel(), 5000);
    // The serve starts at the left face, at the left paddle's height -100.
    EXPECT_EQ(field.ball.pos, glm::vec2(-370.0f, -100.0f));
    EXPECT_NE(field.msLastTick, 0u);

    // A travel time the menus never offer serves nothing.
    field.on_stop();
    events.clear();
    // Each is refused with one warning and no events, and the travel time stays unchanged.
    for (const char* json : {R"({"cmd":"start","orient":"LEFT","msTravel":0})",
                             R"({"cmd":"start","orient":"LEFT","msTravel":-5})",
                             R"({"cmd":"start","orient":"LEFT","msTravel":10001})"}) {
        SCOPED_TRACE(json);
        log.clear();
        field.on_play_message(message(json), LOCAL);
        EXPECT_TRUE(events.empty());
        EXPECT_EQ(field.tm_travel(), 5000);
        EXPECT_EQ(at(LEVEL_WARN).size(), 1u);
    }
    // The log is cleared for each row, so the warning left is the one for 10001.
    EXPECT_EQ(at(LEVEL_WARN).front(), "PlayField::on_play_message, start refused: msTravel:10001 outside 1..10000");
}

// out_of_field from either owner goes to listener_out_of_field with its side and never to the
// local report; RUN stays on.
TEST_F(V4Commands, OutOfFieldIsPassedOnWithItsSide) {
    std::vector<ORIENT2D::Type> sides;
    field.listener_out_of_field += [&](ORIENT2D::Type side) { sides.push_back(side); };
    int local = 0;
    field.listener_out_of_field_local += [&](ORIENT2D::Type) { ++local; };
    field.set_state_RUN(true);
    field.on_play_message(message(R"({"cmd":"out_of_field","orient":"RIGHT"})"), REMOTE);
    field.on_play_message(message(R"({"cmd":"out_of_field","orient":"LEFT"})"), LOCAL);
    EXPECT_EQ(sides, (std::vector<ORIENT2D::Type>{ORIENT2D::RIGHT, ORIENT2D::LEFT}));
    EXPECT_EQ(local, 0);
    EXPECT_TRUE(field.is_state_RUN()) << "the window decides what an out does";
}

TEST_F(V4Commands, TravelIsLoggedAndAppliedOnlyWithinRange) {
    const struct {
        const char* json;
        const char* line;
        int kept;
    } cases[] = {
        {R"({"cmd":"travel","msTravel":2000})", "tmTravel, ms:2000", 2000},
        {R"({"cmd":"travel","msTravel":0})", "tmTravel, ms:0", 2000},
        {R"({"cmd":"travel","msTravel":10001})", "tmTravel, ms:10001", 2000},
        {R"({"cmd":"travel"})", "tmTravel, ms:0", 2000},
        {R"({"cmd":"travel","msTravel":10000})", "tmTravel, ms:10000", 10000},
        {R"({"cmd":"travel","msTravel":1})", "tmTravel, ms:1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        log.clear();
        field.on_play_message(message(c.json), REMOTE);
        EXPECT_EQ(at(LEVEL_INFO), std::vector<std::string>{c.line});
        EXPECT_EQ(field.tm_travel(), c.kept);
    }
    // The last value applied is 1 ms: 800 / 0.001 = 800000.
    EXPECT_FLOAT_EQ(field.ball.velocity, 800000.0f);
}

// Commands outside the handled set, and a payload with no cmd, change nothing and log nothing;
// each payload that is not an object logs one error.
TEST_F(V4Commands, OtherCommandsAndNonObjectsChangeNothing) {
    int events = 0;
    field.listener_orient += [&](ORIENT2D::Type) { ++events; };
    field.listener_out_of_field += [&](ORIENT2D::Type) { ++events; };
    field.listener_out_of_field_local += [&](ORIENT2D::Type) { ++events; };
    field.listener_started += [&](CONTROL_OWNER) { ++events; };
    field.listener_stopped += [&](CONTROL_OWNER) { ++events; };
    field.listener_play_out += [&](const GPlay&) { ++events; };
    field.listener_state_changed += [&]() { ++events; };

    const Snapshot before(field);
    for (const char* json : {
             R"({"cmd":"setBall","pos":"10,20","dir":"1,0","velocity":100})",
             R"({"cmd":"points","countPointsMe":3,"countPointsOpponent":1})",
             R"({"cmd":"serve","orient":"LEFT"})",
             R"({"orient":"RIGHT"})",
         }) {
        SCOPED_TRACE(json);
        for (CONTROL_OWNER owner : {LOCAL, REMOTE}) {
            // Each command is sent once as LOCAL and once as REMOTE.
            field.on_play_message(message(json), owner);
        }
    }
    EXPECT_EQ(Snapshot(field), before);
    EXPECT_TRUE(at(LEVEL_ERROR).empty());
    EXPECT_TRUE(at(LEVEL_WARN).empty());

    // An array, a string, a number and null give four errors.
    for (const QJsonValue& payload :
         {QJsonValue(QJsonArray{QStringLiteral("start")}), QJsonValue(QStringLiteral("start")), QJsonValue(3), QJsonValue(QJsonValue::Null)}) {
        GPlay play = message("{}");
        play.payload = payload;
        field.on_play_message(play, REMOTE);
    }
    EXPECT_EQ(Snapshot(field), before);
    EXPECT_EQ(at(LEVEL_ERROR),
              std::vector<std::string>(4, "PlayField::on_play_message, !play.payload.isObject()"));
    EXPECT_EQ(events, 0);
}

// A press picks the paddle of the half it falls in and sends a setPos message, with y held within
// 160 either way, instead of moving anything. Offline, either half is accepted; connected, only
// the own half is. In the table, connected presses at x 0 and at 0.000001 are refused.
TEST_F(V4Mouse, APressMovesThePaddleOfItsHalfAndConnectedOnlyTheOwnOne) {
    const struct {
        bool connected;
        ORIENT2D::Type own;
        glm::vec2 pos;
        const char* payload;  // null: refused
    } cases[] = {
        {true, ORIENT2D::LEFT, {0.0f, 50.0f}, nullptr},
        {true, ORIENT2D::LEFT, {100.0f, 50.0f}, nullptr},
        {true, ORIENT2D::LEFT, {-100.0f, 50.0f}, R"({"cmd":"setPos","object":"paddle","pos":"-380,50","side":"LEFT"})"},
        {true, ORIENT2D::RIGHT, {-100.0f, 50.0f}, nullptr},
        {true, ORIENT2D::RIGHT, {0.000001f, 0.0f}, nullptr},
        {true, ORIENT2D::RIGHT, {100.0f, 300.0f}, R"({"cmd":"setPos","object":"paddle","pos":"380,160","side":"RIGHT"})"},
        {false, ORIENT2D::LEFT, {0.0f, 50.0f}, R"({"cmd":"setPos","object":"paddle","pos":"380,50","side":"RIGHT"})"},
        {false, ORIENT2D::LEFT, {100.0f, 20.0f}, R"({"cmd":"setPos","object":"paddle","pos":"380,20","side":"RIGHT"})"},
        {false, ORIENT2D::RIGHT, {-0.5f, -300.0f},
         R"({"cmd":"setPos","object":"paddle","pos":"-380,-160","side":"LEFT"})"},
    };
    std::vector<GPlay> out;
    field.listener_play_out += [&](const GPlay& play) { out.push_back(play); };
    for (const auto& c : cases) {
        SCOPED_TRACE(vx::str::xprintF(0, "$, own $, at $", c.connected ? "connected" : "offline",
                                      ORIENT2D::to_string(c.own), c.pos));
        out.clear();
        log.clear();
        connection.connected = c.connected;
        field.sideOwn = c.own;
        // Example: connected, own side RIGHT, at (100, 300); y is held to 160, giving "380,160".
        field.on_move_paddle(c.pos);
        if (c.payload == nullptr) {
            EXPECT_TRUE(out.empty());
            EXPECT_EQ(at(LEVEL_WARN), std::vector<std::string>{"click here not allowed"});
            continue;
        }
        ASSERT_EQ(out.size(), 1u);
        // The outgoing message goes from ? to #.
        EXPECT_EQ(out[0].from, "?");
        EXPECT_EQ(out[0].to, "#");
        EXPECT_EQ(out[0].game, "brelk");
        EXPECT_EQ(compact(out[0].payload), c.payload);
        EXPECT_TRUE(at(LEVEL_WARN).empty());
    }
    // The field itself moves nothing: the window applies the message.
    EXPECT_FLOAT_EQ(field.paddleLeft.pos.y, 0.0f);
    EXPECT_FLOAT_EQ(field.paddleRight.pos.y, 0.0f);

    // Only the connection counts, not the state bit the window keeps.
    connection.connected = false;
    field.sideOwn = ORIENT2D::LEFT;
    field.set_state_CONNECTED1(true);
    out.clear();
    field.on_move_paddle({100.0f, 0.0f});
    // (100, 0) lies in the right half and is accepted because the connection is down.
    EXPECT_EQ(out.size(), 1u);
}

// The field's press and move listeners are wired to its own handlers, then real mouse events go
// through the shown 800 x 400 widget.
TEST_F(V4Mouse, RealPressesAndDragsOnTheShownField) {
    std::vector<std::string> out;
    field.listener_play_out += [&](const GPlay& play) { out.push_back(compact(play.payload)); };
    field.listener_mouse_press += [&](QMouseEvent* ev) { field.on_mouse_press(ev); };
    field.listener_mouse_move += [&](QMouseEvent* ev) { field.on_mouse_drag(ev); };
    field.resize(800, 400);
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));

    // Widget pixel (x, y) is field point (x - 400, 200 - y).
    connection.connected = true;
    // Pixel (600, 100) is field point (200, 100), the opponent's half while connected, so the
    // press is refused.
    QTest::mousePress(&field, Qt::LeftButton, Qt::NoModifier, QPoint(600, 100));  // opponent's half
    // Pixel (100, 150) is field point (-300, 50), giving setPos -380,50.
    QTest::mousePress(&field, Qt::LeftButton, Qt::NoModifier, QPoint(100, 150));
    // The drag to pixel (120, 390), field point (-280, -190), sends y held at -160; the release
    // sends nothing.
    QTest::mouseMove(&field, QPoint(120, 390));
    QTest::mouseRelease(&field, Qt::LeftButton, Qt::NoModifier, QPoint(120, 390));
    const std::vector<std::string> expected = {
        R"({"cmd":"setPos","object":"paddle","pos":"-380,50","side":"LEFT"})",
        R"({"cmd":"setPos","object":"paddle","pos":"-380,-160","side":"LEFT"})",
    };
    EXPECT_EQ(out, expected);
    EXPECT_EQ(at(LEVEL_WARN), std::vector<std::string>{"click here not allowed"});
}

// Zero and negative steps are refused with an error.
TEST_F(V4Physics, NoTimeOrATinyStepDoesNothing) {
    field.next_frame(0.0f);
    field.next_frame(-0.5f);
    EXPECT_EQ(at(LEVEL_ERROR), (std::vector<std::string>{"PlayField::next_frame, invalid dt:0.00",
                                                         "PlayField::next_frame, invalid dt:-0.50"}));

    // A ball already out of the field: a step of at most the float epsilon
    // neither moves it nor looks for the exit.
    int outs = 0;
    field.listener_out_of_field_local += [&](ORIENT2D::Type) { ++outs; };
    run_from({500.0f, 0.0f}, {1.0f, 0.0f});
    field.ball.velocity = 1.0f;
    // At speed 1 a step of 1.1920929e-7 moves at most that far, and nothing happens.
    field.next_frame(1.1920929e-7f);
    EXPECT_EQ(field.ball.pos, glm::vec2(500.0f, 0.0f));
    EXPECT_EQ(field.travelDistance, 0.0f);
    EXPECT_EQ(outs, 0);
    EXPECT_TRUE(field.is_state_RUN());

    // A step a little over twice the epsilon moves the ball and adds distance; offline, the exit
    // is reported once and RUN clears.
    field.next_frame(2.4e-7f);
    EXPECT_GT(field.travelDistance, 0.0f);
    EXPECT_EQ(outs, 1);
    EXPECT_FALSE(field.is_state_RUN());
}

// The part of a step beyond a wall continues mirrored in y.
TEST_F(V4Physics, WallsReflectTheRestOfTheStep) {
    const struct {
        glm::vec2 pos;
        glm::vec2 dir;
        glm::vec2 end;
        const char* hit;
    } cases[] = {
        // 50 units along (0.6, 0.8): the wall line y = 195 is a quarter of the way.
        {{0.0f, 185.0f}, {0.6f, 0.8f}, {30.0f, 165.0f}, "HIT_TOP"},
        {{0.0f, -185.0f}, {-0.6f, -0.8f}, {-30.0f, -165.0f}, "HIT_BOTTOM"},
        // Already on the line and heading out: turned at once.
        {{0.0f, 195.0f}, {0.0f, 1.0f}, {0.0f, 145.0f}, "HIT_TOP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hit);
        log.clear();
        // Example: from (0, 185) along (0.6, 0.8), 12.5 units reach y 195 at x 7.5, and the other
        // 37.5 along (0.6, -0.8) end at (30, 165).
        run_from(c.pos, c.dir);
        field.ball.velocity = 100.0f;
        field.next_frame(0.5f);
        expect_near(field.ball.pos, c.end);
        expect_near(field.ball.dir, c.dir * glm::vec2(1.0f, -1.0f));
        EXPECT_EQ(log.texts_starting(std::string("PlayField::next_frame, HIT ") + c.hit).size(), 1u);
        EXPECT_TRUE(field.is_state_RUN());
    }
    EXPECT_TRUE(at(LEVEL_ERROR).empty());
}

// A horizontal ball that meets a face leaves with x reversed and a y component that grows with the
// distance from the paddle's centre. The table expects 0 at 1.9, 0.85 x 0.45 / 0.95 at 20 either
// way, and the full 0.85 from 40 on. A ball at 45 still hits; 45.5 and -46 miss.
TEST_F(V4Physics, PaddlesDeflectTheFartherFromTheirCentreTheSteeper) {
    // Horizontal balls 20 units before a face (x = +-370 for the centre);
    // the face reaches the ball's radius beyond either end of the paddle.
    const float half = 0.45f / 0.95f * 0.85f;
    const struct {
        float sign;  // +1: right paddle, -1: left paddle
        float y;
        bool hit;
        float dirY;  // before renormalising
    } cases[] = {
        {1.0f, 0.0f, true, 0.0f},     {1.0f, 1.9f, true, 0.0f},       {1.0f, 20.0f, true, half},
        {1.0f, -20.0f, true, -half},  {1.0f, 45.0f, true, 0.85f},     {1.0f, 45.5f, false, 0.0f},
        {-1.0f, 20.0f, true, half},   {-1.0f, -40.0f, true, -0.85f},  {-1.0f, -46.0f, false, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(vx::str::xprintF(0, "$ paddle at y $", c.sign > 0 ? "right" : "left", c.y));
        log.clear();
        // The ball starts 20 units before the face, and 30 per second for 1 s leaves 10 units
        // after the hit.
        run_from({350.0f * c.sign, c.y}, {c.sign, 0.0f});
        field.ball.velocity = 30.0f;
        field.next_frame(1.0f);
        const std::string name = c.sign > 0 ? "RIGHT" : "LEFT";
        if (!c.hit) {
            // A miss runs the whole 30 units to x 380 on that side.
            expect_near(field.ball.pos, {380.0f * c.sign, c.y});
            EXPECT_TRUE(log.texts_starting("PlayField::next_frame, HIT").empty());
            continue;
        }
        const glm::vec2 dir = glm::normalize(glm::vec2(-c.sign, c.dirY));
        expect_near(field.ball.dir, dir, 1e-5f);
        // The last 10 units follow the new direction.
        expect_near(field.ball.pos, glm::vec2(370.0f * c.sign, c.y) + 10.0f * dir, 1e-3f);
        EXPECT_EQ(log.texts_starting("PlayField::next_frame, HIT " + name).size(), 1u);
        // One hit and one calculation round are logged.
        EXPECT_EQ(log.texts_starting("PlayField::next_frame,cGuard:1, after calc, ball:pos:").size(), 1u);
    }
    EXPECT_TRUE(at(LEVEL_ERROR).empty());
}

// Eight wall hits fit in one frame; the ninth round is stopped with an error, and the rest of the
// step is dropped.
TEST_F(V4Physics, ANinthHitInOneFrameIsCutOff) {
    // A field 20 high: the ball's centre bounces between y = 5 and -5.
    PlayField narrow(800.0f, 20.0f, connection);
    narrow.ball.pos = {0.0f, 0.0f};
    narrow.ball.dir = {0.0f, 1.0f};
    narrow.ball.velocity = 100.0f;
    // Example: 100 units up from y 0 go 5 to the top, then 10 between the walls, with hits at 5,
    // 15, ..., 75; the ninth would come at 85 with 25 units still left, as the error reports.
    narrow.next_frame(1.0f);
    EXPECT_EQ(log.texts_starting("PlayField::next_frame, HIT HIT_TOP").size(), 4u);
    EXPECT_EQ(log.texts_starting("PlayField::next_frame, HIT HIT_BOTTOM").size(), 4u);
    expect_near(narrow.ball.pos, {0.0f, -5.0f});
    EXPECT_EQ(at(LEVEL_ERROR), std::vector<std::string>{"PlayField::next_frame, guard break, cGuard:9, ball.pos:0.00, "
                                                        "-5.00, vRemain:0.00, 25.00"});
    // The full step counts as travelled even though 25 units were dropped.
    EXPECT_FLOAT_EQ(narrow.travelDistance, 100.0f);
}

// Both fields get the same start, one as LOCAL and one as REMOTE, and run the same physics. Each
// reports only exits on its own side, so only the left field reports the miss.
TEST_F(V4Physics, TwoConnectedFieldsEachPlayTheWholeRallyAndReportTheirOwnOut) {
    connection.connected = true;
    PlayField& leftPlayer = field;
    PlayField rightPlayer(800.0f, 400.0f, connection);
    rightPlayer.sideOwn = ORIENT2D::RIGHT;
    std::vector<std::string> reports;
    leftPlayer.listener_out_of_field_local += [&](ORIENT2D::Type s) { reports.push_back("L:" + ORIENT2D::to_string(s)); };
    rightPlayer.listener_out_of_field_local += [&](ORIENT2D::Type s) { reports.push_back("R:" + ORIENT2D::to_string(s)); };

    // The left player serves; the right field gets the same command from afar.
    const GPlay start = message(R"({"cmd":"start","orient":"LEFT","msTravel":1000})");
    leftPlayer.on_play_message(start, LOCAL);
    rightPlayer.on_play_message(start, REMOTE);
    // The ball comes back from the right paddle's centre, over the bottom
    // wall, and misses the left paddle.
    for (PlayField* f : {&leftPlayer, &rightPlayer}) {
        // The left paddle is raised to 160 on both fields after the serve, which left from y 0.
        f->paddleLeft.pos.y = 160.0f;
    }
    for (int i = 0; i < 60 && (leftPlayer.is_state_RUN() || rightPlayer.is_state_RUN()); ++i) {
        leftPlayer.next_frame(0.05f);
        rightPlayer.next_frame(0.05f);
        // The two fields must stay in lockstep every frame.
        ASSERT_EQ(leftPlayer.ball.pos, rightPlayer.ball.pos);
    }
    EXPECT_FALSE(leftPlayer.is_state_RUN());
    EXPECT_FALSE(rightPlayer.is_state_RUN());
    EXPECT_LT(leftPlayer.ball.pos.x, -405.0f);
    EXPECT_EQ(reports, std::vector<std::string>{"L:LEFT"});
    for (const char* hit : {"PlayField::next_frame, HIT HIT_TOP", "PlayField::next_frame, HIT RIGHT",
                            "PlayField::next_frame, HIT HIT_BOTTOM"}) {
        // Each field logs each hit once, so there are two lines per hit.
        EXPECT_EQ(log.texts_starting(hit).size(), 2u) << hit;
    }
    EXPECT_EQ(log.texts_starting("PlayStats, v4").size(), 2u);
    EXPECT_TRUE(at(LEVEL_ERROR).empty());
}

// With no rally, a tick neither moves the ball nor adds distance, and it sends a rate of 0 every
// time.
TEST_F(V4Tick, OutsideARallyTicksOnlyReportNoFrames) {
    std::vector<unsigned int> fps;
    field.listener_fps += [&](unsigned int n) { fps.push_back(n); };
    const glm::vec2 before = field.ball.pos;
    field.msLastTick = static_cast<std::uint64_t>(vx::time::get_milli_seconds()) - 100;
    tick(field);
    tick(field);
    EXPECT_EQ(fps, (std::vector<unsigned int>{0, 0}));
    EXPECT_EQ(field.ball.pos, before);
    EXPECT_EQ(field.travelDistance, 0.0f);
}

TEST_F(V4Tick, AClockThatSteppedBackMovesNothing) {
    std::vector<unsigned int> fps;
    field.listener_fps += [&](unsigned int n) { fps.push_back(n); };
    const auto now = static_cast<std::uint64_t>(vx::time::get_milli_seconds());
    // Serves from the left with a 5000 ms travel.
    field.on_play(ORIENT2D::LEFT, 5000);
    const glm::vec2 serve = field.ball.pos;
    // A mark ahead of the clock gives no step, and the mark is reset to now.
    field.msLastTick = now + 100000;
    tick(field);
    EXPECT_EQ(field.ball.pos, serve);
    EXPECT_EQ(field.travelDistance, 0.0f);
    EXPECT_LT(field.msLastTick, now + 100000) << "the next tick measures from the clock as it is";

    // The next tick covers all the time since the last one: 100 ms or more.
    field.msLastTick -= 100;
    tick(field);
    // 160 per second over 100 ms is 16 units.
    EXPECT_GE(field.travelDistance, 16.0f);
    EXPECT_NE(field.ball.pos, serve);
    // During a rally, ticks send no rate.
    EXPECT_TRUE(fps.empty());
    EXPECT_TRUE(at(LEVEL_ERROR).empty());
}

// The field fills the widget: black, with white paddles, a white ball and dotted centre lines.
TEST_F(V4Tick, DrawsWhiteOnBlackAndCountsFramesPerSecondOfARally) {
    field.resize(800, 400);
    field.ball.pos = {100.0f, 50.0f};
    QImage image(800, 400, QImage::Format_RGB32);
    image.fill(Qt::red);
    field.render(&image);
    // Pixel of field point (fx, fy): the field fills the 800 x 400 widget.
    const auto at_field = [&](float fx, float fy) {
        return QColor(image.pixel(static_cast<int>(400 + fx), static_cast<int>(200 - fy)));
    };
    // Points away from the paddles, the ball and the centre lines are black.
    EXPECT_EQ(at_field(-300, -100), QColor(Qt::black));
    EXPECT_EQ(at_field(300, 100), QColor(Qt::black));
    EXPECT_EQ(at_field(-380, 20), QColor(Qt::white));  // both paddles white, none marked as own
    EXPECT_EQ(at_field(380, -20), QColor(Qt::white));
    EXPECT_EQ(at_field(-380, 50), QColor(Qt::black));  // above the paddle
    // (102, 48) lies inside the ball of radius 5 centred at (100, 50); (110, 50) lies 10 away,
    // outside it.
    EXPECT_EQ(at_field(102, 48), QColor(Qt::white));   // the ball
    EXPECT_EQ(at_field(110, 50), QColor(Qt::black));
    // The dotted centre lines: some light pixels along each, some dark between.
    int lit = 0;
    // Pixel row 200, the horizontal centre line, from x 100 to 139.
    for (int x = 100; x < 140; ++x) {
        lit += QColor(image.pixel(x, 200)).lightness() > 60 ? 1 : 0;
    }
    EXPECT_GT(lit, 0);
    EXPECT_LT(lit, 40);
    lit = 0;
    // Pixel column 400, the vertical centre line.
    for (int y = 60; y < 100; ++y) {
        lit += QColor(image.pixel(400, y)).lightness() > 60 ? 1 : 0;
    }
    EXPECT_GT(lit, 0);
    EXPECT_LT(lit, 40);

    // The rate goes out once a second, and only during a rally.
    std::vector<unsigned int> fps;
    field.listener_fps += [&](unsigned int n) { fps.push_back(n); };
    // The mark is a second back, but RUN is off, so nothing is sent.
    field.msFpsMark -= 1000;
    field.render(&image);
    EXPECT_TRUE(fps.empty());
    field.set_state_RUN(true);
    field.render(&image);
    // Three renders have been made, and 3 is the rate sent; the count then restarts at 0.
    EXPECT_EQ(fps, std::vector<unsigned int>{3});
    EXPECT_EQ(field.countFrames, 0u);
    EXPECT_EQ(log.texts_starting("FPS:"), std::vector<std::string>{"FPS:3"});
    EXPECT_TRUE(log.contains(LEVEL_DEBUG, "FPS:3"));
}
