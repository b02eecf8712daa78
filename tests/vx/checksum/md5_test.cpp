/*
 * Tests GMD5: digests fed through add_string, which feeds the UTF-8 byte count as 8 little-endian
 * bytes and then the bytes, against add_bytes fed the same sequence by hand; the hex texts of
 * hash_string and hash_string_x; and null data. Expected digests are fixed texts, compared as
 * given.
 */
#include "vx/checksum/GMD5.h"

#include <gtest/gtest.h>

#include <string>

using vx::checksum::GMD5;

namespace {

// Builds a byte array from small ints, each cast to char, so values above 127 such as 171 and 255
// become the matching byte.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (const int v : values) {
        out.append(static_cast<char>(v));
    }
    return out;
}

}  // namespace

TEST(GMD5, DigestsOfTheTextFeed) {
    GMD5 nothing;
    EXPECT_EQ(nothing.get_result_as_string(false), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(nothing.get_result().size(), 16);

    GMD5 abc;
    abc.add_string("abc");
    // get_result is the 16 raw digest bytes; flags 0 give plain lower-case hex, flags 6 upper case
    // with a space between bytes.
    EXPECT_EQ(GMD5::hash_string(abc.get_result(), 0), "0a0bf3f811f4e233ee4b1427c8ecf6d6");
    EXPECT_EQ(GMD5::hash_string(abc.get_result(), 6), "0A 0B F3 F8 11 F4 E2 33 EE 4B 14 27 C8 EC F6 D6");
    EXPECT_EQ(abc.get_result_as_string(true), "0A0BF3F811F4E233EE4B1427C8ECF6D6");

    // The text feed is the little-endian 64-bit byte count, then the bytes.
    GMD5 raw;
    const QByteArray feed = bytes({3, 0, 0, 0, 0, 0, 0, 0}) + "abc";
    raw.add_bytes(feed.constData(), static_cast<std::uint64_t>(feed.size()));
    EXPECT_EQ(raw.get_result(), abc.get_result());

    GMD5 empty;
    empty.add_string("");
    EXPECT_EQ(empty.get_result_as_string(false), "7dea362b3fac8e00956a4952a3d4f474");
}

TEST(GMD5, TextFeedCountsUtf8Bytes) {
    GMD5 text;
    text.add_string(QString::fromUtf8("\xc3\xa4"));  // one character, two bytes
    GMD5 raw;
    const QByteArray feed = bytes({2, 0, 0, 0, 0, 0, 0, 0}) + QByteArray("\xc3\xa4");
    raw.add_bytes(feed.constData(), static_cast<std::uint64_t>(feed.size()));
    EXPECT_EQ(text.get_result(), raw.get_result());
}

// Each add_string prefixes its own length, so splitting "abc" differently changes the digest;
// add_bytes adds no prefix, so only the byte sequence counts.
TEST(GMD5, TextBoundariesCountButByteBoundariesDoNot) {
    GMD5 abC;
    abC.add_string("ab");
    abC.add_string("c");
    GMD5 aBc;
    aBc.add_string("a");
    aBc.add_string("bc");
    EXPECT_NE(abC.get_result(), aBc.get_result());

    GMD5 bytesAbC;
    bytesAbC.add_bytes("ab", 2);
    // Reading the digest midway does not end the feed.
    EXPECT_EQ(bytesAbC.get_result_as_string(false), "187ef4436122d1cc2f40dc2b92f0eba0");
    bytesAbC.add_bytes("c", 1);
    GMD5 bytesABc;
    bytesABc.add_bytes("a", 1);
    bytesABc.add_bytes("bc", 2);
    EXPECT_EQ(bytesAbC.get_result(), bytesABc.get_result());
    EXPECT_EQ(bytesAbC.get_result_as_string(false), "900150983cd24fb0d6963f7d28e17f72");  // RFC 1321 "abc"
}

// A null pointer is skipped whatever length comes with it, leaving the digest of no input at all.
TEST(GMD5, NullDataFeedsNothing) {
    GMD5 md5;
    md5.add_bytes(nullptr, 5);
    md5.add_bytes(nullptr, 0);
    EXPECT_EQ(md5.get_result_as_string(false), "d41d8cd98f00b204e9800998ecf8427e");
}

// From the cases: the value 2 selects upper case, 4 puts a space between bytes, 1 changes nothing,
// and an empty array gives an empty text with any flags.
TEST(GMD5, HexTexts) {
    struct Case {
        QByteArray input;
        int flags;
        const char* expected;
    };
    const Case cases[] = {
        {QByteArray(), 0, ""},
        {QByteArray(), 6, ""},
        {bytes({10}), 0, "0a"},
        {bytes({10}), 2, "0A"},
        {bytes({10}), 4, "0a"},
        {bytes({10}), 6, "0A"},
        {bytes({1, 171, 255}), 4, "01 ab ff"},
        {bytes({1, 171, 255}), 1, "01abff"},  // bits without meaning change nothing
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GMD5::hash_string(c.input, c.flags), c.expected) << "flags " << c.flags;
    }

    // The bool form: true gives upper case with spaces, the same as flags 6.
    EXPECT_EQ(GMD5::hash_string_x(bytes({1, 171}), false), "01ab");
    EXPECT_EQ(GMD5::hash_string_x(bytes({1, 171}), true), "01 AB");
    EXPECT_EQ(GMD5::hash_string_x(QByteArray(), true), "");
}
