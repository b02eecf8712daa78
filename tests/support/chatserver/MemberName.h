#pragma once
// What the test chat server takes as a member's name "group:name", how its
// texts and log lines show a name, and the skeleton by which it tells that
// two names look alike. Every Unicode property comes from ICU, so that all of
// them follow one version of the standard.

#include <QString>

namespace vx::test::member_name {

/// The most characters (code points) a group and a name may hold each.
constexpr int partMax = 64;
/// The most characters of a name that a text or a log line quotes: the
/// longest name a login can take shows whole.
constexpr int quotedMax = 2 * partMax + 1;

/// Why `name` cannot be a member's name, as the end of a sentence that
/// starts with the name ("is not group:name"); empty when it can be.
QString refusal(const QString& name);

/// `name` case-folded and mapped for confusable characters as Unicode
/// Technical Standard #39 defines: "g1:Alice" and "g1:\u0430lice" (Cyrillic
/// a) have the skeleton of "g1:alice".
QString skeleton(const QString& name);

/// `text` with every character that a name may not hold, but the comma and
/// the blank, as "\u{XXXX}": nothing that adds a line, hides or looks like a
/// blank shows as it is.
QString escaped(const QString& text);

/// The first `max` characters of `text`, and "…" after them when it is
/// longer; half a surrogate pair counts as a character of its own, and a
/// pair is never cut.
QString cut(const QString& text, int max);

/// `name` as texts and log lines quote it: cut to quotedMax characters,
/// escaped, between single quotes.
QString quoted(const QString& name);

}  // namespace vx::test::member_name
