#include "chatserver/MemberName.h"

#include <QChar>
#include <QStringView>

namespace vx::test::member_name {

namespace {

/// Calls `visit` with each code point of `text` and the offset after it;
/// stops early when `visit` returns false.
template <typename Visit>
void for_each_code_point(QStringView text, Visit visit) {
    for (qsizetype i = 0; i < text.size();) {
        char32_t codePoint = text[i].unicode();
        ++i;
        if (QChar::isHighSurrogate(codePoint) && i < text.size() && text[i].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(static_cast<char16_t>(codePoint), text[i].unicode());
            ++i;
        }
        if (!visit(codePoint, i)) {
            return;
        }
    }
}

/// Printable ASCII, and what a name may hold.
bool shown_as_is(char32_t codePoint) {
    return (codePoint >= u' ' && codePoint <= u'~') || vx::net::name_rule::may_hold(codePoint);
}

}  // namespace

QString escaped(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    qsizetype start = 0;
    for_each_code_point(text, [&](char32_t codePoint, qsizetype end) {
        if (shown_as_is(codePoint)) {
            shown += QStringView(text).mid(start, end - start);
        } else {
            const QString hex = QString::number(static_cast<uint>(codePoint), 16).toUpper();
            shown += QStringLiteral("\\u{%1}").arg(hex.rightJustified(4, QLatin1Char('0')));
        }
        start = end;
        return true;
    });
    return shown;
}

QString cut(const QString& text, int max) {
    qsizetype kept = -1;
    int count = 0;
    qsizetype before = 0;
    for_each_code_point(text, [&](char32_t, qsizetype end) {
        if (count == max) {
            kept = before;
            return false;
        }
        ++count;
        before = end;
        return true;
    });
    return kept < 0 ? text : text.left(kept) + QStringLiteral("…");
}

QString quoted(const QString& name) {
    const QString kept = cut(name, quotedMax);
    // The "…" of a cut name is the server's own, shown as it is.
    const QString shown = kept.size() == name.size() ? escaped(name) : escaped(kept.chopped(1)) + u'…';
    return u'\'' + shown + u'\'';
}

}  // namespace vx::test::member_name
