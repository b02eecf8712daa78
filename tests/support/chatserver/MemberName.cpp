#include "chatserver/MemberName.h"

#include <QStringView>
#include <QtGlobal>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>
#include <unicode/utf16.h>

namespace vx::test::member_name {

namespace {

/// What makes a character unfit for a name.
enum class Flaw {
    none,
    /// Line breaks, tabs, bidirectional overrides, zero-width characters
    /// and the like, and half a surrogate pair, which is no character.
    controlOrFormat,
    /// ',' and every space: a member list separates names by ", ".
    separator,
    /// Shown as nothing at all, such as U+034F or U+FE0F.
    ignorable,
    nonCharacter,
    privateUse,
    unassigned,
};

Flaw flaw_of(UChar32 codePoint) {
    switch (u_charType(codePoint)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
        return Flaw::controlOrFormat;
    case U_SPACE_SEPARATOR:
        return Flaw::separator;
    case U_PRIVATE_USE_CHAR:
        return Flaw::privateUse;
    default:
        break;
    }
    if (codePoint == u',') {
        return Flaw::separator;
    }
    if (u_hasBinaryProperty(codePoint, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) {
        return Flaw::ignorable;
    }
    // Before the unassigned ones, which include most non-characters.
    if (u_hasBinaryProperty(codePoint, UCHAR_NONCHARACTER_CODE_POINT)) {
        return Flaw::nonCharacter;
    }
    return u_charType(codePoint) == U_UNASSIGNED ? Flaw::unassigned : Flaw::none;
}

QString why(Flaw flaw) {
    switch (flaw) {
    case Flaw::controlOrFormat:
        return QStringLiteral("holds a control or format character");
    case Flaw::separator:
        return QStringLiteral("holds a comma or a space");
    case Flaw::ignorable:
        return QStringLiteral("holds a default-ignorable character");
    case Flaw::nonCharacter:
        return QStringLiteral("holds a non-character");
    case Flaw::privateUse:
        return QStringLiteral("holds a private-use character");
    case Flaw::unassigned:
        return QStringLiteral("holds an unassigned code point");
    case Flaw::none:
        break;
    }
    return QString();
}

const UChar* units(QStringView text) { return reinterpret_cast<const UChar*>(text.utf16()); }

/// Calls `visit` with each code point of `text` and the offset after it;
/// stops early when `visit` returns false.
template <typename Visit>
void for_each_code_point(QStringView text, Visit visit) {
    const UChar* data = units(text);
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 codePoint = 0;
        U16_NEXT(data, i, length, codePoint);
        if (!visit(codePoint, i)) {
            return;
        }
    }
}

qsizetype code_points(QStringView text) {
    qsizetype count = 0;
    for_each_code_point(text, [&count](UChar32, int32_t) {
        ++count;
        return true;
    });
    return count;
}

/// A read-only ICU view of `text`, sharing its characters.
icu::UnicodeString icu_view(const QString& text) {
    return icu::UnicodeString(false, units(text), static_cast<int32_t>(text.size()));
}

QString to_qstring(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

const icu::Normalizer2& nfc() {
    static const icu::Normalizer2* const instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* opened = icu::Normalizer2::getNFCInstance(status);
        if (U_FAILURE(status)) {
            qFatal("ICU's NFC data cannot be opened: %s", u_errorName(status));
        }
        return opened;
    }();
    return *instance;
}

const USpoofChecker* spoof_checker() {
    static const icu::LocalUSpoofCheckerPointer checker([] {
        UErrorCode status = U_ZERO_ERROR;
        USpoofChecker* opened = uspoof_open(&status);
        if (U_FAILURE(status)) {
            qFatal("ICU's confusable data cannot be opened: %s", u_errorName(status));
        }
        return opened;
    }());
    return checker.getAlias();
}

}  // namespace

QString refusal(const QString& name) {
    const qsizetype colon = name.indexOf(u':');
    if (colon <= 0 || colon == name.size() - 1 || name.indexOf(u':', colon + 1) >= 0) {
        return QStringLiteral("is not group:name");
    }
    if (code_points(QStringView(name).left(colon)) > partMax ||
        code_points(QStringView(name).mid(colon + 1)) > partMax) {
        return QStringLiteral("has a group or a name of more than %1 characters").arg(partMax);
    }
    Flaw flaw = Flaw::none;
    for_each_code_point(name, [&flaw](UChar32 codePoint, int32_t) {
        flaw = flaw_of(codePoint);
        return flaw == Flaw::none;
    });
    if (flaw != Flaw::none) {
        return why(flaw);
    }
    // Only checked: the game compares "from" and "to" with the very text it
    // logged in with, so the server never writes a name anew.
    UErrorCode status = U_ZERO_ERROR;
    if (!nfc().isNormalized(icu_view(name), status) || U_FAILURE(status)) {
        return QStringLiteral("is not in the composed form NFC");
    }
    return QString();
}

QString skeleton(const QString& name) {
    icu::UnicodeString folded = icu_view(name);
    folded.foldCase(U_FOLD_CASE_DEFAULT);
    icu::UnicodeString mapped;
    UErrorCode status = U_ZERO_ERROR;
    uspoof_getSkeletonUnicodeString(spoof_checker(), 0, folded, mapped, &status);
    // ICU maps any text that is a name; the folded text stands in for one
    // that is none.
    return to_qstring(U_SUCCESS(status) ? mapped : folded);
}

QString escaped(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    int32_t start = 0;
    for_each_code_point(text, [&](UChar32 codePoint, int32_t end) {
        if (flaw_of(codePoint) != Flaw::none && codePoint != u',' && codePoint != u' ') {
            const QString hex = QString::number(static_cast<uint>(codePoint), 16).toUpper();
            shown += QStringLiteral("\\u{%1}").arg(hex.rightJustified(4, QLatin1Char('0')));
        } else {
            shown += QStringView(text).mid(start, end - start);
        }
        start = end;
        return true;
    });
    return shown;
}

QString cut(const QString& text, int max) {
    qsizetype kept = -1;
    int count = 0;
    int32_t before = 0;
    for_each_code_point(text, [&](UChar32, int32_t end) {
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

QString quoted(const QString& name) { return u'\'' + escaped(cut(name, quotedMax)) + u'\''; }

}  // namespace vx::test::member_name
