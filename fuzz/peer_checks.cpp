#include "peer_checks.h"

#include "peer_steps.h"

#include "kestrun/v5/BallPhysics.h"
#include "kestrun/v5/DialogConnection.h"
#include "kestrun/v5/InfoTexts.h"
#include "kestrun/v5/PlayField.h"
#include "kestrun/v5/PlayStats.h"
#include "vx/net/GMessage.h"
#include "vx/net/PlayMessage.h"
#include "vx/qt/components/GListView.h"
#include "vx/qt/guitools/ShownLine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace vx::fuzz::peer {

namespace {

namespace ORIENT2D = vx::math::ORIENT2D;
using kestrun::v5::PlayField;
using kestrun::v5::SideSettlement;

/// The paddles' centre heights on the 400-unit field.
constexpr float PADDLE_REACH = 160.0f;
/// The travel times a peer's start may set, in milliseconds.
constexpr double TRAVEL_MS_MIN_PEER = 100.0;
constexpr double TRAVEL_MS_MAX = 10000.0;

[[noreturn]] void fail(const QString& what) {
    std::fprintf(stderr, "fuzz_peer: INVARIANT BROKEN: %s\n", what.toUtf8().constData());
    std::abort();
}

bool is_finite(const glm::vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

QString text_of(const glm::vec2& v) { return QStringLiteral("(%1, %2)").arg(v.x, 0, 'g', 9).arg(v.y, 0, 'g', 9); }

QString field_of(const QJsonObject& frame, const char* key) { return frame.value(QLatin1String(key)).toString(); }

bool is_chat(const QJsonObject& frame, const char* subType) {
    return field_of(frame, "type") == QLatin1String("CHAT") && field_of(frame, "subType") == QLatin1String(subType);
}

/// One point more for exactly one of the players.
bool one_point(const Snapshot& before, const Snapshot& after) {
    const bool me = after.pointsMe == before.pointsMe + 1 && after.pointsOpponent == before.pointsOpponent;
    const bool opponent = after.pointsOpponent == before.pointsOpponent + 1 && after.pointsMe == before.pointsMe;
    return me || opponent;
}

/// The command of a play frame; empty for any other frame.
QString play_command(const QJsonObject& frame) {
    if (field_of(frame, "type") != QLatin1String("PLAY")) {
        return QString();
    }
    return field_of(frame.value(QLatin1String("payload")).toObject(), "cmd");
}

/// The group of a "group:name"; a name without one has none.
QString group_of(const QString& member) { return member.contains(u':') ? member.section(u':', 0, 0) : QString(); }

QString points_text(const Snapshot& s) { return QStringLiteral("%1:%2").arg(s.pointsMe).arg(s.pointsOpponent); }

QString side_text(ORIENT2D::Type side) { return QString::fromStdString(ORIENT2D::to_string(side)); }

const char* sides_text(SideSettlement::State state) {
    switch (state) {
        case SideSettlement::State::Settled:
            return "settled";
        case SideSettlement::State::AwaitingTheirs:
            return "awaiting theirs";
        case SideSettlement::State::AwaitingAnswer:
            return "awaiting the answer";
        case SideSettlement::State::AwaitingAnswerCrossed:
            return "awaiting the answer after a serve crossed the switch";
    }
    return "?";
}

/// The server's welcome to this member: the only one that forms pairs.
bool is_welcome_to_me(const QJsonObject& frame) {
    return is_chat(frame, "welcome") && field_of(frame, "from") == SERVER && field_of(frame, "to") == ME;
}

/// Whom a bye is about: its sender, or the member the server's bye names.
QString leaver_of(const QJsonObject& frame) {
    if (field_of(frame, "from") != SERVER) {
        return field_of(frame, "from");
    }
    const std::unique_ptr<vx::net::GAbstractMessage> message = vx::net::GAbstractMessage::create_from_json(frame);
    const auto* chat = dynamic_cast<const vx::net::GMessage*>(message.get());
    return chat != nullptr ? chat->get_the_user(ME) : QString();
}

/// The opponent's play payload of `frame`, or an empty object for any other frame.
QJsonObject opponent_payload(const Snapshot& before, const QJsonObject& frame) {
    if (before.opponent.isEmpty() || field_of(frame, "from") != before.opponent) {
        return QJsonObject();
    }
    return frame.value(QLatin1String("payload")).toObject();
}

using kestrun::v5::MatchIdentity;

/// "orient" names a side, as every game writes it.
bool names_side(const QJsonObject& payload) {
    const QJsonValue side = payload.value(QLatin1String("orient"));
    return side == QLatin1String("LEFT") || side == QLatin1String("RIGHT");
}

/// An "orientation" with a side the other member can take.
bool is_side(const QJsonObject& payload) {
    return payload.value(QLatin1String("cmd")) == QLatin1String("orientation") && names_side(payload);
}

/// The opening of a match for this member: an "orientation" that names a
/// match and this member, while this member does not open matches itself.
bool is_opening(const Snapshot& before, const QJsonObject& payload) {
    const QJsonValue match = payload.value(QLatin1String("match"));
    return is_side(payload) && match.isString() &&
           !match.toString().isEmpty() && payload.value(QLatin1String("opens")) == ME &&
           (before.match == MatchIdentity::State::Awaiting || match.toString() != before.matchToken);
}

/// Whether the window takes the opponent's play payload into its match:
/// with no match, its match's token, or (from an older game) none; while
/// it waits for the opening, only that.
bool admitted(const Snapshot& before, const QJsonObject& payload) {
    const QJsonValue match = payload.value(QLatin1String("match"));
    switch (before.match) {
        case MatchIdentity::State::None:
            return true;
        case MatchIdentity::State::Awaiting:
            return is_side(payload) && (match.isUndefined() || is_opening(before, payload));
        case MatchIdentity::State::Open:
            break;
    }
    return match.isUndefined() || (!before.matchToken.isEmpty() && match == before.matchToken) ||
           is_opening(before, payload);
}

}  // namespace

Snapshot Snapshot::of(const kestrun::v5::Window& window) {
    const PlayField& field = *window.playField;
    Snapshot s;
    s.pointsMe = window.me.countPoints;
    s.pointsOpponent = window.opponent.countPoints;
    s.opponent = window.opponent.name;
    s.firstTwo = window.roster.members().mid(0, 2);
    s.listedOpponent = window.roster.opponent_of(ME);
    s.connected1 = field.is_state_CONNECTED1();
    s.connected2 = field.is_state_CONNECTED2();
    s.play = field.is_state_PLAY();
    s.master = field.is_master();
    s.peerOutPending = field.rallies.peerOutPending;
    s.peerServeFollowed = field.rallies.peerServeFollowed;
    s.startsSent = field.rallies.startsSent;
    s.ownServes = field.rallies.ownServes;
    s.startsSentAtSwitch = field.rallies.startsSentAtSwitch;
    s.startsReceived = field.rallies.startsReceived;
    s.match = window.match.get();
    s.matchToken = window.match.token();
    s.sideOwnServe = field.rallies.sideOwnServe;
    s.sides = field.sides.get();
    s.mayServe = field.sides.may_serve();
    s.pressHeld = window.flagServeHeld;
    s.hintShown = field.textMessage == kestrun::v5::texts::sides_hint();
    s.tmRally = field.tmRally;
    s.startsSentAtServe = field.rallies.startsSentAtServe;
    s.sideServe = field.sideServe;
    s.dialogOpen = window.diaConn && window.diaConn->isVisible();
    s.sideOwn = field.sideOwn;
    s.paddleLeft = field.paddleLeft.pos.y;
    s.paddleRight = field.paddleRight.pos.y;
    s.ballPos = field.ball.pos;
    s.hits = kestrun::v5::playStats.all_hits();
    return s;
}

QString Snapshot::text() const {
    return QStringLiteral("points %1, opponent '%2', list %3, connected %4%5, play %6, master %7, own %8, serve %9, "
                          "sides %10%11, starts sent %12 (at serve %13), peer serve %14")
        .arg(points_text(*this), opponent, firstTwo.join(u','))
        .arg(connected1)
        .arg(connected2)
        .arg(play)
        .arg(master)
        .arg(side_text(sideOwn), side_text(sideServe), QLatin1String(sides_text(sides)),
             pressHeld ? QStringLiteral(", press held") : QString())
        .arg(startsSent)
        .arg(startsSentAtServe)
        .arg(peerServeFollowed);
}

void Invariants::start() {
    reset_travel();
    const kestrun::v5::RallyLedger& rallies = window.playField->rallies;
    owedPeerServe = rallies.peerOutOwed ? std::optional<int>(rallies.peerServeFollowed) : std::nullopt;
}

void Invariants::reset_travel() {
    slaveTravel = 0.0;
    frameTravel = 0.0;
}

void Invariants::after_frame(const Snapshot& before, const QJsonObject& frame) {
    const Snapshot after = Snapshot::of(window);
    // A received frame never moves this player's own paddle, on the side it
    // had before the frame or has after it.
    for (const ORIENT2D::Type side : {before.sideOwn, after.sideOwn}) {
        const bool left = ORIENT2D::is_left(side);
        const float was = left ? before.paddleLeft : before.paddleRight;
        const float is = left ? after.paddleLeft : after.paddleRight;
        if (was != is) {
            fail(QStringLiteral("a received frame moved the own %1 paddle from %2 to %3")
                     .arg(left ? "LEFT" : "RIGHT")
                     .arg(was)
                     .arg(is));
        }
    }
    check_points_by_frame(before, after, frame);
    // An error, and a welcome that is not the server's to this member,
    // change nothing of the match.
    const bool error = field_of(frame, "type") == QLatin1String("ERROR");
    const bool foreignWelcome =
        is_chat(frame, "welcome") && (field_of(frame, "from") != SERVER || field_of(frame, "to") != ME);
    if ((error || foreignWelcome) &&
        (after.opponent != before.opponent || after.connected2 != before.connected2 || after.play != before.play ||
         after.master != before.master || after.sideOwn != before.sideOwn || after.ballPos != before.ballPos)) {
        fail(QStringLiteral("%1 from '%2' to '%3' changed the match")
                 .arg(error ? "an ERROR" : "a welcome", field_of(frame, "from"), field_of(frame, "to")));
    }
    check_match(before, after, frame);
    check_serves(before, after, frame, false);
    common(before, after, frame, false, 0.0);
}

void Invariants::check_match(const Snapshot& before, const Snapshot& after, const QJsonObject& frame) const {
    if (after.match == MatchIdentity::State::Open && !after.connected2) {
        fail(QStringLiteral("a match is open without an opponent"));
    }
    if (after.connected2 && after.match == MatchIdentity::State::None) {
        fail(QStringLiteral("two players and no match"));
    }
    QJsonObject payload = opponent_payload(before, frame);
    if (play_command(frame).isNull() || payload.isEmpty() || before.match == MatchIdentity::State::None ||
        admitted(before, payload)) {
        return;
    }
    // A message of another match, or the opponent's before its opening,
    // changes nothing: not the match, its counts, the rally or a paddle.
    if (after.pointsMe != before.pointsMe || after.pointsOpponent != before.pointsOpponent ||
        after.play != before.play || after.master != before.master || after.sideOwn != before.sideOwn ||
        after.paddleLeft != before.paddleLeft || after.paddleRight != before.paddleRight ||
        after.ballPos != before.ballPos || after.startsReceived != before.startsReceived ||
        after.peerServeFollowed != before.peerServeFollowed || after.match != before.match ||
        after.matchToken != before.matchToken) {
        fail(QStringLiteral("a '%1' of match '%2' changed match '%3' (%4)")
                 .arg(play_command(frame), payload.value(QLatin1String("match")).toVariant().toString(),
                      before.matchToken,
                      before.match == MatchIdentity::State::Awaiting ? "not open yet" : "open"));
    }
}

void Invariants::after_key(const Snapshot& before, bool press) {
    const Snapshot after = Snapshot::of(window);
    if (after.pointsMe != before.pointsMe || after.pointsOpponent != before.pointsOpponent) {
        fail(QStringLiteral("a local key changed the points from %1 to %2").arg(points_text(before), points_text(after)));
    }
    check_serves(before, after, QJsonObject(), press);
    common(before, after, QJsonObject(), false, 0.0);
}

void Invariants::after_tick(const Snapshot& before, std::int64_t elapsedMs, double distance) {
    const Snapshot after = Snapshot::of(window);
    if (after.pointsMe != before.pointsMe || after.pointsOpponent != before.pointsOpponent) {
        // The own out detection: this side computes the rally, saw the ball
        // leave, ended the rally and gave the point for that side; the
        // ball's path ends on that side's exit line, however long the tick.
        const bool forMe = after.pointsMe != before.pointsMe;
        const ORIENT2D::Type side = forMe ? ORIENT2D::get_opposite(before.sideOwn) : before.sideOwn;
        if (!(before.master && before.play && !after.play && one_point(before, after) && ball_on_exit_line(side))) {
            fail(QStringLiteral("a frame tick changed the points from %1 to %2 (master:%3, play:%4, ball:%5)")
                     .arg(points_text(before), points_text(after))
                     .arg(before.master)
                     .arg(before.play)
                     .arg(text_of(after.ballPos)));
        }
    }
    // The work of a tick: the physics' hits stay within the cap, and a tick
    // of at most 100 ms never reaches it at a speed the game plays.
    const std::int64_t hits = static_cast<std::int64_t>(after.hits) - static_cast<std::int64_t>(before.hits);
    if (hits > kestrun::v5::MAX_HITS_PER_FRAME ||
        (elapsedMs <= 100 && hits >= kestrun::v5::MAX_HITS_PER_FRAME)) {
        fail(QStringLiteral("a frame tick of %1 ms took %2 hits (velocity:%3)")
                 .arg(elapsedMs)
                 .arg(hits)
                 .arg(static_cast<double>(window.playField->ball.velocity)));
    }
    // The tick is a pass of the event loop: what it runs must not open the
    // waiting dialog over a match.
    if (!before.dialogOpen && after.dialogOpen && window.playField->is_state_2_players()) {
        fail(QStringLiteral("the waiting dialog opened while two players are present"));
    }
    check_serves(before, after, QJsonObject(), false);
    common(before, after, QJsonObject(), true, distance);
}

void Invariants::common(const Snapshot& before, const Snapshot& after, const QJsonObject& frame, bool tick,
                        double distance) {
    const PlayField& field = *window.playField;
    if (!is_finite(field.ball.pos) || !is_finite(field.ball.dir) || !std::isfinite(field.ball.velocity)) {
        fail(QStringLiteral("ball not finite: pos %1, dir %2, velocity %3")
                 .arg(text_of(field.ball.pos), text_of(field.ball.dir))
                 .arg(static_cast<double>(field.ball.velocity)));
    }
    for (const float y : {after.paddleLeft, after.paddleRight}) {
        if (!(y >= -PADDLE_REACH && y <= PADDLE_REACH)) {
            fail(QStringLiteral("paddle at %1, outside [-160, 160]").arg(static_cast<double>(y)));
        }
    }
    const int rows = window.listChat->model()->rowCount();
    if (rows > kestrun::v5::Window::chatRowsMax) {
        fail(QStringLiteral("the chat list holds %1 rows, more than its %2").arg(rows).arg(kestrun::v5::Window::chatRowsMax));
    }
    check_last_chat_row(rows);
    // The match ends only by a bye or by the server's welcome to this member.
    if (before.connected2 && !after.connected2 && !is_chat(frame, "bye") && !is_welcome_to_me(frame)) {
        fail(QStringLiteral("the match against '%1' ended by a step from '%2'")
                 .arg(before.opponent, field_of(frame, "from")));
    }
    // A join from a member of another group is no newcomer of ours: it
    // changes nothing of the match.
    const bool foreignJoin = is_chat(frame, "join") && group_of(field_of(frame, "from")) != group_of(ME);
    if (foreignJoin && (after.opponent != before.opponent || after.connected2 != before.connected2 ||
                        after.play != before.play || after.master != before.master)) {
        fail(QStringLiteral("a join from '%1' of another group changed the match").arg(field_of(frame, "from")));
    }
    check_pair(before, after, frame);
    // Sides change between rallies; a start of the other player's may take
    // this side back to its side as it begins a new one.
    if (before.play && after.play && after.sideOwn != before.sideOwn &&
        after.peerServeFollowed == before.peerServeFollowed) {
        fail(QStringLiteral("this side went from %1 to %2 during a rally")
                 .arg(side_text(before.sideOwn), side_text(after.sideOwn)));
    }
    // The other player's rally was served from the side opposite ours.
    if (after.play && !after.master && after.sideServe == after.sideOwn) {
        fail(QStringLiteral("this side follows a rally served from its own side %1").arg(side_text(after.sideOwn)));
    }
    if (after.hintShown && !after.pressHeld) {
        fail(QStringLiteral("the field says it waits for the opponent's side, but no press is held"));
    }
    check_own_rally(before, after, frame);
    check_ball(before, after, tick, distance);
}

void Invariants::check_points_by_frame(const Snapshot& before, const Snapshot& after, const QJsonObject& frame) {
    const bool changed = after.pointsMe != before.pointsMe || after.pointsOpponent != before.pointsOpponent;
    if (before.connected2 != after.connected2 || before.opponent != after.opponent || before.match != after.match ||
        before.matchToken != after.matchToken) {
        // A match ended or began: whatever the opponent owed is gone.
        owedPeerServe.reset();
        if (changed && (after.pointsMe != 0 || after.pointsOpponent != 0)) {
            fail(QStringLiteral("the match changed and the points went from %1 to %2")
                     .arg(points_text(before), points_text(after)));
        }
        return;
    }
    const QString cmd = play_command(frame);
    QJsonObject payload = opponent_payload(before, frame);
    if (!admitted(before, payload)) {
        payload = QJsonObject();
    }
    const vx::net::PlayMessage msg(payload);
    if (cmd == QLatin1String("start") && after.peerServeFollowed != before.peerServeFollowed) {
        // This side follows a new rally of the opponent's: its out is owed.
        owedPeerServe = after.peerServeFollowed;
    }
    Snapshot expected = before;
    QString rule = QStringLiteral("no point changes");
    if (!payload.isEmpty() && cmd == QLatin1String("out_of_field")) {
        const std::optional<int> serve = msg.get_count(QStringLiteral("serve"));
        // An out names its side as every game writes it. One that names its
        // serve counts once, for the rally followed last; one without counts
        // while the opponent computes the rally, or once after this side
        // stopped it.
        const bool namesSide = names_side(payload);
        const bool counts = namesSide && (serve ? owedPeerServe && *serve == *owedPeerServe
                                                : !before.master && (before.play || before.peerOutPending));
        if (counts) {
            owedPeerServe.reset();
            if (!one_point(before, after)) {
                fail(QStringLiteral("the opponent's out of serve %1 (rally followed: %2) changed the points from %3 "
                                    "to %4")
                         .arg(serve ? QString::number(*serve) : QStringLiteral("none"))
                         .arg(before.peerServeFollowed)
                         .arg(points_text(before), points_text(after)));
            }
            return;
        }
        if (!namesSide) {
            rule = QStringLiteral("an out that names no side counts not");
        } else if (serve) {
            rule = QStringLiteral("an out of serve %1 while serve %2 is owed counts not")
                       .arg(*serve)
                       .arg(owedPeerServe ? QString::number(*owedPeerServe) : QStringLiteral("none"));
        } else {
            rule = QStringLiteral("an out without its serve counts not here");
        }
    } else if (cmd == QLatin1String("start") && after.peerServeFollowed != before.peerServeFollowed) {
        // A start that is played voids every serve of ours it had not seen:
        // it beat them all, and their points are taken back.
        if (const std::optional<int> seen = msg.get_count(QStringLiteral("servesSeen"))) {
            for (const kestrun::v5::RallyLedger::OwnServe& serve : before.ownServes) {
                if (serve.serve > *seen && serve.wonByUs) {
                    unsigned int& scorer = *serve.wonByUs ? expected.pointsMe : expected.pointsOpponent;
                    scorer -= scorer > 0 ? 1 : 0;
                }
            }
            rule = QStringLiteral("the start takes back the points of the serves it had not seen");
        }
    }
    if (after.pointsMe != expected.pointsMe || after.pointsOpponent != expected.pointsOpponent) {
        fail(QStringLiteral("a '%1' frame from '%2' took the points from %3 to %4, where the rules give %5: %6")
                 .arg(cmd.isEmpty() ? field_of(frame, "type") : cmd, field_of(frame, "from"), points_text(before),
                      points_text(after), points_text(expected), rule));
    }
}

void Invariants::check_pair(const Snapshot& before, const Snapshot& after, const QJsonObject& frame) const {
    // Offline the window hears nobody: what it keeps of a pair is no match.
    if (!before.connected1 || !after.connected1) {
        return;
    }
    if (after.opponent != after.listedOpponent) {
        fail(QStringLiteral("the opponent is '%1', the group's list [%2] pairs this member with '%3'")
                 .arg(after.opponent, after.firstTwo.join(u','), after.listedOpponent));
    }
    if (!after.opponent.isEmpty() && (after.opponent == ME || group_of(after.opponent) != group_of(ME))) {
        fail(QStringLiteral("the opponent '%1' is no other member of the group").arg(after.opponent));
    }
    if (after.connected2 == after.opponent.isEmpty()) {
        fail(QStringLiteral("two players (%1) but the opponent is '%2'").arg(after.connected2).arg(after.opponent));
    }
    if (after.opponent == before.opponent) {
        return;
    }
    // Only the server's welcome, a join or a bye change the list's first
    // two; an opponent present leaves only by its bye or by the welcome.
    const bool listChanged = before.firstTwo != after.firstTwo;
    const bool welcome = is_welcome_to_me(frame);
    const bool join = is_chat(frame, "join") && before.opponent.isEmpty();
    const bool bye = is_chat(frame, "bye") && (before.opponent.isEmpty() || leaver_of(frame) == before.opponent);
    if (!listChanged || !(welcome || join || bye)) {
        fail(QStringLiteral("the opponent '%1' became '%2' by a '%3' step from '%4' (list [%5] -> [%6])")
                 .arg(before.opponent, after.opponent, field_of(frame, "subType"), field_of(frame, "from"),
                      before.firstTwo.join(u','), after.firstTwo.join(u',')));
    }
}

void Invariants::check_serves(const Snapshot& before, const Snapshot& after, const QJsonObject& frame,
                              bool press) const {
    // A press before the opponent's side came serves nothing: it is held,
    // and the field says so.
    if (press && !before.play && before.connected1 && before.connected2 && !before.mayServe &&
        (after.play || !after.pressHeld || !after.hintShown)) {
        fail(QStringLiteral("a press while the sides are %1 left play:%2, held:%3, hint:%4")
                 .arg(QLatin1String(sides_text(before.sides)))
                 .arg(after.play)
                 .arg(after.pressHeld)
                 .arg(after.hintShown));
    }
    // A serve of ours comes from a press, or from the press held until the
    // sides were settled, once; while connected, never before they are.
    const bool ownServe = after.play && after.master && after.startsSent > before.startsSent &&
                          !(before.play && before.master);
    if (ownServe && ((before.connected1 && !after.mayServe) || (!press && !(before.pressHeld && !after.pressHeld)))) {
        fail(QStringLiteral("this side served from %1 by a '%2' step (sides %3, held before:%4, after:%5)")
                 .arg(side_text(after.sideServe), press ? QStringLiteral("press") : play_command(frame))
                 .arg(QLatin1String(sides_text(after.sides)))
                 .arg(before.pressHeld)
                 .arg(after.pressHeld));
    }
    // Once both know the sides, a start from this side's own side is
    // nobody's honest serve.
    QJsonObject payload = opponent_payload(before, frame);
    const vx::net::PlayMessage msg(payload);
    if (play_command(frame) == QLatin1String("start") && !payload.isEmpty() &&
        before.sides == SideSettlement::State::Settled && msg.get_orient() == before.sideOwn &&
        after.peerServeFollowed != before.peerServeFollowed) {
        fail(QStringLiteral("a start from this side's own side %1 was played while the sides were settled")
                 .arg(side_text(before.sideOwn)));
    }
}

void Invariants::check_last_chat_row(int rows) const {
    // A row costs what a short line costs, however long its text: the list
    // measures one row for all, and shows one bounded line of each.
    const vx::qt::GListView& list = *window.listChat;
    if (!list.uniformItemSizes()) {
        fail(QStringLiteral("the chat list measures its rows one by one"));
    }
    if (rows == 0) {
        return;
    }
    // It keeps no more of its line than a player can type.
    const int kept = static_cast<int>(list.model()->index(rows - 1, 0).data().toString().size());
    if (kept > kestrun::v5::Window::chatRowKeptMax) {
        fail(QStringLiteral("the last chat row keeps %1 units, more than its %2")
                 .arg(kept)
                 .arg(kestrun::v5::Window::chatRowKeptMax));
    }
    const QString shown = list.shown_text_at(rows - 1);
    const bool oneLine = std::none_of(shown.begin(), shown.end(), [](QChar c) {
        return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    });
    // A cut never leaves the first half of a character behind.
    const bool splitPair = shown.size() >= 2 && shown.back() == vx::qt::shownCutMark &&
                           shown.at(shown.size() - 2).isHighSurrogate();
    if (shown.size() > kestrun::v5::Window::chatRowShownMax || !oneLine || splitPair) {
        fail(QStringLiteral("the last chat row shows %1 units, on %2 line, of a text of %3")
                 .arg(shown.size())
                 .arg(oneLine ? "one" : "more than one")
                 .arg(window.listChat->model()->index(rows - 1, 0).data().toString().size()));
    }
}

void Invariants::check_own_rally(const Snapshot& before, const Snapshot& after, const QJsonObject& frame) {
    if (!before.master || !before.play || frame.isEmpty()) {
        return;
    }
    // Whether the opponent's start or stop had not seen our serve: by its
    // count of our starts, or without one (an older game's, or no count) by
    // the first RACE_MS of the rally's play. A count below one the opponent
    // sent before is no honest game's: the serves that one showed seen have
    // left the ledger and cross nothing.
    const QString cmd = play_command(frame);
    QJsonObject payload = frame.value(QLatin1String("payload")).toObject();
    const std::optional<int> seen = vx::net::PlayMessage(payload).get_count(QStringLiteral("servesSeen"));
    const bool unseenServeStands = seen && std::any_of(before.ownServes.begin(), before.ownServes.end(),
                                                       [&](const auto& s) { return s.serve > *seen; });
    const bool crossed = seen ? *seen < before.startsSentAtServe && unseenServeStands
                              : before.tmRally * 1000.0f < PlayField::RACE_MS;
    const QString from = field_of(frame, "from");
    const bool fromOpponent = !before.opponent.isEmpty() && from == before.opponent && admitted(before, payload);
    // A stop that had seen our serve stops it here as on the opponent's
    // screen, and a well-formed serve from the left that crossed ours from
    // the right stays here as there: else both sides would compute.
    if (fromOpponent && cmd == QLatin1String("stop") && seen && !crossed && after.play) {
        fail(QStringLiteral("a stop that had seen %1 of our starts left our rally served as start %2 running")
                 .arg(*seen)
                 .arg(before.startsSentAtServe));
    }
    const QJsonValue msTravel = payload.value(QLatin1String("msTravel"));
    const bool leftServe = payload.value(QLatin1String("orient")) == QJsonValue(QStringLiteral("LEFT")) &&
                           msTravel.isDouble() && msTravel.toDouble() >= TRAVEL_MS_MIN_PEER &&
                           msTravel.toDouble() <= TRAVEL_MS_MAX && msTravel.toDouble() == std::floor(msTravel.toDouble());
    // Unless a serve of ours from the left that it crossed as well stays.
    const bool leftServeOfOursCrossed =
        seen && std::any_of(before.ownServes.begin(), before.ownServes.end(), [&](const auto& serve) {
            return serve.serve > *seen && serve.side == ORIENT2D::LEFT;
        });
    if (fromOpponent && cmd == QLatin1String("start") && crossed && leftServe && before.sideServe == ORIENT2D::RIGHT &&
        !leftServeOfOursCrossed && (after.master || !after.play || after.sideServe != ORIENT2D::LEFT)) {
        fail(QStringLiteral("the serve from the left that crossed ours from the right (servesSeen %1, %2 s in) did "
                            "not take over: master:%3, play:%4")
                 .arg(seen ? QString::number(*seen) : QStringLiteral("none"))
                 .arg(static_cast<double>(before.tmRally))
                 .arg(after.master)
                 .arg(after.play));
    }
    if (after.master && after.play) {
        return;
    }
    // Our own outs and the local keys end it without a frame. A received
    // frame ends it as a stop that had seen our serve, as the serve from the
    // left that crossed ours from the right, or as the opponent's leaving.
    const bool stop = fromOpponent && cmd == QLatin1String("stop") && !crossed && !after.master && !after.play;
    const bool crossingServe = fromOpponent && cmd == QLatin1String("start") && crossed &&
                               before.sideServe == ORIENT2D::RIGHT && !after.master && after.play &&
                               after.sideServe == ORIENT2D::LEFT;
    // A serve from our own side that crossed our unanswered switch wins.
    const bool switchCrossed = fromOpponent && cmd == QLatin1String("start") && seen &&
                               before.sides == SideSettlement::State::AwaitingAnswer &&
                               payload.value(QLatin1String("orient")) == QJsonValue(side_text(before.sideOwn)) &&
                               !after.master && after.play && after.sideServe == before.sideOwn;
    const bool matchChanged = after.match != before.match || after.matchToken != before.matchToken;
    // The opponent left or another took its place: check_pair tells whether
    // it may. Offline the window hears nobody, and a bye or welcome it is
    // handed all the same may end what it kept of a pair.
    const bool leftByOpponent = after.opponent != before.opponent ||
                                (!before.connected1 && (is_chat(frame, "bye") || is_welcome_to_me(frame)));
    if (!stop && !crossingServe && !switchCrossed && !leftByOpponent && !matchChanged) {
        fail(QStringLiteral("a '%1' frame from '%2' ended the rally this side computes (served from %3 as start %4, "
                            "%5 s in, servesSeen %6; after: master:%7, play:%8)")
                 .arg(cmd.isEmpty() ? field_of(frame, "type") : cmd, from,
                      QString::fromStdString(ORIENT2D::to_string(before.sideServe)))
                 .arg(before.startsSentAtServe)
                 .arg(static_cast<double>(before.tmRally))
                 .arg(seen ? QString::number(*seen) : QStringLiteral("none"))
                 .arg(after.master)
                 .arg(after.play));
    }
}

void Invariants::check_ball(const Snapshot& before, const Snapshot& after, bool tick, double distance) {
    const PlayField& field = *window.playField;
    if (!after.play) {
        // The rally is over: where the ball lies no longer matters.
        reset_travel();
        return;
    }
    if (tick && after.master) {
        frameTravel = distance;
    } else if (tick) {
        slaveTravel += distance;
    } else if (after.ballPos != before.ballPos) {
        // Served or synchronised: from here on it must start inside.
        reset_travel();
    }
    const double size = field.ball.size;
    // The master finds the exit within a frame; the slave's ball travels on
    // straight from where the master last put it until the master reports.
    double allowed = size + (after.master ? frameTravel : slaveTravel);
    allowed += allowed * 1e-5;
    const double dx = std::max(0.0, std::fabs(static_cast<double>(field.ball.pos.x)) - field.right());
    const double dy = std::max(0.0, std::fabs(static_cast<double>(field.ball.pos.y)) - field.top());
    if (dx > allowed || dy > allowed) {
        fail(QStringLiteral("ball at %1 beyond the field by (%2, %3) during a rally, allowed %4 (master:%5)")
                 .arg(text_of(field.ball.pos))
                 .arg(dx)
                 .arg(dy)
                 .arg(allowed)
                 .arg(after.master));
    }
    if (dx <= size && dy <= size) {
        slaveTravel = 0.0;
    }
}

bool Invariants::ball_on_exit_line(ORIENT2D::Type side) const {
    const PlayField& field = *window.playField;
    return field.ball.pos.x == kestrun::v5::exit_line_x(field.ball, field.right() - field.left(), side);
}

}  // namespace vx::fuzz::peer
