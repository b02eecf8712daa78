#include "vx/net/NameRule.h"

#include <QStringList>
#include <QtGlobal>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>
#include <unicode/uset.h>
#include <unicode/uspoof.h>
#include <unicode/utf16.h>

#include <array>

namespace vx::net::name_rule {

namespace {

const UChar* units(QStringView text) { return reinterpret_cast<const UChar*>(text.utf16()); }

/// A read-only ICU view of `text`, sharing its characters.
icu::UnicodeString icu_view(QStringView text) {
    return icu::UnicodeString(false, units(text), static_cast<int32_t>(text.size()));
}

QString to_qstring(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

/// Calls `visit` with each code point of `text`; stops early when `visit`
/// returns false.
template <typename Visit>
void for_each_code_point(QStringView text, Visit visit) {
    const UChar* data = units(text);
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 codePoint = 0;
        U16_NEXT(data, i, length, codePoint);
        if (!visit(codePoint)) {
            return;
        }
    }
}

[[noreturn]] void no_data(const char* what, UErrorCode status) {
    qFatal("ICU's %s cannot be opened: %s", what, u_errorName(status));
}

const icu::Normalizer2& nfc() {
    static const icu::Normalizer2* const instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* opened = icu::Normalizer2::getNFCInstance(status);
        if (U_FAILURE(status)) {
            no_data("NFC data", status);
        }
        return opened;
    }();
    return *instance;
}

/// The profile's characters: those UTS #39 allows in identifiers, and those
/// it lists for names (its inclusion set), but the separator ':'.
const USet* allowed_characters() {
    static const USet* const set = [] {
        UErrorCode status = U_ZERO_ERROR;
        USet* made = uset_cloneAsThawed(uspoof_getRecommendedSet(&status));
        if (U_FAILURE(status)) {
            no_data("identifier profile", status);
        }
        uset_addAll(made, uspoof_getInclusionSet(&status));
        uset_remove(made, u':');
        uset_freeze(made);
        return made;
    }();
    return set;
}

/// Checks a group or a name for its mix of scripts, digits of several
/// systems and a combining mark twice in a row; also takes skeletons. A
/// configured checker is safe to share between threads.
const USpoofChecker* spoof_checker() {
    static const icu::LocalUSpoofCheckerPointer checker([] {
        UErrorCode status = U_ZERO_ERROR;
        USpoofChecker* opened = uspoof_open(&status);
        uspoof_setChecks(opened, USPOOF_RESTRICTION_LEVEL | USPOOF_MIXED_NUMBERS | USPOOF_INVISIBLE, &status);
        uspoof_setRestrictionLevel(opened, USPOOF_HIGHLY_RESTRICTIVE);
        uspoof_setAllowedChars(opened, allowed_characters(), &status);
        if (U_FAILURE(status)) {
            no_data("spoof checker", status);
        }
        return opened;
    }());
    return checker.getAlias();
}

/// "U+2800 BRAILLE PATTERN BLANK", or for a code point without a name
/// "<control-000A>", "<unassigned-0378>" and the like.
QString character_name(UChar32 codePoint) {
    std::array<char, 128> name{};
    UErrorCode status = U_ZERO_ERROR;
    u_charName(codePoint, U_EXTENDED_CHAR_NAME, name.data(), static_cast<int32_t>(name.size()), &status);
    const QString text = QString::fromLatin1(name.data());
    if (text.startsWith(u'<')) {
        return text;
    }
    return QStringLiteral("U+%1 %2")
        .arg(QString::number(static_cast<uint>(codePoint), 16).toUpper().rightJustified(4, u'0'), text);
}

/// The scripts of `part`, but the common and inherited ones, each once, as
/// "Greek and Latin".
QString scripts_of(QStringView part) {
    QStringList names;
    for_each_code_point(part, [&names](UChar32 codePoint) {
        UErrorCode status = U_ZERO_ERROR;
        const UScriptCode script = uscript_getScript(codePoint, &status);
        const QString name = QString::fromLatin1(uscript_getName(script));
        if (script != USCRIPT_COMMON && script != USCRIPT_INHERITED && !names.contains(name)) {
            names << name;
        }
        return true;
    });
    return names.join(QLatin1String(" and "));
}

/// Why the group or the name `part` fails its checks as a whole; empty when
/// it passes them.
QString part_refusal(QStringView part, const char* which) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t failed =
        uspoof_check2(spoof_checker(), units(part), static_cast<int32_t>(part.size()), nullptr, &status);
    if (U_FAILURE(status)) {
        return QStringLiteral("cannot be checked: %1").arg(QString::fromLatin1(u_errorName(status)));
    }
    if (failed & USPOOF_RESTRICTION_LEVEL) {
        return QStringLiteral("mixes the scripts %1 in its %2: a group or a name keeps to one script, or to Latin "
                              "with Han and Japanese kana, Bopomofo or Hangul")
            .arg(scripts_of(part), QLatin1String(which));
    }
    if (failed & USPOOF_MIXED_NUMBERS) {
        return QStringLiteral("mixes digits of several systems in its %1").arg(QLatin1String(which));
    }
    if (failed & USPOOF_INVISIBLE) {
        return QStringLiteral("has one combining mark twice on a character in its %1").arg(QLatin1String(which));
    }
    return QString();
}

/// The skeleton of `text` (in NFD), without a combining dot above right
/// after i, j or l: "alı̇ce" (dotless i and a dot) and "ALİ" (whose skeleton
/// holds an l with a dot) look like "alice" and "ALI".
QString skeleton(const icu::UnicodeString& text) {
    icu::UnicodeString mapped;
    UErrorCode status = U_ZERO_ERROR;
    uspoof_getSkeletonUnicodeString(spoof_checker(), 0, text, mapped, &status);
    QString result = to_qstring(U_SUCCESS(status) ? mapped : text);
    for (qsizetype i = 1; i < result.size(); ++i) {
        const char16_t before = result.at(i - 1).unicode();
        if (result.at(i) == QChar(0x0307) && (before == u'i' || before == u'j' || before == u'l')) {
            result.remove(i--, 1);
        }
    }
    return result;
}

}  // namespace

bool may_hold(char32_t codePoint) { return uset_contains(allowed_characters(), static_cast<UChar32>(codePoint)); }

QString normal_form(QStringView text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString normal = nfc().normalize(icu_view(text), status);
    return U_SUCCESS(status) ? to_qstring(normal) : text.toString();
}

qsizetype code_points(QStringView text) {
    qsizetype count = 0;
    for_each_code_point(text, [&count](UChar32) {
        ++count;
        return true;
    });
    return count;
}

QString refusal(const QString& name) {
    const qsizetype colon = name.indexOf(u':');
    if (colon <= 0 || colon == name.size() - 1 || name.indexOf(u':', colon + 1) >= 0) {
        return QStringLiteral("is not group:name");
    }
    const QStringView group = QStringView(name).left(colon);
    const QStringView own = QStringView(name).mid(colon + 1);
    if (code_points(group) > partMax || code_points(own) > partMax) {
        return QStringLiteral("has a group or a name of more than %1 characters").arg(partMax);
    }
    UChar32 unfit = U_SENTINEL;
    for_each_code_point(name, [&unfit](UChar32 codePoint) {
        if (codePoint == u':' || may_hold(static_cast<char32_t>(codePoint))) {
            return true;
        }
        unfit = codePoint;
        return false;
    });
    if (unfit != U_SENTINEL) {
        return QStringLiteral("holds %1, which no name may hold").arg(character_name(unfit));
    }
    // Only checked: the game compares "from" and "to" with the very text it
    // logged in with, so the server never writes a name anew.
    UErrorCode status = U_ZERO_ERROR;
    if (!nfc().isNormalized(icu_view(name), status) || U_FAILURE(status)) {
        return QStringLiteral("is not in the composed form NFC");
    }
    const QString groupRefusal = part_refusal(group, "group");
    return groupRefusal.isEmpty() ? part_refusal(own, "name") : groupRefusal;
}

Skeletons skeletons(const QString& name) {
    const icu::UnicodeString asIs = icu_view(name);
    icu::UnicodeString folded = asIs;
    folded.foldCase(U_FOLD_CASE_DEFAULT);
    Skeletons result;
    result.asIs = skeleton(asIs);
    result.folded = folded == asIs ? result.asIs : skeleton(folded);
    return result;
}

}  // namespace vx::net::name_rule
