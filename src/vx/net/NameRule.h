#pragma once
// The one rule for a member's name "group:name": what a group and a name may
// hold, their normal form, their bound and the skeletons by which two names
// look alike. The game's connection dialog and the test chat server both
// keep to it, so they cannot disagree; every Unicode property comes from
// ICU, so all of them follow one version of the standard.
//
// A group and a name each hold only characters of Unicode's General Security
// Profile for identifiers (UTS #39: its allowed identifier characters, and
// those it lists for use in names, such as the hyphen, the apostrophe and the
// full stop, but ':'), in NFC, and keep to scripts the standard calls highly
// restrictive: one script, or Latin with Han and Japanese kana, Bopomofo or
// Hangul.

#include <QString>
#include <QStringView>

namespace vx::net::name_rule {

/// The most characters (code points) a group and a name may hold each.
constexpr int partMax = 64;

/// A group or a name may hold `codePoint`. False for ':', which separates
/// them, for ',' and every space, which separate the names of a member list,
/// and for every character outside the profile: controls, format
/// characters, symbols such as U+2800 (braille blank) or U+FFFC, emoji,
/// unassigned code points and half a surrogate pair.
bool may_hold(char32_t codePoint);

/// `text` in the composed form NFC.
QString normal_form(QStringView text);

/// Why `name` cannot be a member's name "group:name", as the end of a
/// sentence that starts with the name ("is not group:name"); empty when it
/// can be.
QString refusal(const QString& name);

/// A name's two skeletons (UTS #39, with a dot above on i, j or l not
/// telling names apart): two names look alike when their skeletons as they
/// are meet, and when those of their case-folded forms meet. So "g1:Ian"
/// meets "g1:lan" as it is and "g1:ian" once folded.
struct Skeletons {
    QString asIs;
    QString folded;
};

/// The skeletons of a name; of a name that refusal() takes.
Skeletons skeletons(const QString& name);

/// Two names with these skeletons look alike.
inline bool look_alike(const Skeletons& a, const Skeletons& b) { return a.asIs == b.asIs || a.folded == b.folded; }

/// How many code points `text` holds; half a surrogate pair counts as one.
qsizetype code_points(QStringView text);

}  // namespace vx::net::name_rule
