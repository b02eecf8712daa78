/*
 * Tests the vx::str text helpers: bounded printf-style formatting, fill and digit-grouping number
 * texts, magnitude words, byte counts, hex dumps of byte arrays, trimming, case, line splitting,
 * substring tools, and cutting the tail of a stringstream. The expected values pin the edge cases:
 * null pointers, empty input, the 4096-byte buffer limit, the extreme 64-bit values, and a head
 * and tail sum that wraps around.
 */
#include "vx/str/strtools.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using namespace vx::str;

TEST(SprintF, FormatsIntoABoundedBuffer) {
    EXPECT_EQ(sprintF("%2.2f KB", 1.5), "1.50 KB");
    EXPECT_EQ(sprintF("%s:%lld", "id", -5LL), "id:-5");

    const std::string longText(5000, 'x');
    // The buffer is 4096 bytes, so at most 4095 characters come out, followed by the terminator.
    EXPECT_EQ(sprintF("%s", longText.c_str()), std::string(4095, 'x'));

    const char* nullFormat = nullptr;
    // A null format gives a marker text instead of being passed to the formatter.
    EXPECT_EQ(sprintF(nullFormat), "<<<sprintF,nullpointer>>>");

    const std::string tooLongFormat(4096, 'f');
    // A 4096-character format leaves no room for the terminator and gives an empty result; 4095
    // characters still pass through unchanged.
    EXPECT_EQ(sprintF(tooLongFormat.c_str()), "");
    const std::string longestFormat(4095, 'f');
    EXPECT_EQ(sprintF(longestFormat.c_str()), longestFormat);
}

TEST(NumberTexts, FillAndRealFormats) {
    EXPECT_EQ(format_fill_zero(6, 42), "000042");
    EXPECT_EQ(format_fill_zero(2, 123), "123");
    EXPECT_EQ(format_fill_zero(0, 7), "7");
    // The width counts the sign, so -5 at width 4 becomes "-005"; a wider value is never cut.
    EXPECT_EQ(format_fill_zero(4, -5), "-005");
    // Whole 64-bit values, not cut to 32 bits.
    EXPECT_EQ(format_fill_zero(3, 5000000000LL), "5000000000");
    EXPECT_EQ(format_fill_zero(2, LLONG_MIN), "-9223372036854775808");
    // Milliseconds are filled to 3 digits and microseconds to 6.
    EXPECT_EQ(format_fill_zero_milliseconds(7), "007");
    EXPECT_EQ(format_fill_zero_microseconds(1234), "001234");

    EXPECT_EQ(format_fill('*', 6, 42), "****42");
    EXPECT_EQ(format_fill('*', 2, 12345), "12345");
    EXPECT_EQ(format_fill(' ', 4, -1), "  -1");

    EXPECT_EQ(format_real(3.14159, 2, false), "3.14");
    // With zero decimals and false as the third argument, the text carries a leading space.
    EXPECT_EQ(format_real(7, 0, false), " 7");
    EXPECT_EQ(format_real(-0.125, 3, true), "-0.125");
}

TEST(NumberTexts, DigitGrouping) {
    struct Case {
        long long value;
        char separator;
        const char* text;
    };
    // Digits are grouped in threes from the right; LLONG_MIN is included because negating it would
    // overflow.
    const Case cases[] = {
        {0, ',', "0"},
        {999, ',', "999"},
        {1000, ',', "1,000"},
        {-1234567, ',', "-1,234,567"},
        {123456, '.', "123.456"},
        {LLONG_MAX, '.', "9.223.372.036.854.775.807"},
        {LLONG_MIN, '.', "-9.223.372.036.854.775.808"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_1000(c.value, c.separator), c.text) << c.value;
    }

    // Counting goes by characters from the right: "ab12cd" has six, so one separator goes before
    // the last three, giving "ab1 2cd".
    EXPECT_EQ(format_str_1000("1234567", '.'), "1.234.567");
    EXPECT_EQ(format_str_1000("123", '.'), "123");
    EXPECT_EQ(format_str_1000("", '.'), "");
    // Other characters are not looked at.
    EXPECT_EQ(format_str_1000("ab12cd", ' '), "ab1 2cd");
}

TEST(NumberTexts, MagnitudeWords) {
    // Below 1000 the number stands alone; otherwise the value is divided by the largest power of
    // 1000 not above it and truncated, so 2500000 gives "2 million" and ULLONG_MAX gives 18. With
    // false, only the word remains.
    EXPECT_EQ(format_magnitude(999, true), "999");
    EXPECT_EQ(format_magnitude(999, false), "999");
    EXPECT_EQ(format_magnitude(1000, true), "1 thousand");
    EXPECT_EQ(format_magnitude(2500000, true), "2 million");
    EXPECT_EQ(format_magnitude(2500000, false), "million");
    EXPECT_EQ(format_magnitude(999999999, true), "999 million");
    EXPECT_EQ(format_magnitude(7000000000000ULL, true), "7 trillion");
    EXPECT_EQ(format_magnitude(1000000000000000ULL, true), "1 quadrillion");
    EXPECT_EQ(format_magnitude(ULLONG_MAX, true), "18 quintillion");
}

TEST(NumberTexts, ByteCounts) {
    // A unit advances only once the value passes a whole next unit: 1e6 stays "1000.00 KB", while
    // 1.01e6 becomes "1.01 MB"; KB is the smallest unit, so 512 gives "0.50 KB".
    EXPECT_EQ(format_bytes(1500), "1.50 KB");
    EXPECT_EQ(format_bytes(1e6), "1000.00 KB");
    EXPECT_EQ(format_bytes(1e6 + 1e4), "1.01 MB");
    EXPECT_EQ(format_bytes(3e9), "3.00 GB");
    EXPECT_EQ(format_bytes(2.5e12), "2.50 TB");
    EXPECT_EQ(format_bytes_1024(512), "0.50 KB");
    EXPECT_EQ(format_bytes_1024(1048576), "1024.00 KB");
    EXPECT_EQ(format_bytes_1024(3 * 1048576.0), "3.00 MB");
    EXPECT_EQ(format_bytes_1024(2 * 1073741824.0), "2.00 GB");
    EXPECT_EQ(format_bytes_1024(3 * 1099511627776.0), "3.00 TB");
}

TEST(HexDump, ShowsHeadAndTailOrEverything) {
    const unsigned char bytes[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xAB};
    // With 10 bytes and a head and tail of 2 each, the middle six are shown as "..". When head
    // plus tail reaches the size, all bytes are shown.
    EXPECT_EQ(format_array_as_hex(bytes, 10, 2, 2), "[10] = {00 01  .. 08 AB}");
    EXPECT_EQ(format_array_as_hex(bytes, 3, 2, 2), "[3] = {00 01 02}");
    EXPECT_EQ(format_array_as_hex(bytes, 10, 5, 5), "[10] = {00 01 02 03 04 05 06 07 08 AB}");
    EXPECT_EQ(format_array_as_hex(bytes, 10, 0, 1), "[10] = { .. AB}");
    EXPECT_EQ(format_array_as_hex(bytes, 0, 2, 2), "[0] = {}");
    // A sum of head and tail that wraps around must not count as short.
    EXPECT_EQ(format_array_as_hex(bytes, 3, ULLONG_MAX, 2), "[3] = {00 01 02}");
    // A null array gives the empty form with a count of 0, whatever size is passed.
    EXPECT_EQ(format_array_as_hex(nullptr, 5, 1, 1), "[0] = {}");

    const std::vector<unsigned char> big(1234, 0xFF);
    // The count in brackets is grouped with '.' as in format_1000.
    EXPECT_EQ(format_array_as_hex(big.data(), 1234, 1, 1), "[1.234] = {FF  .. FF}");
}

TEST(TextTools, TrimTabsAndCase) {
    // Space, tab, CR, LF, \v and \f are trimmed from both ends.
    EXPECT_EQ(trim(" \t a b\r\n"), "a b");
    EXPECT_EQ(trim(" \t\v\f\r\n"), "");
    EXPECT_EQ(trim("x"), "x");
    // Bytes of multi-byte characters are not white space.
    EXPECT_EQ(trim("\xC2\xA0x\xC3\xA0"), "\xC2\xA0x\xC3\xA0");

    // Each tab becomes four spaces.
    EXPECT_EQ(replace_tab("\ta\t"), "    a    ");

    EXPECT_EQ(to_lower("AbC-Z09"), "abc-z09");
    // Only ASCII letters change; bytes above 0x7F stay as they are.
    EXPECT_EQ(to_lower("\xC3\x84\xFF"), "\xC3\x84\xFF");
    EXPECT_EQ(to_utf8(QStringLiteral("\u00e4")), "\xC3\xA4");
}

TEST(TextTools, SplitLines) {
    using Lines = std::vector<std::string>;
    const std::string text = "a\r\nb\n\nc";
    // Both CRLF and LF end a line, and a final newline adds no empty line; a lone CR is kept as
    // text. A count of -1 means no limit.
    EXPECT_EQ(split_lines(text, -1), (Lines{"a", "b", "", "c"}));
    EXPECT_EQ(split_lines("a\n", -1), (Lines{"a"}));
    EXPECT_EQ(split_lines("a\r", -1), (Lines{"a\r"}));
    EXPECT_EQ(split_lines("", -1), Lines{});
    // A count of 0 or more is the most lines returned.
    EXPECT_EQ(split_lines(text, 2), (Lines{"a", "b"}));
    EXPECT_EQ(split_lines(text, 0), Lines{});
    EXPECT_EQ(split_lines(text, 10), (Lines{"a", "b", "", "c"}));
    EXPECT_EQ(split_lines("whole", 1), (Lines{"whole"}));
}

TEST(TextTools, ContainsAndRemovePart) {
    EXPECT_TRUE(contains("abc", "bc"));
    EXPECT_FALSE(contains("abc", "cb"));
    EXPECT_TRUE(contains("abc", ""));
    EXPECT_TRUE(contains("", ""));
    EXPECT_TRUE(contains("abc", 'c'));
    EXPECT_FALSE(contains("", 'a'));

    std::string text = "abcabc";
    // The last occurrence is removed: "abcabc" loses its second "bc" and becomes "abca".
    EXPECT_TRUE(remove_part(text, "bc"));
    EXPECT_EQ(text, "abca");
    EXPECT_FALSE(remove_part(text, "x"));
    EXPECT_EQ(text, "abca");
    // An empty part counts as found but leaves the text unchanged.
    EXPECT_TRUE(remove_part(text, ""));
    EXPECT_EQ(text, "abca");
}

TEST(StreamTools, RemoveLastCharsKeepsWritingAtTheEnd) {
    std::stringstream stream;
    stream << "a, b, ";
    // The two characters really go, so str() and count_chars both see 5 characters, and later
    // writes append after them.
    remove_last_chars(stream, 2);
    stream << ".";
    EXPECT_EQ(stream.str(), "a, b.");
    EXPECT_EQ(count_chars(stream), 5u);

    // Asking to remove more characters than the stream holds (6 of 5) leaves it unchanged.
    remove_last_chars(stream, 6);
    stream << "!";
    EXPECT_EQ(stream.str(), "a, b.!");

    // Removing exactly all 6 characters empties the stream, and writing starts again from the
    // beginning.
    remove_last_chars(stream, 6);
    EXPECT_EQ(stream.str(), "");
    stream << "new";
    EXPECT_EQ(stream.str(), "new");
}
