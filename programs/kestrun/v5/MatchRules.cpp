/*
 * Keeps three pieces of match state. GroupRoster mirrors the own group's members in join order:
 * the first two play each other, the others queue behind them, and the first tells the sides.
 * RallyLedger counts the starts sent and received and keeps the own serves the peer has not yet
 * confirmed, so they can be taken back or checked against a crossing peer serve. MatchIdentity
 * decides whether an incoming payload belongs to the current match, either opening a match with
 * its own token or adopting the peer's.
 */
#include "kestrun/v5/MatchRules.h"

#include <algorithm>
#include <limits>

namespace kestrun::v5 {

namespace {

/// The group of a "group:name"; empty when the name has no group.
QStringView group_of(const QString& member) {
    const qsizetype colon = member.indexOf(u':');
    // The view points into member and lives only as long as it does; a name without a colon gives
    // a null view, which never equals a non-empty group.
    return colon < 0 ? QStringView() : QStringView(member).left(colon);
}

}  // namespace

void GroupRoster::clear() {
    group.clear();
    list.clear();
    listed.clear();
}

void GroupRoster::on_welcome(const QString& user, const std::vector<QString>& present) {
    // Starts from scratch, so a new welcome replaces the roster of an earlier session.
    clear();
    // A user without a group leaves group empty, and on_join then refuses everyone.
    group = group_of(user).toString();
    for (const QString& member : present) {
        // The user is skipped here, even if the server listed it, and appended last below.
        if (member != user) {
            on_join(member);
        }
    }
    // Those present joined before us, whatever order the list gives us in:
    // every other member appends us on our join.
    on_join(user);
}

bool GroupRoster::on_join(const QString& member) {
    // Members of other groups and those already listed are ignored: listed answers membership,
    // list keeps the order.
    if (group.isEmpty() || group_of(member) != group || listed.contains(member)) {
        return false;
    }
    list.append(member);
    listed.insert(member);
    return true;
}

bool GroupRoster::on_bye(const QString& member) {
    // An unknown bye changes nothing; removeOne moves everyone behind the member up one place.
    if (!listed.remove(member)) {
        return false;
    }
    list.removeOne(member);
    return true;
}

// Only the first two in join order play: with [a, b, c], a and b get each other and c gets an
// empty string.
QString GroupRoster::opponent_of(const QString& user) const {
    if (list.size() < 2) {
        return QString();
    }
    if (list.at(0) == user) {
        return list.at(1);
    }
    return list.at(1) == user ? list.at(0) : QString();
}

QStringList GroupRoster::ahead_of(const QString& user) const {
    const qsizetype place = list.indexOf(user);
    // Places 0 and 1 are the players, so only from place 2 on is anyone ahead; an unlisted user
    // (-1) also gets an empty list. With [a, b, c, d], d gets [a, b, c].
    return place < 2 ? QStringList() : list.mid(0, place);
}

bool GroupRoster::tells_sides(const QString& user) const { return list.size() >= 2 && list.at(0) == user; }

void RallyLedger::count_start(bool remote) {
    // A flood of starts stops counting at the top.
    int& count = remote ? startsReceived : startsSent;
    // The cap is applied before adding, so from INT_MAX - 1 on the count stays at INT_MAX instead
    // of overflowing.
    count = std::min(count, std::numeric_limits<int>::max() - 1) + 1;
}

void RallyLedger::on_own_serve(vx::math::ORIENT2D::Type side) {
    // A serve is keyed by the starts sent so far; its outcome stays unset until on_own_point.
    startsSentAtServe = startsSent;
    sideOwnServe = side;
    peerOutPending = false;
    ownServes.push_back({startsSentAtServe, side, std::nullopt});
}

void RallyLedger::on_own_point(bool wonByUs) {
    // The point is recorded only while the current serve is still kept; once on_peer_saw erased
    // it, the point is dropped.
    if (!ownServes.empty() && ownServes.back().serve == startsSentAtServe) {
        ownServes.back().wonByUs = wonByUs;
    }
}

namespace {

/// The first of `serves` (in serve order) after `servesSeen`.
template <typename Serves>
auto first_after(Serves& serves, int servesSeen) {
    // Serves are appended with counts that never fall, so the first one past servesSeen divides
    // the seen from the unseen.
    return std::find_if(serves.begin(), serves.end(), [&](const auto& s) { return s.serve > servesSeen; });
}

}  // namespace

void RallyLedger::on_peer_saw(int servesSeen) {
    ownServes.erase(ownServes.begin(), first_after(ownServes, servesSeen));
}

std::vector<RallyLedger::OwnServe> RallyLedger::take_back_after(int servesSeen) {
    const auto first = first_after(ownServes, servesSeen);
    std::vector<OwnServe> taken(first, ownServes.end());
    ownServes.erase(first, ownServes.end());
    return taken;
}

std::optional<vx::math::ORIENT2D::Type> RallyLedger::crossed_serve_that_beats(int servesSeen,
                                                                            vx::math::ORIENT2D::Type peerSide,
                                                                            int upTo) const {
    // Only unseen serves up to upTo are looked at; the first on the peer's side, or beating it by
    // wins_crossing, is returned.
    for (auto it = first_after(ownServes, servesSeen); it != ownServes.end() && it->serve <= upTo; ++it) {
        if (it->side == peerSide || wins_crossing(it->side, peerSide)) {
            return it->side;
        }
    }
    return std::nullopt;
}

void RallyLedger::on_peer_serve(vx::math::ORIENT2D::Type sideOwn) {
    peerServeFollowed = startsReceived;
    sideOwnAtPeerServe = sideOwn;
    peerOutOwed = true;
    peerOutPending = false;
}

bool RallyLedger::takes_peer_out(int serve) {
    // The owed out is paid at most once, and only for the start the peer serve followed.
    if (!peerOutOwed || serve != peerServeFollowed) {
        return false;
    }
    peerOutOwed = false;
    peerOutPending = false;
    return true;
}

void MatchIdentity::close() {
    state = State::None;
    opener = false;
    current.clear();
}

QString MatchIdentity::open_own() {
    close();
    state = State::Open;
    opener = true;
    // tokens' 64-bit value as 16 hex digits, padded with zeros: 0xabc becomes 0000000000000abc.
    current = QString::number(tokens.generate64(), 16).rightJustified(16, u'0');
    return current;
}

void MatchIdentity::await_opening() {
    close();
    state = State::Awaiting;
}

MatchIdentity::Verdict MatchIdentity::judge(const QJsonObject& payload, const QString& user) const {
    // With no match open or awaited, every payload is taken.
    if (state == State::None) {
        return Verdict::Take;
    }
    const QJsonValue match = payload.value(QLatin1String("match"));
    // Only a side the other member can take opens a match.
    const QJsonValue side = payload.value(QLatin1String("orient"));
    const bool orientation = payload.value(QLatin1String("cmd")) == QLatin1String("orientation") &&
                             (side == QLatin1String("LEFT") || side == QLatin1String("RIGHT"));
    // An opening names the member it opens with: an opening for a member
    // that played this opponent before reaches this one too.
    const bool opening = !opener && orientation && match.isString() && !match.toString().isEmpty() &&
                         payload.value(QLatin1String("opens")) == user;
    if (state == State::Awaiting) {
        // An earlier version opens with its side alone.
        return opening || (orientation && match.isUndefined()) ? Verdict::Opens : Verdict::Refuse;
    }
    // A new opening with another token replaces the open match; one that repeats the current token
    // falls through and is taken below.
    if (opening && match.toString() != current) {
        return Verdict::Opens;
    }
    if (match.isUndefined()) {
        return Verdict::Take;
    }
    // Otherwise only the current, non-empty token is taken.
    return !current.isEmpty() && match == current ? Verdict::Take : Verdict::Refuse;
}

void MatchIdentity::adopt(const QJsonObject& payload) {
    // close() clears opener, so this side now follows and judge accepts the peer's next opening
    // again.
    close();
    state = State::Open;
    current = payload.value(QLatin1String("match")).toString();
}

}  // namespace kestrun::v5
