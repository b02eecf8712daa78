#include "vx/tokenizer/GDelimiter.h"

namespace vx {

namespace {

QString join_utf8(const std::vector<const char*>& parts) {
    QString joined;
    for (const char* part : parts) {
        joined += QString::fromUtf8(part);
    }
    return joined;
}

}  // namespace

// Definition order is initialisation order within this unit: the unions must
// come after the sets they are made of.
const char* const GDelimiter::pDelimASCII = " \t{,;:./}()[]@\\+-*/%^#!?<>|&~=\"'`";
const char* const GDelimiter::pDelimASCII_Sentence = ".!?";
const QString GDelimiter::sDelimAscii = QString::fromUtf8(GDelimiter::pDelimASCII);
const QString GDelimiter::sDelimAscii_Sentence = QString::fromUtf8(GDelimiter::pDelimASCII_Sentence);
const std::vector<const char*> GDelimiter::arDelimChinese{
    "\u3002", "\uFF01", "\uFF0E", "\uFF0C", "\uFF1F", "\uFF1A", "\u2026", "\uFF08",
    "\uFF09", "\u9AD8", "\u201D", "\u300A", "\u300B", "\u201C", "\u3000",
};
const QString GDelimiter::sDelimChinese = join_utf8(GDelimiter::arDelimChinese);
const QString GDelimiter::sDelimAll = GDelimiter::sDelimAscii + GDelimiter::sDelimChinese;
const QString GDelimiter::sDelimAll_Sentence = GDelimiter::sDelimAscii_Sentence + GDelimiter::sDelimChinese;

}  // namespace vx
