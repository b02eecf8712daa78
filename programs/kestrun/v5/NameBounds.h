#pragma once
// How long a member's name may be, and how the game shows a name another
// member or server sent, whatever its length.

#include "vx/net/NameRule.h"

#include <QString>
#include <QStringView>

namespace kestrun::v5 {

/// A server takes a group and a name of at most this many characters (code
/// points) each.
inline constexpr int namePartMax = vx::net::name_rule::partMax;

/// "group:name" of two parts at the bound, each character two UTF-16 units.
inline constexpr int shownNameMax = 2 * namePartMax * 2 + 1;

/// `name` ("group:name", or any part of one) on one line of at most
/// `shownNameMax` units, for the screen and the log: a name that another
/// server let through costs no more than one at the bound.
QString shown_name(QStringView name);

}  // namespace kestrun::v5
