#include "vx/qt/guitools/ShownLine.h"

#include <algorithm>
#include <utility>

namespace vx::qt {

namespace {

bool is_line_break(QChar c) {
    switch (c.unicode()) {
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

/// Ends a text that is longer than `max` units with the cut mark, never
/// between the two halves of a surrogate pair.
QString cut_to(QString text, qsizetype max) {
    text.truncate(max - 1);
    if (!text.isEmpty() && text.back().isHighSurrogate()) {
        text.chop(1);
    }
    return text + shownCutMark;
}

}  // namespace

QString shown_line(QStringView text, int maxUnits) {
    const qsizetype max = std::max(maxUnits, 1);
    QString shown;
    shown.reserve(std::min(text.size(), max));
    qsizetype next = 0;
    while (next < text.size() && shown.size() < max) {
        const QChar c = text[next++];
        if (!is_line_break(c)) {
            shown += c;
            continue;
        }
        // CR LF is one break.
        if (c == u'\r' && next < text.size() && text[next] == u'\n') {
            ++next;
        }
        shown += shownBreakMark;
    }
    if (next == text.size()) {
        return shown;
    }
    return cut_to(std::move(shown), max);
}

QString kept_text(QStringView text, int maxUnits) {
    const qsizetype max = std::max(maxUnits, 1);
    if (text.size() <= max) {
        return text.toString();
    }
    return cut_to(text.left(max).toString(), max);
}

}  // namespace vx::qt
