#pragma once
// What must hold once a simulated match is quiet (every message delivered,
// the balls standing still): every pair is mutual; the two screens of a pair
// agree on the sides, the score, both paddles, who serves and whether a
// rally runs; no press is held for good and no switch waits for good; no
// screen is in a rally that nobody computes; every screen draws each
// player's name and points over the half that player plays, and no ball of a
// rally that is over; the server lists nobody twice and nobody whose window
// is not online, and every window lists what the server lists: a member
// whose link died is back under its name or gone from every list, and nobody
// plays an opponent the server no longer lists. What the simulation noted
// while it played (SimMatch::faults()) comes first.

#include "match_sim/SimMatch.h"

#include <QString>
#include <QStringList>

namespace vx::fuzz::match {

/// What broke, one line each; empty when everything holds.
QStringList check_match(const SimMatch& match);
/// One line per member: what its screen shows.
QString describe_screens(const SimMatch& match);

}  // namespace vx::fuzz::match
