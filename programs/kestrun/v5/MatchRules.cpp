#include "kestrun/v5/MatchRules.h"

#include <algorithm>
#include <limits>

namespace kestrun::v5 {

namespace {

/// The group of a "group:name"; empty when the name has no group.
QStringView group_of(const QString& member) {
    const qsizetype colon = member.indexOf(u':');
    return colon < 0 ? QStringView() : QStringView(member).left(colon);
}

}  // namespace

void GroupRoster::clear() {
    group.clear();
    list.clear();
    listed.clear();
}

void GroupRoster::on_welcome(const QString& user, const std::vector<QString>& present) {
    clear();
    group = group_of(user).toString();
    for (const QString& member : present) {
        if (member != user) {
            on_join(member);
        }
    }
    // Those present joined before us, whatever order the list gives us in:
    // every other member appends us on our join.
    on_join(user);
}

bool GroupRoster::on_join(const QString& member) {
    if (group.isEmpty() || group_of(member) != group || listed.contains(member)) {
        return false;
    }
    list.append(member);
    listed.insert(member);
    return true;
}

bool GroupRoster::on_bye(const QString& member) {
    if (!listed.remove(member)) {
        return false;
    }
    list.removeOne(member);
    return true;
}

QString GroupRoster::opponent_of(const QString& user) const {
    if (list.size() < 2) {
        return QString();
    }
    if (list.at(0) == user) {
        return list.at(1);
    }
    return list.at(1) == user ? list.at(0) : QString();
}

bool GroupRoster::tells_sides(const QString& user) const { return list.size() >= 2 && list.at(0) == user; }

void RallyLedger::count_start(bool remote) {
    // A flood of starts stops counting at the top.
    int& count = remote ? startsReceived : startsSent;
    count = std::min(count, std::numeric_limits<int>::max() - 1) + 1;
}

void RallyLedger::on_own_serve(vx::math::ORIENT2D::Type side) {
    startsSentAtServe = startsSent;
    sideOwnServe = side;
    ownServeWonByUs.reset();
    peerOutPending = false;
}

void RallyLedger::on_peer_serve() {
    peerServeFollowed = startsReceived;
    peerOutOwed = true;
    peerOutPending = false;
}

bool RallyLedger::takes_peer_out(int serve) {
    if (!peerOutOwed || serve != peerServeFollowed) {
        return false;
    }
    peerOutOwed = false;
    peerOutPending = false;
    return true;
}

}  // namespace kestrun::v5
