// What a login's name costs the server: the name rule's check and the two
// skeletons it finds lookalikes by, for the longest name of the costliest
// characters. Paired with ICU's own calls for the same (its spoof checker's
// checks on each part, its skeleton of the name as it is and case-folded,
// and its NFC check), which the rule's table of prototypes replaces in part.

#include "pair.h"

#include "vx/net/NameRule.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/uset.h>
#include <unicode/uspoof.h>

namespace {

namespace name_rule = vx::net::name_rule;

/// 64 + 64 of U+03B0 (GREEK SMALL LETTER UPSILON WITH DIALYTIKA AND TONOS):
/// of every character a name may hold, each 64 + 64 times, the name that
/// took longest; its case folding and its decomposition both triple it.
QString costliest_name() {
    const QString part = QStringLiteral("\u03B0").repeated(name_rule::partMax);
    return part + u':' + part;
}

/// ICU configured as the rule configures it.
class IcuReference {
public:
    IcuReference() {
        UErrorCode status = U_ZERO_ERROR;
        checker.adoptInstead(uspoof_open(&status));
        uspoof_setChecks(checker.getAlias(), USPOOF_RESTRICTION_LEVEL | USPOOF_MIXED_NUMBERS | USPOOF_INVISIBLE,
                         &status);
        uspoof_setRestrictionLevel(checker.getAlias(), USPOOF_HIGHLY_RESTRICTIVE);
        allowed = uset_cloneAsThawed(uspoof_getRecommendedSet(&status));
        uset_addAll(allowed, uspoof_getInclusionSet(&status));
        uset_remove(allowed, u':');
        uset_freeze(allowed);
        uspoof_setAllowedChars(checker.getAlias(), allowed, &status);
        nfc = icu::Normalizer2::getNFCInstance(status);
    }
    ~IcuReference() { uset_close(allowed); }
    IcuReference(const IcuReference&) = delete;
    IcuReference& operator=(const IcuReference&) = delete;

    /// Whether a name is fit, and the length of its two skeletons.
    int32_t check(const QString& name) const {
        const icu::UnicodeString text(false, reinterpret_cast<const UChar*>(name.utf16()),
                                      static_cast<int32_t>(name.size()));
        UErrorCode status = U_ZERO_ERROR;
        int32_t result = uset_containsAllCodePoints(allowed, text.getBuffer(), text.length()) ? 0 : 1;
        result += nfc->isNormalized(text, status) ? 0 : 1;
        const int32_t colon = text.indexOf(u':');
        result += uspoof_check2(checker.getAlias(), text.getBuffer(), colon, nullptr, &status);
        result += uspoof_check2(checker.getAlias(), text.getBuffer() + colon + 1, text.length() - colon - 1,
                                nullptr, &status);
        icu::UnicodeString folded = text;
        folded.foldCase(U_FOLD_CASE_DEFAULT);
        icu::UnicodeString asIsSkeleton;
        icu::UnicodeString foldedSkeleton;
        uspoof_getSkeletonUnicodeString(checker.getAlias(), 0, text, asIsSkeleton, &status);
        uspoof_getSkeletonUnicodeString(checker.getAlias(), 0, folded, foldedSkeleton, &status);
        return result + asIsSkeleton.length() + foldedSkeleton.length();
    }

private:
    icu::LocalUSpoofCheckerPointer checker;
    USet* allowed = nullptr;
    const icu::Normalizer2* nfc = nullptr;
};

void BM_LoginNameCheck(benchmark::State& state) {
    const QString name = costliest_name();
    const IcuReference icu;
    // The rule's table is built at its first use, as the server does when it
    // starts.
    if (!name_rule::refusal(name).isEmpty()) {
        state.SkipWithError("the costliest name is refused");
        return;
    }
    name_rule::skeletons(name);
    vx::bench::run_pair(
        state, 20,
        [&](int) {
            const QString refusal = name_rule::refusal(name);
            const name_rule::Skeletons skeletons = name_rule::skeletons(name);
            benchmark::DoNotOptimize(refusal.size() + skeletons.asIs.size() + skeletons.folded.size());
        },
        [&](int) { benchmark::DoNotOptimize(icu.check(name)); });
}
BENCHMARK(BM_LoginNameCheck)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
