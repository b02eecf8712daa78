// The rule for a member's name, fed the name a peer logs in with: as UTF-8,
// and as raw UTF-16 units (lone surrogate halves among them). A name the
// rule takes holds only characters it may hold, in NFC, within its bound;
// normalizing twice changes nothing; a name looks like itself.

#include "fuzz_support.h"

#include "vx/net/NameRule.h"

#include <QChar>
#include <QStringView>

#include <cstdlib>

namespace name_rule = vx::net::name_rule;

namespace {

void check(const QString& name) {
    const QString normal = name_rule::normal_form(name);
    if (name_rule::normal_form(normal) != normal) {
        std::abort();
    }
    const name_rule::Skeletons skeletons = name_rule::skeletons(name);
    if (!name_rule::look_alike(skeletons, name_rule::skeletons(name))) {
        std::abort();
    }
    if (!name_rule::refusal(name).isEmpty()) {
        return;
    }
    const qsizetype colon = name.indexOf(u':');
    if (colon <= 0 || name.count(u':') != 1 || normal != name ||
        name_rule::code_points(QStringView(name).left(colon)) > name_rule::partMax ||
        name_rule::code_points(QStringView(name).mid(colon + 1)) > name_rule::partMax) {
        std::abort();
    }
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t codePoint = name.at(i).unicode();
        if (name.at(i).isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(name.at(i), name.at(i + 1));
            ++i;
        }
        if (codePoint != u':' && !name_rule::may_hold(codePoint)) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vx::fuzz::quiet_start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check(QString::fromUtf8(vx::fuzz::bytes_of(data, size)));
    check(vx::fuzz::utf16_units_of(data, size));
    return 0;
}
