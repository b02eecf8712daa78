#pragma once
// How the test chat server's texts and log lines show a member's name. What
// a name may hold, and when two look alike, is the rule the game keeps to
// too (vx/net/NameRule.h).

#include "vx/net/NameRule.h"

#include <QString>

namespace vx::test::member_name {

/// The most characters (code points) a group and a name may hold each.
constexpr int partMax = vx::net::name_rule::partMax;
/// The most characters of a name that a text or a log line quotes: the
/// longest name a login can take shows whole.
constexpr int quotedMax = 2 * partMax + 1;

/// `text` with every character that is neither printable ASCII nor one a
/// name may hold as "\u{XXXX}": nothing that adds a line, hides or looks
/// like a blank shows as it is.
QString escaped(const QString& text);

/// The first `max` characters of `text`, and "…" after them when it is
/// longer; half a surrogate pair counts as a character of its own, and a
/// pair is never cut.
QString cut(const QString& text, int max);

/// `name` as texts and log lines quote it: cut to quotedMax characters,
/// escaped, between single quotes.
QString quoted(const QString& name);

}  // namespace vx::test::member_name
