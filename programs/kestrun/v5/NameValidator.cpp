#include "kestrun/v5/NameValidator.h"

#include "kestrun/v5/NameBounds.h"

#include <QChar>

#include <algorithm>
#include <iterator>
#include <utility>

namespace kestrun::v5 {

namespace {

/// The default-ignorable code points that are neither format characters nor
/// unassigned, which the category test below already refuses.
constexpr std::pair<char32_t, char32_t> ignorableRanges[] = {
    {0x034F, 0x034F}, {0x115F, 0x1160}, {0x17B4, 0x17B5}, {0x180B, 0x180D}, {0x180F, 0x180F},
    {0x3164, 0x3164}, {0xFE00, 0xFE0F}, {0xFFA0, 0xFFA0}, {0xE0100, 0xE01EF},
};

bool is_refused(char32_t cp) {
    if (cp == U',' || cp == U':' || QChar::isNonCharacter(cp)) {
        return true;
    }
    switch (QChar::category(cp)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        break;
    }
    return std::any_of(std::begin(ignorableRanges), std::end(ignorableRanges),
                       [cp](const auto& range) { return range.first <= cp && cp <= range.second; });
}

/// The first `max` code points of `text`.
QString first_code_points(QString text, int max) {
    qsizetype units = 0;
    for (int n = 0; n < max && units < text.size(); ++n) {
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
        // A lone surrogate half is refused with its category.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            if (!is_refused(QChar::surrogateToUcs4(c, text[i + 1]))) {
                kept += c;
                kept += text[i + 1];
            }
            ++i;
        } else if (!is_refused(c.unicode())) {
            kept += c;
        }
    }
    // Dropping a character may let its neighbours compose: NFC comes after.
    return first_code_points(kept.normalized(QString::NormalizationForm_C), namePartMax);
}

QValidator::State NameValidator::validate(QString& input, int& pos) const {
    QString kept = kept_name(input);
    if (kept != input) {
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
