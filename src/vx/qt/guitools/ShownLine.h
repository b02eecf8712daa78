#pragma once
// A text as a view shows it on one line of bounded length, so that laying it
// out and painting it costs no more for a long text than for a short one.

#include <QChar>
#include <QString>
#include <QStringView>

namespace vx::qt {

/// Ends a text cut for showing: "…".
inline constexpr QChar shownCutMark{u'\u2026'};
/// Stands for a line break in a text shown on one line: "↵".
inline constexpr QChar shownBreakMark{u'\u21B5'};

/// `text` on one line of at most `maxUnits` UTF-16 units (at least 1): every
/// line break (LF, CR, CR LF, VT, FF, NEL, U+2028, U+2029) shows as "↵", and
/// a line longer than that shows its first `maxUnits` - 1 units (one less
/// where the last would be the first half of a surrogate pair) and "…". Only
/// the part shown is read, so the cost does not grow with the text.
QString shown_line(QStringView text, int maxUnits);

/// `text` kept to at most `maxUnits` UTF-16 units (at least 1), line breaks
/// and all: a longer text keeps its first `maxUnits` - 1 units (one less where
/// the last would be the first half of a surrogate pair) and "…".
QString kept_text(QStringView text, int maxUnits);

}  // namespace vx::qt
