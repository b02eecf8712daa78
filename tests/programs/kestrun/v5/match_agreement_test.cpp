// One play field against the messages of the other player's game: sides
// settled before a serve, outs that name their serve, and a crossing serve
// that beats one whose rally has already ended.

#include "field_fixture.h"

#include "vx/net/GPlay.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

#include <string>
#include <vector>

using namespace kestrun::v5;
using kestrun::v5::test::FieldTest;
using vx::net::GPlay;
using vx::net::LOCAL;
using vx::net::REMOTE;
namespace ORIENT2D = vx::math::ORIENT2D;
using vx::log::LEVEL_WARN;

namespace {

GPlay message(const std::string& json) {
    GPlay play = GPlay::from_args("g1:bob", "#", "brelk");
    play.payload = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
    return play;
}

class MatchAgreement : public FieldTest {
protected:
    /// A match in which this side plays `own`; its sides are settled.
    void pair(ORIENT2D::Type own) {
        field.set_state_CONNECTED2(true);
        field.sideOwn = own;
        field.listener_out_of_field = [this](ORIENT2D::Type side) {
            outs.push_back(side);
            endedRally.push_back(field.outEndsRally);
        };
        field.listener_point_taken_back = [this](bool mine) { takenBack.push_back(mine); };
        field.listener_tell_side = [this] { ++told; };
    }

    void receive(const std::string& json) { field.on_play_message(message(json), REMOTE); }
    void apply(const std::string& json) { field.on_play_message(message(json), LOCAL); }

    std::vector<ORIENT2D::Type> outs;
    std::vector<bool> endedRally;
    std::vector<bool> takenBack;
    int told = 0;
};

}  // namespace

TEST_F(MatchAgreement, AnOutCountsOnlyForThePeersRallyItNamesOnceEvenWhileThisSidesOwnServeRuns) {
    pair(ORIENT2D::RIGHT);
    receive(R"({"cmd":"start","orient":"LEFT","msTravel":5000,"servesSeen":0})");
    ASSERT_TRUE(field.is_state_PLAY());
    // This side stops the peer's rally and serves before the out arrives.
    apply(R"({"cmd":"stop","servesSeen":1})");
    apply(R"({"cmd":"start","orient":"RIGHT","msTravel":5000,"servesSeen":1})");
    ASSERT_TRUE(field.is_master());

    const struct {
        const char* serve;
        bool counts;
    } cases[] = {{"0", false}, {"2", false}, {"1", true}, {"1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serve);
        const size_t before = outs.size();
        log.clear();
        receive(std::string(R"({"cmd":"out_of_field","orient":"RIGHT","serve":)") + c.serve + "}");
        EXPECT_EQ(outs.size(), before + (c.counts ? 1 : 0));
        if (!c.counts) {
            EXPECT_EQ(at(LEVEL_WARN).back(),
                      std::string("PlayField::on_play_message, out_of_field RIGHT refused: serve ") + c.serve +
                          " is no rally of the other player's that this side owes an out");
        }
    }
    // The owed out counted without ending this side's own rally.
    EXPECT_EQ(endedRally, std::vector<bool>{false});
    EXPECT_TRUE(field.is_state_PLAY());
    EXPECT_TRUE(field.is_master());

    // A key that is no count is judged as an earlier game's out: this side
    // finds the outs of its own rally itself.
    log.clear();
    receive(R"({"cmd":"out_of_field","orient":"RIGHT","serve":-1})");
    EXPECT_EQ(at(LEVEL_WARN),
              (std::vector<std::string>{
                  "PlayField::on_play_message, out_of_field: serve is no count of 0..2147483647, judged as an older "
                  "peer's",
                  "PlayField::on_play_message, out_of_field RIGHT refused: this side finds the outs itself"}));
    EXPECT_EQ(outs.size(), 1u);
}

TEST_F(MatchAgreement, ACrossingServeIsJudgedAlsoAfterTheRallyOfTheServeItCrossedHasEnded) {
    const struct {
        const char* name;
        ORIENT2D::Type own;
        const char* peerServe;
        bool wins;
    } cases[] = {
        {"the peer's serve from the left wins", ORIENT2D::RIGHT, "LEFT", true},
        {"the peer's serve from the right loses", ORIENT2D::LEFT, "RIGHT", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pair(c.own);
        outs.clear();
        takenBack.clear();
        const std::string own = ORIENT2D::to_string(c.own);
        apply(R"({"cmd":"start","msTravel":5000,"servesSeen":0,"orient":")" + own + "\"}");
        // Our ball leaves on the peer's side: our point.
        apply(R"({"cmd":"out_of_field","orient":")" + ORIENT2D::to_string(ORIENT2D::get_opposite(c.own)) + "\"}");
        field.set_state_RUN(false);
        ASSERT_EQ(outs.size(), 1u);

        log.clear();
        receive(std::string(R"({"cmd":"start","msTravel":5000,"servesSeen":0,"orient":")") + c.peerServe + "\"}");
        EXPECT_EQ(field.is_state_PLAY(), c.wins);
        EXPECT_EQ(field.is_master(), !c.wins);
        // The point of the serve it beat counts for nothing, once.
        EXPECT_EQ(takenBack, c.wins ? std::vector<bool>{true} : std::vector<bool>{});
        if (!c.wins) {
            EXPECT_EQ(at(LEVEL_WARN).back(), "PlayField::on_play_message, start RIGHT refused: it crossed this side's "
                                             "serve from LEFT, which stays");
            // Nor does the out of the refused serve count here.
            receive(R"({"cmd":"out_of_field","orient":"LEFT","serve":1})");
            EXPECT_EQ(outs.size(), 1u);
        }
        // A second crossing start takes nothing more back.
        receive(std::string(R"({"cmd":"start","msTravel":5000,"servesSeen":0,"orient":")") + c.peerServe + "\"}");
        EXPECT_EQ(takenBack.size(), c.wins ? 1u : 0u);
        field.on_stop();
    }
}

TEST_F(MatchAgreement, ServesComeFromTheSidesBothSettled) {
    pair(ORIENT2D::LEFT);
    // The later member of the pair waits for the other's side.
    field.sides.on_pair(false);
    receive(R"({"cmd":"orientation","orient":"LEFT"})");
    EXPECT_EQ(field.sideOwn, ORIENT2D::RIGHT);
    EXPECT_TRUE(field.sides.may_serve());
    EXPECT_EQ(told, 0);

    log.clear();
    receive(R"({"cmd":"start","orient":"RIGHT","msTravel":5000,"servesSeen":0})");
    EXPECT_FALSE(field.is_state_PLAY());
    EXPECT_EQ(at(LEVEL_WARN).back(), "PlayField::on_play_message, start RIGHT refused: it is this side's own side");

    // A switch of the peer is answered with this side's side, in a rally
    // too, where it is refused.
    receive(R"({"cmd":"orientation","orient":"RIGHT","switch":true})");
    EXPECT_EQ(field.sideOwn, ORIENT2D::LEFT);
    EXPECT_EQ(told, 1);
    receive(R"({"cmd":"start","orient":"RIGHT","msTravel":5000,"servesSeen":0})");
    ASSERT_TRUE(field.is_state_PLAY());
    receive(R"({"cmd":"orientation","orient":"LEFT","switch":true})");
    EXPECT_EQ(field.sideOwn, ORIENT2D::LEFT);
    EXPECT_EQ(told, 2);
    field.on_stop();

    // Our switch from LEFT to RIGHT crosses the peer's serve from RIGHT: the
    // serve stands, also over the rally we served from RIGHT meanwhile, and
    // this side plays LEFT for it; whether the peer took the switch after
    // all its answer tells, and our presses wait for it.
    field.sideOwn = ORIENT2D::RIGHT;
    field.on_own_switch();
    apply(R"({"cmd":"start","orient":"RIGHT","msTravel":5000,"servesSeen":0})");
    ASSERT_TRUE(field.is_master());
    receive(R"({"cmd":"start","orient":"RIGHT","msTravel":5000,"servesSeen":0})");
    EXPECT_TRUE(field.is_state_PLAY());
    EXPECT_FALSE(field.is_master());
    EXPECT_EQ(field.sideOwn, ORIENT2D::LEFT);
    EXPECT_FALSE(field.sides.may_serve());
    EXPECT_FALSE(field.sides.may_switch());
    // The peer refused the switch in its rally and answers with its side,
    // which agrees with ours: taken during the rally too.
    receive(R"({"cmd":"orientation","orient":"RIGHT"})");
    EXPECT_EQ(field.sideOwn, ORIENT2D::LEFT);
    EXPECT_TRUE(field.sides.may_switch());
    field.on_stop();

    // An earlier game that serves before telling its side settles it too.
    field.sides.on_pair(false);
    receive(R"({"cmd":"start","orient":"LEFT","msTravel":5000})");
    EXPECT_TRUE(field.is_state_PLAY());
    EXPECT_EQ(field.sideOwn, ORIENT2D::RIGHT);
    EXPECT_TRUE(field.sides.may_serve());
}

TEST_F(MatchAgreement, AServeACrossingServeBeatJudgesNoLaterStart) {
    pair(ORIENT2D::RIGHT);
    apply(R"({"cmd":"start","orient":"RIGHT","msTravel":5000,"servesSeen":0})");
    // The peer's serve from the left had not seen ours and beats it; the
    // peer stops it and serves again, still without having seen ours.
    receive(R"({"cmd":"start","orient":"LEFT","msTravel":5000,"servesSeen":0})");
    ASSERT_FALSE(field.is_master());
    receive(R"({"cmd":"stop","servesSeen":0})");
    ASSERT_FALSE(field.is_state_PLAY());
    // Its switch puts this side on the left; its serve from the right has
    // crossed nothing that still stands.
    receive(R"({"cmd":"orientation","orient":"RIGHT","switch":true})");
    ASSERT_EQ(field.sideOwn, ORIENT2D::LEFT);
    receive(R"({"cmd":"start","orient":"RIGHT","msTravel":5000,"servesSeen":0})");
    EXPECT_TRUE(field.is_state_PLAY());
    EXPECT_FALSE(field.is_master());
    EXPECT_EQ(field.sideServe, ORIENT2D::RIGHT);
}

TEST_F(MatchAgreement, AnOwedOutCountsByTheSideThisSidePlayedInItsRally) {
    pair(ORIENT2D::LEFT);
    ORIENT2D::Type ownInRally = ORIENT2D::RIGHT;
    field.listener_out_of_field = [&](ORIENT2D::Type) { ownInRally = field.sideOwnOfOut.value(); };
    receive(R"({"cmd":"start","orient":"RIGHT","msTravel":5000,"servesSeen":0})");
    apply(R"({"cmd":"stop","servesSeen":1})");
    field.sideOwn = ORIENT2D::RIGHT;
    receive(R"({"cmd":"out_of_field","orient":"RIGHT","serve":1})");
    EXPECT_EQ(ownInRally, ORIENT2D::LEFT);
    EXPECT_FALSE(field.sideOwnOfOut.has_value());
}
