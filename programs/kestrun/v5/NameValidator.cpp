/*
 * Filters a group or name field: kept_name drops each character name_rule::may_hold refuses,
 * keeping surrogate pairs whole, then applies NFC and cuts to namePartMax code points. validate
 * swaps in that result and moves the cursor; fixup swaps it in outright.
 */
#include "kestrun/v5/NameValidator.h"

#include "kestrun/v5/NameBounds.h"
#include "vx/net/NameRule.h"

#include <QChar>

#include <algorithm>
#include <utility>

namespace kestrun::v5 {

namespace {

/// The first `max` code points of `text`.
QString first_code_points(QString text, int max) {
    qsizetype units = 0;
    for (int n = 0; n < max && units < text.size(); ++n) {
        // A surrogate pair is one code point of two units; a trailing high half counts alone. For
        // "a😀b" with max 2: units go 0, 1, 3, so "a😀" stays.
        units += text.at(units).isHighSurrogate() && units + 1 < text.size() ? 2 : 1;
    }
    text.truncate(units);
    return text;
}

}  // namespace

NameValidator::NameValidator(QObject* parent) : QValidator(parent) {}

QString NameValidator::kept_name(QStringView text) {
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A lone surrogate half is no character: may_hold refuses it.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            if (vx::net::name_rule::may_hold(QChar::surrogateToUcs4(c, text[i + 1]))) {
                kept += c;
                kept += text[i + 1];
            }
            ++i;
        } else if (vx::net::name_rule::may_hold(c.unicode())) {
            kept += c;
        }
    }
    // Dropping a character may let its neighbours compose: NFC comes after.
    return first_code_points(vx::net::name_rule::normal_form(kept), namePartMax);
}

QValidator::State NameValidator::validate(QString& input, int& pos) const {
    QString kept = kept_name(input);
    if (kept != input) {
        // The cursor goes to the kept length of the text before it, capped at the result's size:
        // "a b" with pos 3 gives "ab" and pos 2.
        pos = std::min(static_cast<int>(kept_name(QStringView(input).left(pos)).size()),
                       static_cast<int>(kept.size()));
        input = std::move(kept);
    }
    return input.isEmpty() ? Intermediate : Acceptable;
}

void NameValidator::fixup(QString& input) const {
    input = kept_name(input);
}

}  // namespace kestrun::v5
