#include "vx/net/NameRule.h"

#include <QHash>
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
#include <utility>
#include <vector>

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

/// ICU's normalizer that `get` opens; ICU's data missing is fatal.
const icu::Normalizer2& opened(const icu::Normalizer2* (*get)(UErrorCode&), const char* what) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = get(status);
    if (U_FAILURE(status)) {
        no_data(what, status);
    }
    return *normalizer;
}

const icu::Normalizer2& nfc() {
    static const icu::Normalizer2& instance = opened(&icu::Normalizer2::getNFCInstance, "NFC data");
    return instance;
}

const icu::Normalizer2& nfd() {
    static const icu::Normalizer2& instance = opened(&icu::Normalizer2::getNFDInstance, "NFD data");
    return instance;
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

/// The scripts of `part`, but the common and inherited ones, each once.
QStringList scripts_of(QStringView part) {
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
    return names;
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
        // A character of several scripts, such as U+30FB, may make the
        // mix: the scripts of their own are then fewer than two.
        const QStringList scripts = scripts_of(part);
        const QString mix = scripts.size() > 1 ? QStringLiteral("the scripts ") + scripts.join(QLatin1String(" and "))
                                               : QStringLiteral("scripts");
        return QStringLiteral("mixes %1 in its %2: a group or a name keeps to one script, or to Latin with Han and "
                              "Japanese kana, Bopomofo or Hangul")
            .arg(mix, QLatin1String(which));
    }
    if (failed & USPOOF_MIXED_NUMBERS) {
        return QStringLiteral("mixes digits of several systems in its %1").arg(QLatin1String(which));
    }
    if (failed & USPOOF_INVISIBLE) {
        return QStringLiteral("has one combining mark twice on a character in its %1").arg(QLatin1String(which));
    }
    return QString();
}

/// ICU's skeleton of the one code point `codePoint`.
icu::UnicodeString icu_skeleton(UChar32 codePoint) {
    icu::UnicodeString mapped;
    UErrorCode status = U_ZERO_ERROR;
    uspoof_getSkeletonUnicodeString(spoof_checker(), 0, icu::UnicodeString(codePoint), mapped, &status);
    return U_SUCCESS(status) ? mapped : icu::UnicodeString(codePoint);
}

/// The skeletons of the characters a name may hold and of the parts they
/// decompose to, where not the character itself. ICU looks each character
/// of a text up anew, at about 0.1 µs a character, and the longest name
/// decomposes to some 500.
struct Prototypes {
    QHash<char32_t, QString> mapped;
    /// By code point: it has an entry in `mapped`.
    std::vector<bool> isMapped = std::vector<bool>(UCHAR_MAX_VALUE + 1);
    /// By code point: a name may hold it, or it is part of the decomposition
    /// of one that a name may hold; its skeleton is known.
    std::vector<bool> covered = std::vector<bool>(UCHAR_MAX_VALUE + 1);

    void add(UChar32 codePoint) {
        if (covered[static_cast<size_t>(codePoint)]) {
            return;
        }
        covered[static_cast<size_t>(codePoint)] = true;
        icu::UnicodeString prototype = icu_skeleton(codePoint);
        if (prototype != icu::UnicodeString(codePoint)) {
            mapped.insert(static_cast<char32_t>(codePoint), to_qstring(prototype));
            isMapped[static_cast<size_t>(codePoint)] = true;
        }
    }
};

const Prototypes& prototypes() {
    static const Prototypes table = [] {
        Prototypes made;
        const USet* allowed = allowed_characters();
        UErrorCode status = U_ZERO_ERROR;
        for (int32_t item = 0; item < uset_getItemCount(allowed); ++item) {
            UChar32 first = 0;
            UChar32 last = 0;
            if (uset_getItem(allowed, item, &first, &last, nullptr, 0, &status) != 0) {
                continue;
            }
            for (UChar32 codePoint = first; codePoint <= last; ++codePoint) {
                made.add(codePoint);
                const icu::UnicodeString decomposed = nfd().normalize(icu::UnicodeString(codePoint), status);
                for (int32_t i = 0; i < decomposed.length();) {
                    const UChar32 part = decomposed.char32At(i);
                    i += U16_LENGTH(part);
                    made.add(part);
                }
            }
        }
        return made;
    }();
    return table;
}

/// The skeleton of `text` as Unicode Technical Standard #39 defines it
/// (NFD, each character mapped to its prototype, NFD again, as ICU takes
/// it), without a combining dot above right after i, j or l: "alı̇ce"
/// (dotless i and a dot) and "ALİ" (whose skeleton holds an l with a dot)
/// look like "alice" and "ALI".
QString skeleton(const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString decomposed = nfd().normalize(text, status);
    const Prototypes& table = prototypes();
    QString mapped;
    mapped.reserve(2 * decomposed.length());
    const UChar* units = decomposed.getBuffer();
    const int32_t length = decomposed.length();
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 codePoint = 0;
        U16_NEXT(units, i, length, codePoint);
        const auto index = static_cast<size_t>(codePoint);
        if (table.isMapped[index]) {
            mapped += *table.mapped.constFind(static_cast<char32_t>(codePoint));
        } else if (table.covered[index]) {
            mapped.append(reinterpret_cast<const QChar*>(units + start), i - start);
        } else {
            mapped += to_qstring(icu_skeleton(codePoint));
        }
    }
    QString result = to_qstring(nfd().normalize(icu_view(mapped), status));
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
