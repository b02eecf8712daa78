/*
 * Drives a PlayField through its FieldTest fixture, which supplies `field`, `connection`, a
 * captured `log` and `at(level)`, by feeding it GPlay messages built from JSON text through
 * on_play_message. Each message is marked LOCAL (this player's own input) or REMOTE (the peer's).
 * The tests then check paddle and ball positions, the master flag, the play state, the listener
 * events and the logged warnings and errors. PlayCommands covers what each command does.
 * RemoteRefusals covers what a peer may not do, including serves and stops that cross this side's
 * serve, judged by "servesSeen" or the race window. MouseControl covers the setPos messages built
 * from mouse input. The field keeps its state from one message to the next, so the loops reset it
 * and clear the log before each case.
 */
#include "field_fixture.h"

#include "vx/net/GPlay.h"
#include "vx/net/PlayMessage.h"
#include "vx/net/json_dump.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QTest>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace kestrun::v5;
using kestrun::v5::test::FieldTest;
using vx::net::CONTROL_OWNER;
using vx::net::GPlay;
using vx::net::LOCAL;
using vx::net::REMOTE;
namespace ORIENT2D = vx::math::ORIENT2D;
using vx::log::LEVEL_ERROR;
using vx::log::LEVEL_WARN;

namespace {

using PlayCommands = FieldTest;
using RemoteRefusals = FieldTest;
using MouseControl = FieldTest;

// Builds a play message with fixed from, to and game arguments, then replaces its payload with the
// parsed JSON. Text that does not parse to a JSON object gives an empty object, so every caller
// passes well-formed object text.
GPlay message(const char* json) {
    GPlay play = GPlay::from_args("g:a", "#", "brelk");
    play.payload = QJsonDocument::fromJson(QByteArray(json)).object();
    return play;
}

}  // namespace

// Each key message starts from both paddles at 0 and moves the paddle it steers by 25. "Up" or
// "Down" moves the left paddle when LOCAL and the right paddle when REMOTE, whatever the
// connection. "Ctrl" moves the right paddle only for a LOCAL key while offline. "Left" steers
// nothing.
TEST_F(PlayCommands, KeysMoveTheIssuersPaddleWithinTheField) {
    // `left` and `right` are the expected y of each paddle after the one message, counted from 0.
    const struct {
        const char* keys;
        CONTROL_OWNER owner;
        bool connected;
        float left;
        float right;
    } cases[] = {
        {"Up", LOCAL, true, 25, 0},
        {"Down", LOCAL, false, -25, 0},
        {"Up", REMOTE, true, 0, 25},
        {"Down", REMOTE, true, 0, -25},
        // Ctrl steers the second paddle, and only on one machine.
        {"Ctrl+Up", LOCAL, false, 0, 25},
        {"Ctrl+Up", LOCAL, true, 0, 0},
        // A received key never moves this player's own paddle.
        {"Ctrl+Down", REMOTE, false, 0, 0},
        {"Ctrl+Up", REMOTE, false, 0, 0},
        {"Left", LOCAL, false, 0, 0},
    };
    // The paddles are reset each case so the expected values are the move of a single message.
    // `connected` is set before the message because the Ctrl case depends on it.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + (c.owner == LOCAL ? " LOCAL" : " REMOTE"));
        field.paddleLeft.pos.y = 0.0f;
        field.paddleRight.pos.y = 0.0f;
        connection.connected = c.connected;
        // The JSON is joined from pieces. It stays valid only because no key text holds a quote.
        field.on_play_message(message((std::string(R"({"cmd":"keyPressed","keySequence":")") + c.keys + "\"}").c_str()),
                              c.owner);
        EXPECT_FLOAT_EQ(field.paddleLeft.pos.y, c.left);
        EXPECT_FLOAT_EQ(field.paddleRight.pos.y, c.right);
    }
    // Only the LOCAL Ctrl+Up is traced in full; the connected one is also logged as "LOCAL ONLY".
    // The warnings hold just the two REMOTE Ctrl keys, so a REMOTE plain Up or Down and the "Left"
    // key warn of nothing.
    EXPECT_TRUE(log.contains("PlayField::on_key_sequence, <<<Ctrl+Up>>>, PRESSED, LOCAL"));
    EXPECT_TRUE(log.contains("ctrl+up, LOCAL ONLY !"));
    EXPECT_EQ(at(LEVEL_WARN),
              (std::vector<std::string>{
                  "PlayField::on_key_sequence, Ctrl+Down refused: a received key never moves this player's paddle",
                  "PlayField::on_key_sequence, Ctrl+Up refused: a received key never moves this player's paddle"}));

    // Ten steps of 25 would reach 250, but the left paddle stops at 160. That is the same limit a
    // peer's setPos is held to further down.
    field.paddleLeft.pos.y = 0.0f;
    for (int i = 0; i < 10; ++i) {
        field.on_play_message(message(R"({"cmd":"keyPressed","keySequence":"Up"})"), LOCAL);
    }
    EXPECT_FLOAT_EQ(field.paddleLeft.pos.y, 160.0f);
}

// A LOCAL start makes this side master and serves. A REMOTE stop and start then hand the rally to
// the peer. The event order is checked across the listeners and the log.
TEST_F(PlayCommands, StartMakesTheIssuerTheMasterAndServes) {
    // Master flag, serve (the state change), start report, then the serve sound.
    const std::string serveSound = "PlayField::play_sound ** <<<:/zr/shared-res/sounds/Swirl2.wav>>>";
    // `record` first checks whether the serve sound was logged since the last event. If so, it
    // inserts "sound" before the event and clears the log, so the sound lands in `order` where it
    // happened among the listener calls.
    std::vector<std::string> order;
    const auto record = [&](const std::string& event) {
        if (log.contains(serveSound)) {
            order.push_back("sound");
            log.clear();
        }
        order.push_back(event);
    };
    field.listener_master += [&](bool master) { record(master ? "master" : "slave"); };
    field.listener_state_changed += [&]() { record("serve"); };
    field.listener_started += [&](CONTROL_OWNER owner) { record(owner == LOCAL ? "started LOCAL" : "started REMOTE"); };

    // Serving from the RIGHT puts the ball at x 370, and "msTravel" 1000 becomes the travel time.
    field.on_play_message(message(R"({"cmd":"start","orient":"RIGHT","msTravel":1000})"), LOCAL);
    record("done");
    EXPECT_EQ(order, (std::vector<std::string>{"master", "serve", "started LOCAL", "sound", "done"}));
    EXPECT_TRUE(field.is_master());
    EXPECT_TRUE(field.is_state_PLAY());
    EXPECT_NEAR(field.ball.pos.x, 370.0f, 1e-4f);
    EXPECT_EQ(field.tm_travel(), 1000);

    // A stop in the rally's first moments would have crossed the serve.
    field.next_frame(PlayField::RACE_MS / 1000.0f);
    // The stop reports "slave" and a state change, and the peer's start then reports both again
    // before "started REMOTE" and the sound. The ball sits at 370 again because the start is also
    // from the RIGHT.
    order.clear();
    field.on_play_message(message(R"({"cmd":"stop"})"), REMOTE);
    field.on_play_message(message(R"({"cmd":"start","orient":"RIGHT","msTravel":1000})"), REMOTE);
    record("done");
    EXPECT_EQ(order, (std::vector<std::string>{"slave", "serve", "slave", "serve", "started REMOTE", "sound", "done"}));
    EXPECT_FALSE(field.is_master());
    EXPECT_NEAR(field.ball.pos.x, 370.0f, 1e-4f);

    // Without "msTravel" the serve takes 5 s.
    field.on_play_message(message(R"({"cmd":"start","orient":"LEFT"})"), LOCAL);
    EXPECT_EQ(field.tm_travel(), 5000);
}

// The listeners are attached after the start, so `order` holds only what the stop emits: "slave"
// first, then "stopped LOCAL". A REMOTE owner would record "?" and fail.
TEST_F(PlayCommands, StopEndsTheRallyAndLeavesNoMaster) {
    std::vector<std::string> order;
    field.on_play_message(message(R"({"cmd":"start","orient":"LEFT","msTravel":5000})"), LOCAL);
    field.listener_master += [&](bool master) { order.push_back(master ? "master" : "slave"); };
    field.listener_stopped += [&](CONTROL_OWNER owner) { order.push_back(owner == LOCAL ? "stopped LOCAL" : "?"); };
    field.on_play_message(message(R"({"cmd":"stop"})"), LOCAL);
    EXPECT_EQ(order, (std::vector<std::string>{"slave", "stopped LOCAL"}));
    EXPECT_FALSE(field.is_master());
    EXPECT_FALSE(field.is_state_PLAY());
}

// Only 1100 is in range and applied. The value 20000 and the missing value, read as 0, leave 1100
// in place. Yet the listener hears all three, so a refused value is still reported and 20000 is
// also logged.
TEST_F(PlayCommands, TravelIsAppliedWithinRangeAndAlwaysReported) {
    std::vector<int> reported;
    field.listener_travel_time += [&](int ms) { reported.push_back(ms); };
    field.on_play_message(message(R"({"cmd":"travel","msTravel":1100})"), REMOTE);
    EXPECT_EQ(field.tm_travel(), 1100);
    field.on_play_message(message(R"({"cmd":"travel","msTravel":20000})"), REMOTE);
    field.on_play_message(message(R"({"cmd":"travel"})"), REMOTE);
    EXPECT_EQ(field.tm_travel(), 1100);
    EXPECT_EQ(reported, (std::vector<int>{1100, 20000, 0}));
    EXPECT_TRUE(log.contains("tmTravel, ms:20000"));
}

// The peer names its own side, and this side takes the other one. "UP" is logged as an error and
// changes neither the side nor the listener's record.
TEST_F(PlayCommands, OrientationPutsThisPlayerOnTheOtherSide) {
    std::vector<ORIENT2D::Type> sides;
    field.listener_orient += [&](ORIENT2D::Type side) { sides.push_back(side); };
    field.on_play_message(message(R"({"cmd":"orientation","orient":"LEFT"})"), REMOTE);
    EXPECT_EQ(field.sideOwn, ORIENT2D::RIGHT);
    field.on_play_message(message(R"({"cmd":"orientation","orient":"RIGHT"})"), REMOTE);
    EXPECT_EQ(field.sideOwn, ORIENT2D::LEFT);
    field.on_play_message(message(R"({"cmd":"orientation","orient":"UP"})"), REMOTE);
    EXPECT_EQ(field.sideOwn, ORIENT2D::LEFT);
    EXPECT_EQ(sides, (std::vector<ORIENT2D::Type>{ORIENT2D::RIGHT, ORIENT2D::LEFT}));
    EXPECT_EQ(at(LEVEL_ERROR), std::vector<std::string>{"PlayField::on_play_message, orient <<<UP>>> not supported"});
}

// A LOCAL setPos is taken as given: y 250 stands, above the 160 that a REMOTE setPos is held to at
// the end of this file.
TEST_F(PlayCommands, SetPosSetBallAndOutOfFieldOnTheFollowingSide) {
    // LOCAL setPos is the field's own mouse message: any paddle, as given.
    field.on_play_message(message(R"({"cmd":"setPos","pos":"380,250","object":"paddle","side":"left"})"), LOCAL);
    EXPECT_FLOAT_EQ(field.paddleRight.pos.y, 250.0f);
    EXPECT_FLOAT_EQ(field.paddleRight.pos.x, 380.0f);
    field.on_play_message(message(R"({"cmd":"setPos","pos":"-380,-30","object":"paddle","side":"LEFT"})"), LOCAL);
    EXPECT_FLOAT_EQ(field.paddleLeft.pos.y, -30.0f);

    // The peer serves from its side, the other one.
    field.sideOwn = ORIENT2D::RIGHT;
    field.on_play_message(message(R"({"cmd":"start","orient":"LEFT","msTravel":5000})"), REMOTE);
    field.on_play_message(message(R"({"cmd":"setBall","pos":"10,20","dir":"-0.6,0.8","velocity":400})"), REMOTE);
    EXPECT_EQ(field.ball.pos, glm::vec2(10.0f, 20.0f));
    EXPECT_EQ(field.ball.dir, glm::vec2(-0.6f, 0.8f));
    EXPECT_FLOAT_EQ(field.ball.velocity, 400.0f);
    EXPECT_EQ(at(LEVEL_WARN), std::vector<std::string>{"GET BALL SYNC"});

    std::vector<ORIENT2D::Type> outs;
    field.listener_out_of_field += [&](ORIENT2D::Type side) { outs.push_back(side); };
    // During the peer's rally, its out naming RIGHT reaches the listener unchanged.
    field.on_play_message(message(R"({"cmd":"out_of_field","orient":"RIGHT"})"), REMOTE);
    EXPECT_EQ(outs, std::vector<ORIENT2D::Type>{ORIENT2D::RIGHT});
}

// "points" and "keyReleased" are ignored: the REMOTE key release leaves the right paddle where it
// was.
TEST_F(PlayCommands, AnythingButAnObjectIsRefusedAndOtherCommandsIgnored) {
    field.on_play_message(message(R"({"cmd":"points","countPointsMe":3})"), REMOTE);
    field.on_play_message(message(R"({"cmd":"keyReleased","keySequence":"Up"})"), REMOTE);
    EXPECT_FLOAT_EQ(field.paddleRight.pos.y, 0.0f);

    // A payload that is a JSON array is refused with a single error. No other command handling
    // runs for it.
    GPlay array = GPlay::from_args("g:a", "#", "brelk");
    array.payload = QJsonArray{1, 2};
    field.on_play_message(array, REMOTE);
    EXPECT_EQ(at(LEVEL_ERROR), std::vector<std::string>{"PlayField::on_play_message, !play.payload.isObject()"});
}

// Each case prepares the field, sends one REMOTE message and checks that the refused message
// changed nothing. It also checks that no out was reported and that the last warning names the
// reason.
TEST_F(RemoteRefusals, APeerCannotFreezeTeleportOrCheat) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* json;
        std::function<void()> check;
        std::string warning;
    };
    // Puts this side on the RIGHT so the peer's start from the LEFT is taken. The ball is then
    // served at x -370 with velocity 160, the values the setBall refusals check against.
    const auto serve_remote = [&]() {
        field.sideOwn = ORIENT2D::RIGHT;
        field.on_play_message(message(R"({"cmd":"start","orient":"LEFT","msTravel":5000})"), REMOTE);
    };
    // Leaves this side on the LEFT and serves from there, so this side is master and finds the
    // outs itself.
    const auto serve_local = [&]() {
        field.on_play_message(message(R"({"cmd":"start","orient":"LEFT","msTravel":5000})"), LOCAL);
    };
    // The fraction 0.5 is shown as 0, so the travel time is read as a whole number before the
    // range check. The 10001 case checks that the master flag, set in the loop, survives the
    // refusal. The velocity 1e300 is beyond float range and shows as inf.
    const Case cases[] = {
        {"start with a negative travel time", [] {}, R"({"cmd":"start","orient":"LEFT","msTravel":-5})",
         [&] { EXPECT_FALSE(field.is_state_PLAY()); },
         "PlayField::on_play_message, start refused: msTravel:-5 outside 100..10000"},
        {"start with no travel time", [] {}, R"({"cmd":"start","orient":"LEFT","msTravel":0})",
         [&] { EXPECT_FALSE(field.is_state_PLAY()); },
         "PlayField::on_play_message, start refused: msTravel:0 outside 100..10000"},
        {"start with a fraction", [] {}, R"({"cmd":"start","orient":"LEFT","msTravel":0.5})",
         [&] { EXPECT_EQ(field.tm_travel(), 5000); },
         "PlayField::on_play_message, start refused: msTravel:0 outside 100..10000"},
        {"start too slow", [] {}, R"({"cmd":"start","orient":"LEFT","msTravel":10001})",
         [&] { EXPECT_TRUE(field.is_master()); },
         "PlayField::on_play_message, start refused: msTravel:10001 outside 100..10000"},
        {"setPos of the own paddle", [] {}, R"({"cmd":"setPos","pos":"-380,100","object":"paddle","side":"LEFT"})",
         [&] { EXPECT_FLOAT_EQ(field.paddleLeft.pos.y, 0.0f); },
         "PlayField::on_play_message, setPos refused: the LEFT paddle is this player's own"},
        {"setBall on the master", [] {}, R"({"cmd":"setBall","pos":"10,20","dir":"1,0","velocity":100})",
         [&] { EXPECT_EQ(field.ball.pos, glm::vec2(0.0f, 0.0f)); },
         "PlayField::on_play_message, setBall refused: this side computes the ball"},
        {"setBall without direction", serve_remote, R"({"cmd":"setBall","pos":"10,20","dir":"0,0","velocity":100})",
         [&] { EXPECT_FLOAT_EQ(field.ball.pos.x, -370.0f); },
         "PlayField::on_play_message, setBall refused: dir:0.00, 0.00 is no direction"},
        {"setBall without speed", serve_remote, R"({"cmd":"setBall","pos":"10,20","dir":"1,0","velocity":0})",
         [&] { EXPECT_FLOAT_EQ(field.ball.velocity, 160.0f); },
         "PlayField::on_play_message, setBall refused: velocity:0.00 is not above 0 and up to 8000.00"},
        {"setBall with an endless speed", serve_remote,
         R"({"cmd":"setBall","pos":"10,20","dir":"1,0","velocity":1e300})",
         [&] { EXPECT_FLOAT_EQ(field.ball.velocity, 160.0f); },
         "PlayField::on_play_message, setBall refused: velocity:inf is not above 0 and up to 8000.00"},
        {"out_of_field outside a rally", [] {}, R"({"cmd":"out_of_field","orient":"LEFT"})", [] {},
         "PlayField::on_play_message, out_of_field LEFT refused: no rally is running"},
        {"out_of_field during the own serve", serve_local, R"({"cmd":"out_of_field","orient":"LEFT"})",
         [&] { EXPECT_TRUE(field.is_state_PLAY()); },
         "PlayField::on_play_message, out_of_field LEFT refused: this side finds the outs itself"},
        {"orientation during a rally", serve_remote, R"({"cmd":"orientation","orient":"RIGHT"})",
         [&] { EXPECT_EQ(field.sideOwn, ORIENT2D::RIGHT); },
         "PlayField::on_play_message, orientation refused: sides do not change during a rally"},
    };
    // Before every case: no rally, own side LEFT, master, travel 5000, a fresh Ball at (0,0) and
    // the left paddle at 0. The cases' checks compare against these values.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field.on_stop();
        field.sideOwn = ORIENT2D::LEFT;
        field.flagMaster = true;
        field.set_tm_travel(5000);
        field.ball = Ball();
        field.paddleLeft.pos.y = 0.0f;
        c.prepare();
        // The out listener is assigned, not appended. This replaces the previous case's lambda,
        // whose captured counter no longer exists, so each case counts only its own outs.
        int outs = 0;
        field.listener_out_of_field = [&](ORIENT2D::Type) { ++outs; };
        log.clear();
        field.on_play_message(message(c.json), REMOTE);
        c.check();
        EXPECT_EQ(outs, 0);
        const std::vector<std::string> warnings = at(LEVEL_WARN);
        // The assertion stops the case before `back()` would be taken of an empty list.
        ASSERT_FALSE(warnings.empty());
        EXPECT_EQ(warnings.back(), c.warning);
    }
}

// Every game writes a side as "LEFT" or "RIGHT". A start that names anything
// else, crossing this side's serve from the right, would beat it as a serve
// from the left does; an out that names anything else would give this side
// the point. Both are refused, the text cut on one line in the warning.
TEST_F(RemoteRefusals, AStartOrAnOutThatNamesNoSideIsRefused) {
    // Each of the million characters takes two bytes in UTF-8. The shown text is cut to
    // `dumpShownMax - 1` characters followed by an ellipsis, so the warning stays on one line.
    const QString million(1'000'000, u'\u00e9');
    const struct {
        const char* name;
        // A QJsonValue, so a side can also be the number 0, which is shown as an empty text.
        QJsonValue orient;
        std::string shown;
    } texts[] = {
        {"the top", "UP", "UP"},
        {"the bottom", "DOWN", "DOWN"},
        {"small letters", "left", "left"},
        {"a look-alike with a Cyrillic E", QStringLiteral("L\u0415FT"), "L\u0415FT"},
        {"a space after it", "LEFT ", "LEFT "},
        {"a number", 0, ""},
        {"a million characters of two bytes each", million,
         QString(million.left(vx::net::json::dumpShownMax - 1) + u'\u2026').toStdString()},
    };
    // Each text is tried twice: once in a start that would cross this side's serve, once in an out
    // during the peer's rally.
    for (const auto& t : texts) {
        SCOPED_TRACE(t.name);
        // This side serves from the right; the peer's start claims it had
        // seen none of its serves.
        field.on_stop();
        // `rallies.reset()` clears the start counts, so this side's serve is the first one of the
        // match. The peer's "servesSeen" of 0 then says it had seen none of this side's serves.
        field.rallies.reset();
        field.sideOwn = ORIENT2D::RIGHT;
        field.on_play_message(message(R"({"cmd":"start","orient":"RIGHT","msTravel":5000})"), LOCAL);
        GPlay start = message(R"({"cmd":"start","msTravel":1000,"servesSeen":0})");
        QJsonObject payload = start.payload.toObject();
        // The side is put in with `insert` so that a non-string value can stand in the payload.
        payload.insert("orient", t.orient);
        start.payload = payload;
        log.clear();
        field.on_play_message(start, REMOTE);
        // The refused start leaves this side as master of its own serve from the RIGHT.
        EXPECT_TRUE(field.is_master());
        EXPECT_TRUE(field.is_state_PLAY());
        EXPECT_EQ(field.sideServe, ORIENT2D::RIGHT);
        const std::vector<std::string> warnings = at(LEVEL_WARN);
        ASSERT_FALSE(warnings.empty());
        EXPECT_EQ(warnings.back(), "PlayField::on_play_message, start refused: orient '" + t.shown + "' is no side");

        // The peer serves (this side lets its own rally go), then reports an
        // out of its rally that names no side.
        field.on_stop();
        field.on_play_message(message(R"({"cmd":"start","orient":"LEFT","msTravel":5000})"), REMOTE);
        ASSERT_TRUE(field.is_state_PLAY());
        ASSERT_FALSE(field.is_master());
        int outs = 0;
        field.listener_out_of_field = [&](ORIENT2D::Type) { ++outs; };
        GPlay out = message(R"({"cmd":"out_of_field"})");
        // The payload is built as an object here, not from JSON text, so `orient` can hold any
        // QJsonValue.
        out.payload = QJsonObject{{"cmd", "out_of_field"}, {"orient", t.orient}};
        log.clear();
        field.on_play_message(out, REMOTE);
        // The refused out gives no point and leaves the rally running, with this refusal as the
        // only warning.
        EXPECT_EQ(outs, 0);
        EXPECT_TRUE(field.is_state_PLAY());
        EXPECT_EQ(at(LEVEL_WARN),
                  std::vector<std::string>{"PlayField::on_play_message, out_of_field refused: orient '" + t.shown +
                                           "' is no side"});
    }
}

// Each case: this side serves, the peer's start arrives, and then the peer's out naming this
// side's side. The out counts only when the peer's start was taken.
TEST_F(RemoteRefusals, APeersStartTakesARallyThisSideComputesOnlyAsTheCrossingServeFromTheLeft) {
    // The peer's start, then its out naming this side: the point it claims
    // comes only with a serve it took over. This side's serve is its first
    // start of the match, so a start that had seen it says "servesSeen":1.
    const auto race = PlayField::RACE_MS / 1000.0f;
    // These three lines differ only in the side named; one expected log line can serve several
    // cases.
    const std::string refusedLeft =
        "PlayField::on_play_message, start RIGHT refused: this side computes the rally it served from LEFT";
    const std::string refusedRight =
        "PlayField::on_play_message, start LEFT refused: this side computes the rally it served from RIGHT";
    const std::string wins = "PlayField::on_play_message, start LEFT crossed this side's serve from RIGHT and wins: "
                             "the other side computes";
    // Without a count, a crossing start wins only if it serves from the LEFT and arrives within
    // the race window; a start at exactly `race` seconds is too late. With a count, 0 means the
    // peer had not seen this side's serve, so the LEFT rule holds after any time played. The value
    // 1, or any larger count such as 7, refuses the start.
    const struct {
        const char* name;
        const char* ownServe;
        float played;
        const char* peerServe;
        /// The start's "servesSeen" as JSON text; empty for an older peer's start.
        const char* seen;
        bool taken;
        std::string line;
    } cases[] = {
        // An older peer's start crossed our serve if it came within the race window.
        {"crossing serves: the left one stays here", "LEFT", 0.0f, "RIGHT", "", false, refusedLeft},
        {"crossing serves: the left one is the peer's", "RIGHT", race * 0.9f, "LEFT", "", true, wins},
        {"a serve after the race window", "RIGHT", race, "LEFT", "", false, refusedRight},
        {"a serve from this side's own side", "RIGHT", 0.0f, "RIGHT", "", false,
         "PlayField::on_play_message, start RIGHT refused: it is this side's own side"},
        // With the count, by what the peer had seen, however long ours ran.
        {"crossing serves with the count: the left one stays here", "LEFT", 2.0f, "RIGHT", "0", false,
         "PlayField::on_play_message, start RIGHT refused: it crossed this side's serve from LEFT, which stays"},
        {"crossing serves with the count: the left one is the peer's", "RIGHT", 2.0f, "LEFT", "0", true, wins},
        {"a serve that had seen ours, at once", "RIGHT", 0.0f, "LEFT", "1", false, refusedRight},
        {"a serve that counts more of ours than were sent", "RIGHT", 0.0f, "LEFT", "7", false, refusedRight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Setting CONNECTED2 again starts a new match with counts at 0, as StartsCountByOrigin
        // shows. This side's start is then always the first one sent.
        field.set_state_CONNECTED2(true);
        field.sideOwn = ORIENT2D::from_string(c.ownServe);
        field.on_play_message(message((std::string(R"({"cmd":"start","msTravel":5000,"orient":")") + c.ownServe +
                                       "\"}")
                                          .c_str()),
                              LOCAL);
        if (c.played > 0.0f) {
            field.next_frame(c.played);
        }
        int outs = 0;
        field.listener_out_of_field = [&](ORIENT2D::Type) { ++outs; };
        log.clear();
        // The key is added only when the case gives a count, so an empty text stands for an older
        // peer.
        const std::string seen = *c.seen != '\0' ? std::string(R"(,"servesSeen":)") + c.seen : std::string();
        field.on_play_message(
            message((std::string(R"({"cmd":"start","msTravel":1000,"orient":")") + c.peerServe + "\"" + seen + "}")
                        .c_str()),
            REMOTE);
        // Either way a rally runs. Whichever start wins sets the master flag, the serve side and
        // the travel time: 1000 for the peer's, 5000 for this side's.
        EXPECT_TRUE(field.is_state_PLAY());
        EXPECT_EQ(field.is_master(), !c.taken);
        EXPECT_EQ(ORIENT2D::to_string(field.sideServe), c.taken ? c.peerServe : c.ownServe);
        EXPECT_EQ(field.tm_travel(), c.taken ? 1000 : 5000);
        // A taken start is logged at info level, a refused one as a warning.
        EXPECT_TRUE(log.contains(c.taken ? vx::log::LEVEL_INFO : LEVEL_WARN, c.line));
        // The out names this side's side. It counts only when the peer computes the rally.
        field.on_play_message(
            message((std::string(R"({"cmd":"out_of_field","orient":")") + c.ownServe + "\"}").c_str()), REMOTE);
        EXPECT_EQ(outs, c.taken ? 1 : 0);
        field.on_stop();
    }

    // Following the peer's rally, its next serve is taken as before.
    field.on_play_message(message(R"({"cmd":"start","orient":"LEFT","msTravel":5000})"), REMOTE);
    field.on_play_message(message(R"({"cmd":"start","orient":"LEFT","msTravel":2000,"servesSeen":0})"), REMOTE);
    EXPECT_FALSE(field.is_master());
    EXPECT_EQ(field.tm_travel(), 2000);
}

// Each case starts a rally served by `server`, plays `played` seconds, then sends the same REMOTE
// stop twice. A stop that crosses this side's serve is refused and leaves the rally running.
TEST_F(RemoteRefusals, APeersStopThatCrossedThisSidesServeLeavesTheRallyRunning) {
    const auto race = PlayField::RACE_MS / 1000.0f;
    const struct {
        const char* name;
        CONTROL_OWNER server;
        float played;
        /// The stop's "servesSeen" as JSON text; empty for an older peer's stop.
        const char* seen;
        // Without a count, a stop within the race window crosses this side's serve, and one at
        // exactly `race` seconds does not. A count of 0 refuses the stop even after 2 s without
        // sending the serve again. A count of 1 lets it stop.
        bool stops;
        /// An older peer may have pressed just as the serve arrived: it
        /// hears of the serve once more.
        int servedAgain;
    } cases[] = {
        {"this side's serve, within the race window", LOCAL, race * 0.9f, "", false, 1},
        {"this side's serve, later", LOCAL, race, "", true, 0},
        {"the peer's serve", REMOTE, 0.0f, "", true, 0},
        // The peer that stopped before our serve reached it follows the
        // serve when it arrives: nothing needs to go out again.
        {"a stop that had not seen this side's serve, later", LOCAL, 2.0f, "0", false, 0},
        {"a stop that had seen this side's serve, at once", LOCAL, 0.0f, "1", true, 0},
        {"a stop with the count, the peer's serve", REMOTE, 0.0f, "0", true, 0},
    };
    int servedAgain = 0;
    // Appended once for the whole loop; the counter is reset per case instead.
    field.listener_serve_again += [&] { ++servedAgain; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        field.set_state_CONNECTED2(true);
        field.on_play_message(message(R"({"cmd":"start","orient":"LEFT","msTravel":5000})"), c.server);
        if (c.played > 0.0f) {
            field.next_frame(c.played);
        }
        log.clear();
        servedAgain = 0;
        const std::string seen = *c.seen != '\0' ? std::string(R"(,"servesSeen":)") + c.seen : std::string();
        // The serve goes out once more for the first stop only.
        for (int i = 0; i < 2; ++i) {
            field.on_play_message(message((R"({"cmd":"stop")" + seen + "}").c_str()), REMOTE);
        }
        EXPECT_EQ(field.is_state_PLAY(), !c.stops);
        EXPECT_EQ(field.is_master(), !c.stops);
        EXPECT_EQ(servedAgain, c.servedAgain);
        // A serve sent again is one more start of this side's.
        EXPECT_EQ(field.rallies.startsSent, (c.server == LOCAL ? 1 : 0) + c.servedAgain);
        const std::string refused = "PlayField::on_play_message, stop refused: it crossed this side's serve from LEFT";
        EXPECT_EQ(at(LEVEL_WARN), (c.stops ? std::vector<std::string>{} : std::vector<std::string>{refused, refused}));
        field.on_stop();
    }
}

// The peer's "servesSeen" is checked against these counts: received peer starts and this side's
// sent starts, both from the match's start.
TEST_F(RemoteRefusals, StartsCountByOriginFromEachMatchsBeginning) {
    // What this side sends as "servesSeen": the opponent's starts received,
    // taken or refused; its own starts count as sent.
    field.set_state_CONNECTED2(true);
    field.on_play_message(message(R"({"cmd":"start","orient":"LEFT","msTravel":5000})"), LOCAL);
    // With this side's LEFT serve running, both peer starts are refused: the first had seen that
    // serve, the second has travel 5. Both still count as seen, giving 2.
    field.on_play_message(message(R"({"cmd":"start","orient":"RIGHT","msTravel":5000,"servesSeen":1})"), REMOTE);
    field.on_play_message(message(R"({"cmd":"start","orient":"RIGHT","msTravel":5})"), REMOTE);
    EXPECT_TRUE(field.is_master());
    EXPECT_EQ(field.serves_seen(), 2);
    // This stop had seen the serve, so it ends the rally. The following peer start is then taken
    // and makes 3, and this side's next start is its second sent.
    field.on_play_message(message(R"({"cmd":"stop","servesSeen":1})"), REMOTE);
    field.on_play_message(message(R"({"cmd":"start","orient":"RIGHT","msTravel":5000,"servesSeen":1})"), REMOTE);
    field.on_play_message(message(R"({"cmd":"start","orient":"LEFT","msTravel":5000})"), LOCAL);
    EXPECT_EQ(field.serves_seen(), 3);
    EXPECT_EQ(field.rallies.startsSent, 2);
    EXPECT_EQ(field.rallies.startsSentAtServe, 2);

    // A match that ends, and the next one, count from 0 on both sides.
    field.set_state_CONNECTED2(false);
    EXPECT_EQ(field.serves_seen(), 0);
    EXPECT_EQ(field.rallies.startsSent, 0);
    field.set_state_CONNECTED2(true);
    field.on_play_message(message(R"({"cmd":"start","orient":"RIGHT","msTravel":5000})"), REMOTE);
    EXPECT_EQ(field.serves_seen(), 1);
    // Setting CONNECTED2 to true again also restarts the counts, even without leaving first.
    field.set_state_CONNECTED2(true);
    EXPECT_EQ(field.serves_seen(), 0);
}

// Every value here is out of range, not a whole number, or not a number at all. Each is judged as
// no count: the stop is refused and the serve sent again within the race window, while past it (2
// s) the stop ends the rally.
TEST_F(RemoteRefusals, ACountThatIsNoCountIsJudgedAsAnOlderPeers) {
    // Within the race window an older peer's stop crossed our serve: it is
    // refused and the serve sent again; past it, it stops the rally.
    const auto race = PlayField::RACE_MS / 1000.0f;
    const char* const values[] = {"-1",  "0.5",  R"("0")", "null", "true",       "2147483648",
                                  "1e300", "[0]", "{}",     "-0.5", R"("1e999")"};
    int servedAgain = 0;
    field.listener_serve_again += [&] { ++servedAgain; };
    for (const char* value : values) {
        for (const bool inRace : {true, false}) {
            SCOPED_TRACE(std::string(value) + (inRace ? ", within the race window" : ", past it"));
            field.set_state_CONNECTED2(true);
            field.on_play_message(message(R"({"cmd":"start","orient":"LEFT","msTravel":5000})"), LOCAL);
            field.next_frame(inRace ? race * 0.5f : 2.0f);
            servedAgain = 0;
            log.clear();
            field.on_play_message(message((std::string(R"({"cmd":"stop","servesSeen":)") + value + "}").c_str()),
                                  REMOTE);
            EXPECT_EQ(field.is_state_PLAY(), inRace);
            EXPECT_EQ(servedAgain, inRace ? 1 : 0);
            const std::string noCount =
                "PlayField::on_play_message, stop: servesSeen is no count of 0..2147483647, judged as an older peer's";
            // The no-count warning comes first, ahead of any refusal warning the same stop logs.
            EXPECT_EQ(at(LEVEL_WARN).front(), noCount);
            field.on_stop();
        }
    }
    // The key is read where a start or stop could cross a serve, and only there.
    log.clear();
    // A "travel" message and a LOCAL start carrying the same bad count log no warning, so the key
    // is not read there.
    field.on_play_message(message(R"({"cmd":"travel","msTravel":1000,"servesSeen":-1})"), REMOTE);
    field.on_play_message(message(R"({"cmd":"start","orient":"RIGHT","msTravel":1000,"servesSeen":-1})"), LOCAL);
    EXPECT_TRUE(at(LEVEL_WARN).empty());
}

// This side stops the peer's rally, and the peer's out, sent before it saw that stop, still counts
// once. A second copy of the out is refused because no rally runs.
TEST_F(RemoteRefusals, AnOutThatCrossedOurStopOfThePeersRallyCountsOnce) {
    int outs = 0;
    field.listener_out_of_field = [&](ORIENT2D::Type) { ++outs; };
    const auto stop_peers_rally = [&] {
        field.on_play_message(message(R"({"cmd":"start","orient":"RIGHT","msTravel":5000})"), REMOTE);
        field.on_play_message(message(R"({"cmd":"stop"})"), LOCAL);
    };
    const GPlay out = message(R"({"cmd":"out_of_field","orient":"LEFT"})");
    const std::string noRally = "PlayField::on_play_message, out_of_field LEFT refused: no rally is running";

    stop_peers_rally();
    field.on_play_message(out, REMOTE);
    EXPECT_EQ(outs, 1);
    log.clear();
    field.on_play_message(out, REMOTE);
    EXPECT_EQ(outs, 1);
    EXPECT_EQ(at(LEVEL_WARN), std::vector<std::string>{noRally});

    // Not after this side stopped its own rally, and not once the peer is gone.
    field.on_play_message(message(R"({"cmd":"start","orient":"LEFT","msTravel":5000})"), LOCAL);
    field.on_play_message(message(R"({"cmd":"stop"})"), LOCAL);
    field.on_play_message(out, REMOTE);
    field.set_state_CONNECTED2(true);
    stop_peers_rally();
    field.set_state_CONNECTED2(false);
    field.on_play_message(out, REMOTE);
    EXPECT_EQ(outs, 1);
}

// A peer's setPos is held to y within ±160 without a warning. Once this side is on the RIGHT, the
// LEFT paddle is the peer's and is held the same way.
TEST_F(RemoteRefusals, APeersPaddleStaysInsideTheField) {
    field.on_play_message(message(R"({"cmd":"setPos","pos":"380,250","object":"paddle","side":"RIGHT"})"), REMOTE);
    EXPECT_FLOAT_EQ(field.paddleRight.pos.y, 160.0f);
    field.sideOwn = ORIENT2D::RIGHT;
    field.on_play_message(message(R"({"cmd":"setPos","pos":"-380,-999","object":"paddle","side":"LEFT"})"), REMOTE);
    EXPECT_FLOAT_EQ(field.paddleLeft.pos.y, -160.0f);
    EXPECT_TRUE(at(LEVEL_WARN).empty());
}

// Each case starts with no rally and travel 5000, so a refused message leaves 5000 and no play. A
// REMOTE travel time must lie in 100..10000, checked for both "travel" and "start". A LOCAL one is
// taken even at 1 or 50.
TEST_F(RemoteRefusals, APeerSetsOnlyTheTravelTimesTheGameOffers) {
    // The fastest the game offers is 100 ms; our own keys and menu keep 1..10000.
    const struct {
        const char* json;
        CONTROL_OWNER owner;
        int travel;
        bool playing;
        const char* warning;
    } cases[] = {
        {R"({"cmd":"travel","msTravel":1})", REMOTE, 5000, false,
         "PlayField::on_play_message, travel refused: msTravel:1 outside 100..10000"},
        {R"({"cmd":"travel","msTravel":99})", REMOTE, 5000, false,
         "PlayField::on_play_message, travel refused: msTravel:99 outside 100..10000"},
        {R"({"cmd":"travel","msTravel":100})", REMOTE, 100, false, nullptr},
        {R"({"cmd":"start","orient":"RIGHT","msTravel":1})", REMOTE, 5000, false,
         "PlayField::on_play_message, start refused: msTravel:1 outside 100..10000"},
        {R"({"cmd":"start","orient":"RIGHT","msTravel":100})", REMOTE, 100, true, nullptr},
        {R"({"cmd":"travel","msTravel":1})", LOCAL, 1, false, nullptr},
        {R"({"cmd":"start","orient":"RIGHT","msTravel":50})", LOCAL, 50, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.json) + (c.owner == LOCAL ? " LOCAL" : " REMOTE"));
        field.on_stop();
        field.set_tm_travel(5000);
        log.clear();
        field.on_play_message(message(c.json), c.owner);
        EXPECT_EQ(field.tm_travel(), c.travel);
        EXPECT_EQ(field.is_state_PLAY(), c.playing);
        EXPECT_EQ(at(LEVEL_WARN), c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
    }
}

// A taken setBall gets its direction normalised. The direction 3,-4 becomes 0.6,-0.8, and 3.4e38,0
// or -1e-30,1e-30 still come out as unit vectors. Positions within ±405 by ±205 and speeds up to
// 8000 are accepted. A refused setBall leaves the served ball: (-370, 0), its serve direction and
// velocity 160.
TEST_F(RemoteRefusals, ASyncedBallStaysInsideTheFieldAndTheGamesSpeeds) {
    // The fastest ball the game plays crosses the 800 units in 0.1 s.
    const glm::vec2 served{-370.0f, 0.0f};
    const struct {
        const char* values;
        glm::vec2 pos;
        glm::vec2 dir;
        float velocity;
        const char* warning;
    } cases[] = {
        {R"("pos":"405,-205","dir":"3,-4","velocity":8000)", {405.0f, -205.0f}, {0.6f, -0.8f}, 8000.0f, nullptr},
        {R"("pos":"0,0","dir":"3.4e+38,0","velocity":1)", {0.0f, 0.0f}, {1.0f, 0.0f}, 1.0f, nullptr},
        {R"("pos":"0,0","dir":"-1e-30,1e-30","velocity":1)", {0.0f, 0.0f}, {-0.70710677f, 0.70710677f}, 1.0f,
         nullptr},
        {R"("pos":"405.5,0","dir":"1,0","velocity":100)", served, {}, 160.0f,
         "PlayField::on_play_message, setBall refused: pos:405.50, 0.00 lies outside the field"},
        {R"("pos":"0,-205.5","dir":"1,0","velocity":100)", served, {}, 160.0f,
         "PlayField::on_play_message, setBall refused: pos:0.00, -205.50 lies outside the field"},
        {R"("pos":"-1e+06,0","dir":"1,0","velocity":100)", served, {}, 160.0f,
         "PlayField::on_play_message, setBall refused: pos:-1000000.00, 0.00 lies outside the field"},
        {R"("pos":"0,0","dir":"0,-0","velocity":100)", served, {}, 160.0f,
         "PlayField::on_play_message, setBall refused: dir:0.00, -0.00 is no direction"},
        {R"("pos":"0,0","dir":"1,0","velocity":8000.5)", served, {}, 160.0f,
         "PlayField::on_play_message, setBall refused: velocity:8000.50 is not above 0 and up to 8000.00"},
        {R"("pos":"0,0","dir":"1,0","velocity":-1)", served, {}, 160.0f,
         "PlayField::on_play_message, setBall refused: velocity:-1.00 is not above 0 and up to 8000.00"},
    };
    // On the RIGHT this side follows the peer's serve from the LEFT, so it takes setBall at all.
    field.sideOwn = ORIENT2D::RIGHT;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values);
        // Each case serves again, so the ball it compares with is freshly served.
        field.on_play_message(message(R"({"cmd":"start","orient":"LEFT","msTravel":5000})"), REMOTE);
        const glm::vec2 servedDir = field.ball.dir;
        log.clear();
        field.on_play_message(message((std::string(R"({"cmd":"setBall",)") + c.values + "}").c_str()), REMOTE);
        EXPECT_EQ(field.ball.pos, c.pos);
        EXPECT_NEAR(field.ball.dir.x, c.warning ? servedDir.x : c.dir.x, 1e-6f);
        EXPECT_NEAR(field.ball.dir.y, c.warning ? servedDir.y : c.dir.y, 1e-6f);
        EXPECT_FLOAT_EQ(field.ball.velocity, c.velocity);
        const std::vector<std::string> warnings = at(LEVEL_WARN);
        ASSERT_FALSE(warnings.empty());
        // Every setBall first logs "GET BALL SYNC"; a refusal adds its reason after it.
        EXPECT_EQ(warnings.front(), "GET BALL SYNC");
        EXPECT_EQ(warnings.back(), c.warning ? c.warning : "GET BALL SYNC");
    }

    // Huge but finite values: the following side's ball stays finite.
    field.on_play_message(message(R"({"cmd":"start","orient":"LEFT","msTravel":5000})"), REMOTE);
    field.on_play_message(message(R"({"cmd":"setBall","pos":"3.4e+38,3.4e+38","dir":"1,1","velocity":3.4e+38})"),
                          REMOTE);
    field.next_frame(0.02f);
    EXPECT_LT(std::abs(field.ball.pos.x), 405.0f);
    EXPECT_LT(std::abs(field.ball.pos.y), 205.0f);
}

// The ball's centre already sits on the top wall's line at y 195 and moves up. After the first
// step it must be below 195, so the hit at the very start of a step still turns it. It must be
// below 180 after the second.
TEST_F(RemoteRefusals, AHitAtTheStartOfAStepStillTurnsTheBall) {
    // The centre already on the top wall's line while moving up.
    field.ball.pos = {0.0f, 195.0f};
    field.ball.dir = {0.0f, 1.0f};
    field.next_frame(0.1f);
    EXPECT_LT(field.ball.pos.y, 195.0f);
    field.next_frame(0.1f);
    EXPECT_LT(field.ball.pos.y, 180.0f);
    EXPECT_TRUE(at(LEVEL_ERROR).empty());
}

// The outgoing messages are collected as compact JSON with sorted keys, and each is checked for
// from "?", to "#" and game "brelk". The widget is shown at 800×400 so the mouse events map onto
// the field.
TEST_F(MouseControl, PressAndDragBuildTheSteeredPaddlesPosition) {
    std::vector<QString> out;
    field.listener_play_out += [&](const GPlay& play) {
        EXPECT_EQ(play.from, "?");
        EXPECT_EQ(play.to, "#");
        EXPECT_EQ(play.game, "brelk");
        out.push_back(QString::fromUtf8(QJsonDocument(play.payload.toObject()).toJson(QJsonDocument::Compact)));
    };
    // The press is routed to `on_mouse_press`, so the QTest press below takes the field's own
    // press handling.
    field.listener_mouse_press += [&](QMouseEvent* ev) { field.on_mouse_press(ev); };
    field.resize(800, 400);
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));

    // Offline the paddle the ball heads for: right at the start.
    QTest::mousePress(&field, Qt::LeftButton, Qt::NoModifier, QPoint(600, 100));
    const QMouseEvent drag(QEvent::MouseMove, QPointF(100, 390), QPointF(100, 390), Qt::NoButton, Qt::LeftButton,
                           Qt::NoModifier);
    // With the ball heading left, the offline drag steers the left paddle. Its y is held at -160,
    // the paddle limit.
    field.ball.dir = {-1.0f, 0.0f};
    field.on_mouse_drag(&drag);
    // Connected: always the own paddle.
    field.set_state_CONNECTED1(true);
    field.on_mouse_drag(&drag);
    const std::vector<QString> expected = {
        R"({"cmd":"setPos","object":"paddle","pos":"380,100","side":"RIGHT"})",
        R"({"cmd":"setPos","object":"paddle","pos":"-380,-160","side":"LEFT"})",
        R"({"cmd":"setPos","object":"paddle","pos":"-380,-160","side":"LEFT"})",
    };
    EXPECT_EQ(out, expected);
    // The field itself moves nothing: the window applies the message.
    EXPECT_FLOAT_EQ(field.paddleRight.pos.y, 0.0f);
}
