/*
 * Checks the GDelimiter tables: the ASCII delimiter set, the sentence-ending set, the
 * wide-character set and the unions built from them. Each QString is compared with the C string or
 * array it is made from, so the two forms must stay the same whenever either one changes.
 */
#include "vx/tokenizer/GDelimiter.h"

#include <gtest/gtest.h>

#include <cstring>

using vx::GDelimiter;

TEST(GDelimiter, AsciiSetHoldsTheSlashTwice) {
    // 33 bytes with '/' counted twice means 32 distinct characters, starting with a blank and a
    // tab and ending with a backtick.
    EXPECT_EQ(std::strlen(GDelimiter::pDelimASCII), 33u);
    EXPECT_EQ(GDelimiter::sDelimAscii, QString::fromUtf8(GDelimiter::pDelimASCII));
    EXPECT_EQ(GDelimiter::sDelimAscii.count(u'/'), 2);
    EXPECT_EQ(GDelimiter::sDelimAscii.front(), u' ');
    EXPECT_EQ(GDelimiter::sDelimAscii.at(1), u'\t');
    EXPECT_EQ(GDelimiter::sDelimAscii.back(), u'`');
    for (const char c : {'"', '\'', '\\', '@', '~', '='}) {
        EXPECT_TRUE(GDelimiter::sDelimAscii.contains(QLatin1Char(c))) << c;
    }
    EXPECT_STREQ(GDelimiter::pDelimASCII_Sentence, ".!?");
    EXPECT_EQ(GDelimiter::sDelimAscii_Sentence, QStringLiteral(".!?"));
}

TEST(GDelimiter, ChineseSetAndUnions) {
    // These are the expected UTF-16 code units in table order, and each arDelimChinese entry must
    // be the UTF-8 text of exactly one of them.
    const char16_t expected[] = {0x3002, 0xFF01, 0xFF0E, 0xFF0C, 0xFF1F, 0xFF1A, 0x2026, 0xFF08,
                                 0xFF09, 0x9AD8, 0x201D, 0x300A, 0x300B, 0x201C, 0x3000};
    ASSERT_EQ(GDelimiter::arDelimChinese.size(), 15u);
    ASSERT_EQ(GDelimiter::sDelimChinese.size(), 15);
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(GDelimiter::sDelimChinese.at(i), QChar(expected[i]));
        EXPECT_EQ(QString::fromUtf8(GDelimiter::arDelimChinese[i]), QString(QChar(expected[i])));
    }
    // 33 + 15 = 48, because the union is a plain concatenation that keeps duplicates, so the slash
    // still appears twice.
    EXPECT_EQ(GDelimiter::sDelimAll.size(), 48);
    EXPECT_EQ(GDelimiter::sDelimAll, GDelimiter::sDelimAscii + GDelimiter::sDelimChinese);
    EXPECT_EQ(GDelimiter::sDelimAll.count(u'/'), 2);
    // The sentence union is the three ASCII sentence ends plus all 15 wide characters: 3 + 15 =
    // 18.
    EXPECT_EQ(GDelimiter::sDelimAll_Sentence.size(), 18);
    EXPECT_EQ(GDelimiter::sDelimAll_Sentence, QStringLiteral(".!?") + GDelimiter::sDelimChinese);
}
