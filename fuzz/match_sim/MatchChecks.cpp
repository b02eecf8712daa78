/*
 * Checks a quiet simulated match and writes its screens out as text. check_match begins with the
 * faults the simulation noted, adds what check_lists finds in the server's list, then visits each
 * member on a live link: its drawn screen, its held press and its sides, then its opponent's
 * window, and, once per mutual pair, check_pair for what both screens must agree on. Every check
 * appends one line per breach to the same QStringList instead of stopping, so one run reports all
 * breaches together. describe_screens gives one line per member to read beside them.
 */
#include "match_sim/MatchChecks.h"

#include "kestrun/v5/Ball.h"
#include "kestrun/v5/InfoTexts.h"
#include "kestrun/v5/PlayField.h"
#include "kestrun/v5/Window.h"
#include "vx/qt/GPanel.h"
#include "vx/qt/components/GLabel.h"

#include <cmath>

namespace vx::fuzz::match {

using kestrun::v5::PlayField;
using kestrun::v5::Window;
namespace ORIENT2D = vx::math::ORIENT2D;

namespace {

/// Paddles agree when they lie closer than this, in field units.
constexpr float PADDLE_TOLERANCE = 0.01f;

QString side_text(ORIENT2D::Type side) { return QString::fromStdString(ORIENT2D::to_string(side)); }

/// The member whose name is `name`, online on a live link; -1 for none.
int online_member(const SimMatch& match, const QString& name) {
    // Names from member_name are distinct, so at most one member matches; a member whose link is
    // not live counts as absent even under the right name.
    for (int m = 0; m < match.members(); ++m) {
        if (match.live(m) && member_name(m) == name) {
            return m;
        }
    }
    return -1;
}

bool in_rally(const Window& w) { return w.playField->is_state_PLAY(); }

/// What a half shows of the player `name` with `points`, as the game writes it.
QString label_of(const QString& name, unsigned int points) {
    // A throwaway Player formats the label, so the expected text follows the game's own format.
    kestrun::v5::Player player;
    player.name = name;
    player.countPoints = points;
    return player.get_display_name_points();
}

/// What the screen of `member` draws: the member's name and points over
/// the half of the own side the window keeps, the opponent's (or the points
/// alone, without one) over the other, and no ball of a rally that is over.
void check_drawn(const SimMatch& match, int member, QStringList& broken) {
    const Window& w = match.window(member);
    const PlayField& f = *w.playField;
    const QString name = member_name(member);
    // Compares what the field writes over side with expected; player only names whose half it is
    // in the message.
    const auto half = [&](const QString& player, ORIENT2D::Type side, const QString& expected) {
        if (f.text_over(side) != expected) {
            broken << QStringLiteral("%1's screen writes '%2' over the %3 half, %4's, not '%5'")
                          .arg(name, f.text_over(side), side_text(side), player, expected);
        }
    };
    half(name, f.sideOwn, label_of(name, w.me.countPoints));
    // The other half is the opposite of sideOwn; with no opponent label_of gets an empty name, and
    // 'nobody' appears only in the message.
    half(w.opponent.name.isEmpty() ? QStringLiteral("nobody") : w.opponent.name, ORIENT2D::get_opposite(f.sideOwn),
         label_of(w.opponent.name, w.opponent.countPoints));
    // The ball it draws: one of a rally in play, or the one at rest in the
    // middle of a field that never served; none of a rally that is over.
    if (f.draws_ball() && !in_rally(w) && f.ball.pos != kestrun::v5::Ball().pos) {
        broken << QStringLiteral("%1's screen draws a ball at (%2, %3), though no rally runs there")
                      .arg(name)
                      .arg(static_cast<double>(f.ball.pos.x))
                      .arg(static_cast<double>(f.ball.pos.y));
    }
}

// Used by describe_screens to say whether a screen computes or follows the rally and from which
// side it was served.
QString rally_text(const PlayField& f) {
    if (!f.is_state_PLAY()) {
        return QStringLiteral("no rally");
    }
    return (f.is_master() ? QStringLiteral("computes") : QStringLiteral("follows")) +
           QStringLiteral(" the rally served from ") + side_text(f.sideServe);
}
// A screen computes the rally when it is in play and its field is master.
bool computes(const Window& w) { return in_rally(w) && w.playField->is_master(); }

/// What the two screens of the pair `a`, `b` must agree on.
void check_pair(const SimMatch& match, int a, int b, QStringList& broken) {
    const Window& wa = match.window(a);
    const Window& wb = match.window(b);
    const PlayField& fa = *wa.playField;
    const PlayField& fb = *wb.playField;
    const QString pair = member_name(a) + QStringLiteral(" and ") + member_name(b);
    using kestrun::v5::MatchIdentity;
    // Both windows need an Open match and the same token; a mismatch in either gives one line.
    if (wa.match.get() != MatchIdentity::State::Open || wb.match.get() != MatchIdentity::State::Open ||
        wa.match.token() != wb.match.token()) {
        broken << QStringLiteral("%1 play no open match of one token: '%2' on %3's screen, '%4' on %5's")
                      .arg(pair, wa.match.token(), member_name(a), wb.match.token(), member_name(b));
    }
    if (fa.sideOwn == fb.sideOwn) {
        broken << QStringLiteral("%1 both play %2").arg(pair, side_text(fa.sideOwn));
    }
    // Scores cross over: if a shows 3:1 as own and opponent, b must show 1:3.
    if (wa.me.countPoints != wb.opponent.countPoints || wa.opponent.countPoints != wb.me.countPoints) {
        broken << QStringLiteral("%1 disagree on the score: %2:%3 on %4's screen, %5:%6 on %7's (own points first)")
                      .arg(pair)
                      .arg(wa.me.countPoints)
                      .arg(wa.opponent.countPoints)
                      .arg(member_name(a))
                      .arg(wb.me.countPoints)
                      .arg(wb.opponent.countPoints)
                      .arg(member_name(b));
    }
    // Absolute difference against PADDLE_TOLERANCE: 0.50 against 0.505 passes, 0.50 against 0.52
    // fails.
    const auto paddle = [&](const char* name, float ya, float yb) {
        if (std::fabs(ya - yb) > PADDLE_TOLERANCE) {
            broken << QStringLiteral("%1 disagree on the %2 paddle: %3 on %4's screen, %5 on %6's")
                          .arg(pair, QLatin1String(name))
                          .arg(static_cast<double>(ya))
                          .arg(member_name(a))
                          .arg(static_cast<double>(yb))
                          .arg(member_name(b));
        }
    };
    // Paddles are compared by field side, LEFT with LEFT, not as own and opponent.
    paddle("LEFT", fa.paddleLeft.pos.y, fb.paddleLeft.pos.y);
    paddle("RIGHT", fa.paddleRight.pos.y, fb.paddleRight.pos.y);
    // Disagreement on whether a rally runs is reported alone; the serve checks follow only when
    // both screens run it.
    if (in_rally(wa) != in_rally(wb)) {
        broken << QStringLiteral("%1 disagree on the rally: it runs on %2's screen only")
                      .arg(pair, member_name(in_rally(wa) ? a : b));
    } else if (in_rally(wa)) {
        // Exactly one of the two may compute: both or neither is a breach, and the serve side is
        // compared only once that holds.
        if (computes(wa) == computes(wb)) {
            broken << QStringLiteral("%1 disagree on who serves: %2 compute the rally")
                          .arg(pair, computes(wa) ? QStringLiteral("both") : QStringLiteral("neither"));
        } else if (fa.sideServe != fb.sideServe) {
            broken << QStringLiteral("%1 disagree on the serve: from %2 on %3's screen, from %4 on %5's")
                          .arg(pair, side_text(fa.sideServe), member_name(a), side_text(fb.sideServe), member_name(b));
        } else {
            // The computing screen must serve from its own side.
            const PlayField& server = computes(wa) ? fa : fb;
            if (server.sideServe != server.sideOwn) {
                broken << QStringLiteral("%1 serves from %2 but plays %3")
                              .arg(member_name(computes(wa) ? a : b), side_text(server.sideServe),
                                   side_text(server.sideOwn));
            }
        }
    }
}

/// A member's invitation, where Space put it up, says where it stands in the
/// server's list: alone with nobody to play, or behind the match of the
/// first two and whoever came before it.
void check_invitation(const Window& w, const QString& name, const QStringList& listed, QStringList& broken) {
    // Only a window showing the invitation panel is checked; any other page leaves its label
    // unchecked.
    if (w.panStacked->current_stacked_widget() != w.panInvitation) {
        return;
    }
    // indexOf gives -1 for an unlisted name, and that as well as places 0 and 1 mean nobody ahead.
    // Example: listed alice, bob, carol; carol at 2 waits behind alice and bob, bob at 1 gets the
    // plain invitation.
    const qsizetype place = listed.indexOf(name);
    const QStringList ahead = place < 2 ? QStringList() : listed.mid(0, place);
    const QString expected = ahead.isEmpty() ? kestrun::v5::texts::invitation(w.me)
                                             : kestrun::v5::texts::waiting_behind_invitation(w.me, ahead);
    if (w.labelInvitation->text() != expected) {
        broken << QStringLiteral("%1's invitation reads '%2' where the server lists '%3'")
                      .arg(name, w.labelInvitation->text(), listed.join(QLatin1String(", ")));
    }
}

/// What the server lists against the windows: each name once, each the
/// name of a window online on a live link that lists the same; a member
/// whose link died is back under its name or gone from every list.
void check_lists(const SimMatch& match, QStringList& broken) {
    // Read once so every member is checked against the same list.
    const QStringList listed = match.listed();
    for (int m = 0; m < match.members(); ++m) {
        const QString name = member_name(m);
        const auto times = listed.count(name);
        if (times > 1) {
            broken << QStringLiteral("the server lists %1 %2 times").arg(name).arg(times);
        }
        // Died yet still online without a live link means the window kept its online state after
        // the link went.
        if (match.died(m) && match.online(m) && !match.live(m)) {
            broken << QStringLiteral("%1's window never noticed that its link died").arg(name);
        }
        // A dead link passes only when the server and every live window have dropped the name.
        if (match.died(m) && !match.live(m)) {
            if (times > 0) {
                broken << QStringLiteral("%1's link died and the server still lists it").arg(name);
            }
            for (int other = 0; other < match.members(); ++other) {
                if (match.live(other) && match.window(other).roster.members().contains(name)) {
                    broken << QStringLiteral("%1's link died and %2's window still lists it")
                                  .arg(name, member_name(other));
                }
            }
        } else if (times > 0 && !match.live(m)) {
            broken << QStringLiteral("the server lists %1, who is not online").arg(name);
        }
        // The window-side checks below run only for members on a live link.
        if (!match.live(m)) {
            continue;
        }
        const Window& w = match.window(m);
        // QStringList equality is element by element, so the same names in another order also
        // count as a breach.
        if (w.roster.members() != listed) {
            broken << QStringLiteral("%1's window lists '%2', the server '%3'")
                          .arg(name, w.roster.members().join(QLatin1String(", ")), listed.join(QLatin1String(", ")));
        }
        if (!w.opponent.name.isEmpty() && !listed.contains(w.opponent.name)) {
            broken << QStringLiteral("%1 plays %2, whom the server no longer lists").arg(name, w.opponent.name);
        }
        check_invitation(w, name, listed, broken);
    }
}

}  // namespace

QStringList check_match(const SimMatch& match) {
    // The simulation's own notes lead the list, ahead of every check here.
    QStringList broken = match.faults();
    check_lists(match, broken);
    int onlineCount = 0;
    int pairedCount = 0;
    for (int m = 0; m < match.members(); ++m) {
        if (!match.live(m)) {
            continue;
        }
        ++onlineCount;
        const Window& w = match.window(m);
        const QString name = member_name(m);
        check_drawn(match, m, broken);
        // Either the held flag or the sides hint still on the field counts as a press held for
        // good.
        if (w.flagServeHeld || w.playField->textMessage == kestrun::v5::texts::sides_hint()) {
            broken << QStringLiteral("%1's press is held for good").arg(name);
        }
        if (!w.opponent.name.isEmpty() && !w.playField->sides.may_switch()) {
            broken << QStringLiteral("%1's sides are never settled").arg(name);
        }
        // An unpaired member may not be in a rally and is not counted as paired.
        if (w.opponent.name.isEmpty()) {
            if (in_rally(w)) {
                broken << QStringLiteral("%1 plays a rally without an opponent").arg(name);
            }
            continue;
        }
        ++pairedCount;
        // From here the pair is followed: the opponent must be online on a live link and name this
        // member back before anything is compared.
        const int other = online_member(match, w.opponent.name);
        if (other < 0) {
            broken << QStringLiteral("%1 plays %2, who is not online").arg(name, w.opponent.name);
            continue;
        }
        if (match.window(other).opponent.name != name) {
            broken << QStringLiteral("%1 plays %2, who plays '%3'")
                          .arg(name, w.opponent.name, match.window(other).opponent.name);
            continue;
        }
        // A screen in a rally that computes nothing needs its opponent to compute it.
        if (in_rally(w) && !computes(w) && !computes(match.window(other))) {
            broken << QStringLiteral("%1 follows a rally that nobody computes").arg(name);
        }
        // Each mutual pair reaches this line from both members; only the lower index runs
        // check_pair, so a pair's breaches are listed once.
        if (m < other) {
            check_pair(match, m, other, broken);
        }
    }
    // Example: three online and none paired is one breach; one member online alone is none.
    if (onlineCount >= 2 && pairedCount == 0) {
        broken << QStringLiteral("%1 members are online and nobody plays").arg(onlineCount);
    }
    return broken;
}

// Unlike check_match, this covers every member, offline ones and those on a dead link included.
QString describe_screens(const SimMatch& match) {
    QStringList lines;
    for (int m = 0; m < match.members(); ++m) {
        const Window& w = match.window(m);
        const PlayField& f = *w.playField;
        // Offline is tested before the link, so an offline member is never described as on a dead
        // link.
        if (!match.online(m)) {
            lines << QStringLiteral("%1: offline").arg(member_name(m)) +
                         (in_rally(w) ? QStringLiteral(", a rally of the offline game runs") : QString());
            continue;
        }
        if (!match.live(m)) {
            lines << QStringLiteral("%1: online on a dead link").arg(member_name(m));
            continue;
        }
        // Halves are named by field side here while points are own first, so a pair's two lines
        // can be read against each other.
        lines << QStringLiteral("%1: plays '%2', own side %3, points %4:%5 (own first), "
                                "'%6' over LEFT, '%7' over RIGHT, paddles LEFT %8 RIGHT %9, %10")
                     .arg(member_name(m), w.opponent.name, side_text(f.sideOwn))
                     .arg(w.me.countPoints)
                     .arg(w.opponent.countPoints)
                     .arg(f.text_over(ORIENT2D::LEFT), f.text_over(ORIENT2D::RIGHT))
                     .arg(static_cast<double>(f.paddleLeft.pos.y))
                     .arg(static_cast<double>(f.paddleRight.pos.y))
                     .arg(rally_text(f)) +
                 (w.flagServeHeld ? QStringLiteral(", a press held") : QString()) +
                 (f.textMessage.isEmpty() ? QString() : QStringLiteral(", the field says '%1'").arg(f.textMessage));
    }
    // One member per line, with no trailing newline.
    return lines.join(u'\n');
}

}  // namespace vx::fuzz::match
