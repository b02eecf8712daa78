// The tokenizer. The first input byte chooses the options and the
// delimiters, the rest is the text (UTF-8, or raw UTF-16 so that lone
// surrogates come along too); every token is then walked and tested the
// ways a caller can.

#include "fuzz_support.h"

#include "vx/tokenizer/GDelimiter.h"
#include "vx/tokenizer/GTokenizer.h"

#include <set>

using vx::GDelimiter;
using vx::GTokenizer;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vx::fuzz::quiet_start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An empty input has no options byte, so it is skipped.
    if (size == 0) {
        return 0;
    }
    // Bits of the first byte: 0x01 keeps delimiters, 0x02 honours quotes, bits 2 and 3 choose the
    // delimiter set, 0x10 reads the rest as UTF-16, 0x20 reads numbers, 0x40 goes to show. Example
    // 0x16: quotes on, (0x16 >> 2) & 3 = 1 picks sDelimAll, text read as UTF-16.
    const std::uint8_t options = data[0];
    const QByteArray rest = vx::fuzz::bytes_of(data + 1, size - 1);
    const bool keepDelims = options & 0x01;
    const bool quotes = options & 0x02;
    // The UTF-16 branch takes rest.size() / 2 units, so an odd trailing byte is dropped.
    const QString text = (options & 0x10) != 0
                             ? QString(reinterpret_cast<const QChar*>(rest.constData()), rest.size() / 2)
                             : QString::fromUtf8(rest);
    static const QString delimiters[] = {GDelimiter::sDelimAscii, GDelimiter::sDelimAll,
                                         GDelimiter::sDelimAll_Sentence, QString()};
    const QString& delims = delimiters[(options >> 2) & 0x03];

    GTokenizer tokenizer(text, delims, keepDelims, quotes);
    const QString ops = QStringLiteral("+-*/^~");
    const QString brackets = QStringLiteral("{([");
    // The bound is inclusive, so tokenAt and is_WhiteSpace are also asked for the index one past
    // the last token.
    for (unsigned int i = 0; i <= tokenizer.size(); ++i) {
        const QStringView token = tokenizer.tokenAt(i);
        (void)GTokenizer::get_String(token);
        (void)tokenizer.is_WhiteSpace(i);
    }
    while (tokenizer.hasNext()) {
        // Offsets up to 2 look ahead of the current token and reach past the end on the last
        // steps.
        for (unsigned int offset = 0; offset < 3; ++offset) {
            (void)tokenizer.is_Number(offset);
            (void)tokenizer.is_RealNumber(offset);
            (void)tokenizer.is_String(offset);
            (void)tokenizer.is_One_of_these_Chars(offset, delims);
            (void)tokenizer.is_Operator(offset, ops);
            (void)tokenizer.is_Bracket_open(offset, brackets);
            (void)tokenizer.is_Bracket_close(offset, QStringLiteral("})]"));
        }
        (void)tokenizer.is_Next_Token(QStringLiteral("("));
        if (options & 0x20) {
            (void)tokenizer.nextInt();
            tokenizer.putBack();
            (void)tokenizer.nextDouble();
        } else {
            (void)tokenizer.nextToken();
        }
    }
    // Called after hasNext turned false, at the end of the walk.
    tokenizer.putBack();
    tokenizer.show(0, (options & 0x40) != 0);
    std::set<QString> distinct;
    tokenizer.fill(distinct);
    // Removing whitespace tokens can shrink size(), and tokenAt is then asked again one past the
    // new end.
    tokenizer.remove_White_Space_Token();
    (void)tokenizer.tokenAt(tokenizer.size());
    (void)GTokenizer::removeWhitespace(text);
    return 0;
}
