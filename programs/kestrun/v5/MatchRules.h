#pragma once
// What two games must agree on, settled by rules each computes from the
// messages both see, never by timing or by which message came first. The
// server keeps each member's messages in order, but messages of two members
// may cross on their way.
//
// Pairs. Every member keeps its group's list: the members of the server's
// welcome, in its order (the order they logged in), with the own name last,
// then each join appended and each bye removed. The first two of that list
// play each other; everyone else waits. Every member computes the same pairs
// from the same list: a pair is mutual, nobody has two opponents, an arrival
// never breaks a match, a departure breaks only the leaver's, and when one
// of the two players leaves, the next member in the list takes its place.
//
// Matches. A pair's match has a token both screens know. The member that
// tells its side opens each match with a fresh token: its "orientation"
// carries "match" and "opens" (the member it opens with). Every play message
// of the match carries "match", and a game sends play messages only while
// its match is open: never alone, so that a message without "match" is
// always an earlier version's. The other member takes nothing of its
// opponent's until an opening that names it arrives, adopts its token, and
// sends nothing of its own before; a later opening that names it replaces
// the match (one member's messages stay in order, so the last opening is
// the current one). A message that names another match (an older match, or
// one of an earlier login under the same name) changes nothing: it is not
// even counted. A message that names no match is an earlier version's and
// is taken as before; so is every message of a match opened without a
// token.
//
// Paddles. Each player's messages carry its paddle's position: a key step
// with "pos" and "side", like a drag's "setPos"; the opening, a switch and
// the answer to a switch are each followed by the sender's "setPos", and the
// member that adopts an opening sends its own. A position that names the
// receiver's own paddle (sent before a switch arrived) is refused: the
// switch's positions line both screens up again, and a side that a received
// start or answer moves tells its paddle too. A key step without "pos",
// from an earlier version, moves the paddle by its step as before.
//
// Sides. In a pair, the earlier member of the list keeps its side and tells
// it ("orientation") as the pair forms; the later one takes the other side
// when that arrives and cannot serve before: a press is held until then. A
// switch of sides between rallies is told with "switch": true and answered
// by the other side with its own side, so both know the switch arrived. A
// start of the other player from this side's own side is refused, unless it
// crossed this side's unanswered switch: then the serve wins (the other
// player refuses the switch during its rally, and every serve this side
// sent after its switch comes from the other player's own side there), this
// side takes the other side for it, the rallies of its own serves that the
// start had not seen count for nothing, and its presses wait for the
// switch's answer, which settles the sides. Only a serve from before the
// switch that the start also crossed and that beats it by the rule below
// keeps it out. An answer that agrees with this side's side is taken also
// during a rally.
//
// Serves. Each start and stop carries "servesSeen", the count of the other
// player's starts its sender had received in the match; both count every
// start by origin from the match's beginning, whatever became of it. A
// start or stop that had seen fewer starts than one of this side's serves
// crossed that serve. Of two crossing serves the one from the left stays on
// both screens, also when the other serve's rally has ended by then; so does
// one from the side the other player switched to, which crossed its switch
// (see Sides). A crossing start must beat every serve of this side it
// crossed that still stands, as each was judged against it on the other
// screen: else it is refused. One that wins takes over, and the rallies of
// every serve it had not seen, however many, count for nothing and judge no
// later start (each out already counted for them is taken back). So each
// side keeps every own serve until a start or stop of the other player
// counts it as seen: that player's later messages count it too (one
// member's messages stay in order), and none of them can cross it. No count
// of serves bounds what is kept, as any would let a long stall keep rallies
// that the winning serve voids on the other screen: each serve kept is one
// press of this side's own player, the other player's messages only remove
// them, and each match begins with none. A stop that crossed
// this side's running serve is refused; one that had seen it stops the
// rally on both screens. A start or stop without the count, from an earlier
// version of the game, is judged by the first RACE_MS of play instead.
//
// Outs. The side that serves computes its rally and reports its out, with
// "serve": the count of its own starts at that serve. An out counts on the
// other screen only for the other player's rally this side last followed,
// once, also after this side stopped that rally and served again, and by
// the side this side played in it, also after a switch since; an out of a
// serve this side refused, or of an older rally, counts on neither screen. An out without "serve" is judged as by an earlier version: only
// during the other player's rally, or once after this side stopped it
// until the next start.

#include "vx/math/orient2d.h"

#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace kestrun::v5 {

/// The group's members as every member sees them, and who plays whom.
class GroupRoster {
public:
    /// Offline: nobody is listed.
    void clear();
    /// The server's welcome to `user`, listing the members present; only
    /// members of `user`'s group count, each once, and `user` goes last.
    void on_welcome(const QString& user, const std::vector<QString>& present);
    /// Returns whether `member` was added.
    bool on_join(const QString& member);
    /// Returns whether `member` was listed.
    bool on_bye(const QString& member);
    /// The member `user` plays: the other of the list's first two, or empty.
    QString opponent_of(const QString& user) const;
    /// The members listed before `user` while it waits behind the match of
    /// the first two: the two players, then those who wait before it in
    /// the order they play. None while `user` plays, waits for a friend or
    /// is not listed.
    QStringList ahead_of(const QString& user) const;
    /// Of the two players, `user` is the one who keeps its side and tells it.
    bool tells_sides(const QString& user) const;
    const QStringList& members() const { return list; }

private:
    QString group;
    QStringList list;
    /// The names of `list`, so that a long welcome costs no quadratic look-ups.
    QSet<QString> listed;
};

/// Who plays left: settled before this side may serve.
class SideSettlement {
public:
    enum class State {
        /// Both sides know who plays left (or no match runs).
        Settled,
        /// The later member of a new pair waits for the other's side.
        AwaitingTheirs,
        /// This side switched and waits for the answer; it may serve meanwhile,
        /// as its switch reaches the other side before its serve.
        AwaitingAnswer,
        /// A serve of the other player crossed this side's switch: which side
        /// this side plays after it only the switch's answer tells.
        AwaitingAnswerCrossed,
    };

    /// A pair forms: the member that tells its side is settled at once.
    void on_pair(bool tellsSides) {
        state = tellsSides ? State::Settled : State::AwaitingTheirs;
        answersOwed = 0;
    }
    void on_unpaired() { on_pair(true); }
    /// This side switched while paired.
    void on_own_switch() {
        state = State::AwaitingAnswer;
        ++answersOwed;
    }
    /// An answer to one of this side's switches arrived; returns whether it
    /// answers the latest. Switches that crossed settle the sides before
    /// their answers come: an answer to an earlier switch is stale.
    bool on_answer() {
        answersOwed = std::max(answersOwed - 1, 0);
        return answersOwed == 0;
    }
    /// A serve of the other player crossed this side's switch and won: this
    /// side waits for the switch's answer before it serves again.
    void on_switch_crossed() { state = State::AwaitingAnswerCrossed; }
    /// The other player's side arrived (its announcement, an answer or its
    /// own switch), or a start settled the sides.
    void on_settled() { state = State::Settled; }

    /// This side may serve.
    bool may_serve() const { return state != State::AwaitingTheirs && state != State::AwaitingAnswerCrossed; }
    /// This side may switch again: one switch at a time, so that switches
    /// that cross settle alike on both sides.
    bool may_switch() const { return state == State::Settled; }
    /// A start of the other player from this side's own side crossed our
    /// switch, which it had not seen.
    bool serve_crossed_own_switch() const { return state == State::AwaitingAnswer; }
    State get() const { return state; }

private:
    State state = State::Settled;
    /// This side's switches whose answers have not come yet.
    int answersOwed = 0;
};

/// The start messages of a match counted by origin, this side's latest serve
/// and the other player's rally this side followed last.
struct RallyLedger {
    /// Starts this side sent (its serves, a serve sent again included) and
    /// received from the other player, whatever became of them.
    int startsSent = 0;
    int startsReceived = 0;
    /// startsSent at this side's latest serve; 0 before the first.
    int startsSentAtServe = 0;
    /// The side this side's latest serve came from.
    vx::math::ORIENT2D::Type sideOwnServe = vx::math::ORIENT2D::LEFT;
    /// startsSent when this side last switched while paired.
    int startsSentAtSwitch = 0;
    /// An own serve, by its count of own starts, its side and, once its
    /// rally ended here, who won its point (true: this side).
    struct OwnServe {
        int serve = 0;
        vx::math::ORIENT2D::Type side = vx::math::ORIENT2D::LEFT;
        std::optional<bool> wonByUs;
    };
    /// The own serves that stand (no crossing serve beat them) and that the
    /// other player is not known to have seen, in serve order. A serve
    /// leaves once a start or stop of the other player counts it as seen:
    /// that player's later messages count it too, so none of them can cross
    /// it. No count bounds the list, as any would void too few rallies after
    /// a long enough stall; each entry is one press of the own player's (a
    /// dozen bytes), the other player's messages remove entries and never
    /// add one, and every match starts with an empty list.
    std::vector<OwnServe> ownServes;
    /// startsReceived at the other player's serve this side accepted last; 0
    /// for none in this match.
    int peerServeFollowed = 0;
    /// The out of that rally has not counted yet.
    bool peerOutOwed = false;
    /// The side this side played in that rally: its out is judged by it,
    /// whatever side this side switched to since.
    vx::math::ORIENT2D::Type sideOwnAtPeerServe = vx::math::ORIENT2D::LEFT;
    /// This side stopped the other player's rally, whose out counts once
    /// until the next start (for an out without "serve").
    bool peerOutPending = false;

    /// A match begins or ends: both sides count from 0.
    void reset() { *this = RallyLedger(); }
    /// One more start of this side (`remote` false) or of the other player.
    void count_start(bool remote);
    /// This side serves: its rally is the latest serve.
    void on_own_serve(vx::math::ORIENT2D::Type side);
    /// A start or stop of the other player had seen `servesSeen` of our
    /// starts: the own serves up to there leave, as nothing it sends later
    /// crosses them.
    void on_peer_saw(int servesSeen);
    /// This side, playing `sideOwn`, follows the other player's latest start.
    void on_peer_serve(vx::math::ORIENT2D::Type sideOwn);
    /// The rally of this side's latest serve ended here with a point.
    void on_own_point(bool wonByUs);
    /// Removes and returns the own serves after `servesSeen`: a winning
    /// serve that had seen no more crossed them all, and they stand no more.
    std::vector<OwnServe> take_back_after(int servesSeen);
    /// The side of the first own serve after `servesSeen` (up to the serve
    /// counted `upTo`) that beats a crossing start from `peerSide`: one
    /// from the left beats one from the right, and one from the peer's side
    /// was sent before the peer's switch reached this side, and crossed it.
    std::optional<vx::math::ORIENT2D::Type> crossed_serve_that_beats(
        int servesSeen, vx::math::ORIENT2D::Type peerSide, int upTo = std::numeric_limits<int>::max()) const;
    /// A start or stop of the other player that had seen `servesSeen` of our
    /// starts was sent before an own serve that still stands reached it.
    bool crossed_own_serve(int servesSeen) const { return !ownServes.empty() && ownServes.back().serve > servesSeen; }
    /// Of two crossing serves, the one from the left stays.
    static bool wins_crossing(vx::math::ORIENT2D::Type peerSide, vx::math::ORIENT2D::Type ownSide) {
        return peerSide == vx::math::ORIENT2D::LEFT && ownSide == vx::math::ORIENT2D::RIGHT;
    }
    /// Whether an out with "serve": `serve` from the other player counts
    /// here; it is then no longer owed.
    bool takes_peer_out(int serve);
};

/// Which match a pair plays, as both screens know it.
class MatchIdentity {
public:
    enum class State {
        /// No opponent: no match.
        None,
        /// The other member opens the match: nothing of its is taken but the opening.
        Awaiting,
        /// Messages of the match are taken (and, with a token, only those).
        Open,
    };
    enum class Verdict {
        Take,
        Refuse,
        /// The opening of a match (again) for this member.
        Opens,
    };

    void close();
    /// This member tells its side: opens the match with a fresh token, returned.
    QString open_own();
    /// The other member opens the match.
    void await_opening();
    /// Whether a play payload of the opponent's is taken for the match `user` plays.
    Verdict judge(const QJsonObject& payload, const QString& user) const;
    /// The opening `payload` opens the match: its token, or none from an earlier version.
    void adopt(const QJsonObject& payload);
    State get() const { return state; }
    /// This member may send play messages: only in an open match; the
    /// other player would take one without a match for an earlier version's.
    bool may_send() const { return state == State::Open; }
    /// The token of the match; empty for none.
    const QString& token() const { return current; }
    /// Tokens are drawn from a generator seeded securely per window; a
    /// simulation that replays exactly seeds it.
    void seed(quint32 value) { tokens.seed(value); }

private:
    State state = State::None;
    bool opener = false;
    QString current;
    QRandomGenerator tokens = QRandomGenerator::securelySeeded();
};

}  // namespace kestrun::v5
