#include "vx/qt/guitools/ShownLine.h"

#include <algorithm>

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
    shown.truncate(max - 1);
    if (!shown.isEmpty() && shown.back().isHighSurrogate()) {
        shown.chop(1);
    }
    return shown + shownCutMark;
}

}  // namespace vx::qt
