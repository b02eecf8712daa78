/*
 * Tests the vx::convert helpers: UTF-8 conversion between std::string and QString, comma-separated
 * texts for QRect, QPoint and QSize with strict readers that fall back to a default, words read as
 * bool, a bounded dump of byte arrays, rounding to int, folding of compass degrees, and short
 * type-and-value descriptions of QVariants, including a GType record and a user type Qt cannot
 * turn into text.
 */
#include "vx/convert/convert.h"

#include "vx/store/GType.h"

#include <gtest/gtest.h>

#include <QPoint>
#include <QRect>
#include <QSize>

#include <climits>
#include <cmath>
#include <string>

// Named, so that Qt's name of the type is predictable.
namespace convert_test {

// A user type that Qt cannot turn into a text.
struct Opaque {
    int value = 0;
};

}  // namespace convert_test

// Declared before any use of the type's meta type.
Q_DECLARE_METATYPE(convert_test::Opaque)

using namespace vx::convert;
using convert_test::Opaque;

// to_string of a std::string stops at the first NUL byte, while to_std_string keeps a QChar(0) as
// a byte, so embedded NULs survive only in that direction.
TEST(ConvertText, Utf8BothWays) {
    EXPECT_EQ(to_string(std::string("gr\xC3\xBC\xC3\x9F")), QStringLiteral("gr\u00fc\u00df"));
    EXPECT_EQ(to_string(std::string("ab\0cd", 5)), QStringLiteral("ab"));
    EXPECT_EQ(to_std_string(QStringLiteral("\u20ac")), "\xE2\x82\xAC");
    const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    EXPECT_EQ(to_std_string(withNul), std::string("a\0b", 3));
}

// A rectangle's text is x,y,width,height; points and sizes are two numbers each.
TEST(ConvertGeometry, TextsReadBackToTheSameValue) {
    const QRect rect(10, 20, 300, 200);
    EXPECT_EQ(to_string(rect), QStringLiteral("10,20,300,200"));
    EXPECT_EQ(QRect_from_string(to_string(rect), QRect()), rect);
    EXPECT_EQ(to_string(QPoint(-3, 4)), QStringLiteral("-3,4"));
    EXPECT_EQ(QPoint_from_string(to_string(QPoint(-3, 4)), QPoint()), QPoint(-3, 4));
    EXPECT_EQ(to_string(QSize(640, 480)), QStringLiteral("640,480"));
    EXPECT_EQ(QSize_from_string(to_string(QSize(640, 480)), QSize()), QSize(640, 480));
}

// The width is right minus left plus one, worked out beyond int: INT_MAX - INT_MIN + 1 is
// 4294967296, and with left INT_MAX and right INT_MIN it is INT_MIN - INT_MAX + 1 = -4294967294,
// while the height 0 - 0 + 1 is 1.
TEST(ConvertGeometry, RectangleTextOfFarApartCornersHasTheFullSize) {
    EXPECT_EQ(to_string(QRect(QPoint(INT_MIN, INT_MIN), QPoint(INT_MAX, INT_MAX))),
              QStringLiteral("-2147483648,-2147483648,4294967296,4294967296"));
    EXPECT_EQ(to_string(QRect(QPoint(INT_MAX, 0), QPoint(INT_MIN, 0))), QStringLiteral("2147483647,0,-4294967294,1"));
}

// The reader trims blanks around numbers, skips an empty field between commas and accepts a sign;
// anything else rejects the whole text for the default: other than four numbers, inner blanks,
// hex, decimals, int overflow or an empty text.
TEST(ConvertGeometry, ReadingRectanglesFallsBackToTheDefault) {
    const QRect def(50, 50, 800, 600);
    struct Case {
        const char* text;
        QRect expected;
    };
    // The right edge is x + width - 1 and must fit an int: 2147483647 + 1 - 1 fits, 2147483647 + 2
    // - 1 does not; a bottom of 2147483647 + 3 - 1 fails; x INT_MIN with width 0 gives a right
    // edge of INT_MIN - 1, and y INT_MIN with height -1 a bottom of INT_MIN - 2.
    const Case cases[] = {
        {" 10 , 20 , 300 , 200 ", QRect(10, 20, 300, 200)},
        {"10,,20,300,200", QRect(10, 20, 300, 200)},
        {"+1,-2,3,4", QRect(1, -2, 3, 4)},
        {"10,20,300", def},
        {"10,20,300,x", def},
        {"10,20,300,200,5", def},
        {"10,20,3 0,200", def},
        {"10,20,0x10,200", def},
        {"10,20,300,2147483648", def},
        {"1.5,2,3,4", def},
        {"", def},
        // The right or bottom edge must fit an int as well.
        {"2147483647,0,1,1", QRect(QPoint(INT_MAX, 0), QPoint(INT_MAX, 0))},
        {"1,2147483647,3,1", QRect(QPoint(1, INT_MAX), QPoint(3, INT_MAX))},
        {"1,2147483647,3,3", def},
        {"2147483647,0,2,1", def},
        {"-2147483648,0,0,5", def},
        {"0,-2147483648,5,-1", def},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QRect_from_string(QString::fromUtf8(c.text), def), c.expected) << c.text;
    }
}

// Both readers need exactly two numbers; a size is read as given, so -1,2 keeps its negative
// width.
TEST(ConvertGeometry, PointsAndSizesNeedExactlyTwoNumbers) {
    const QPoint defPoint(7, 7);
    EXPECT_EQ(QPoint_from_string("1,2,3", defPoint), defPoint);
    EXPECT_EQ(QPoint_from_string("1", defPoint), defPoint);
    EXPECT_EQ(QPoint_from_string(" -5 ,6", defPoint), QPoint(-5, 6));
    EXPECT_EQ(QSize_from_string("-1,2", QSize(9, 9)), QSize(-1, 2));
    EXPECT_EQ(QSize_from_string("a,2", QSize(9, 9)), QSize(9, 9));
}

// Words are trimmed of whitespace and compared in any case; anything else, the empty text and
// inner blanks included, returns the given default, which the third loop checks for both defaults.
TEST(ConvertBool, KnownWordsInAnyCaseElseTheDefault) {
    for (const char* word : {"1", "true", "yes", "on", " YES ", "True", "\tOn\n"}) {
        EXPECT_TRUE(bool_from_string(QString::fromUtf8(word), false)) << word;
    }
    for (const char* word : {"0", "false", "no", "off", "Off", " FALSE"}) {
        EXPECT_FALSE(bool_from_string(QString::fromUtf8(word), true)) << word;
    }
    for (const char* word : {"2", "", "y", "nope", "o n"}) {
        EXPECT_TRUE(bool_from_string(QString::fromUtf8(word), true)) << word;
        EXPECT_FALSE(bool_from_string(QString::fromUtf8(word), false)) << word;
    }
}

// The dump is [count] = {...} with each byte shown as a signed char, so 0xFF reads -1. When there
// are more bytes than the limit it keeps limit/2 at each end around "...,": 12 bytes with limit 10
// show 1-5 and 8-12, limit 3 shows 1 and 12, and limits 1 and 0 keep none.
TEST(ConvertBytes, BoundedDump) {
    EXPECT_EQ(to_std_string(QByteArray("\x01\x02\x03"), 10), "[3] = {1, 2, 3}");
    EXPECT_EQ(to_std_string(QByteArray("\xFF\x01"), 10), "[2] = {-1, 1}");
    EXPECT_EQ(to_std_string(QByteArray(), 10), "[0] = {}");

    QByteArray twelve;
    for (char b = 1; b <= 12; ++b) {
        twelve.append(b);
    }
    EXPECT_EQ(to_std_string(twelve, 10), "[12] = {1, 2, 3, 4, 5, ...,8, 9, 10, 11, 12}");
    EXPECT_EQ(to_std_string(twelve, 3), "[12] = {1, ...,12}");
    EXPECT_EQ(to_std_string(twelve, 12), "[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}");
    EXPECT_EQ(to_std_string(QByteArray(5, '\x80'), 1), "[5] = {...,}");
    EXPECT_EQ(to_std_string(QByteArray(5, '\x80'), 0), "[5] = {...,}");
}

// to_int rounds halves away from zero, clamps to the int range and turns NaN into 0. Compass
// degrees of 360 or more are reduced modulo 360 (725 gives 5), while a negative value gets 360
// added once, so -90 gives 270 but -400 gives -40.
TEST(ConvertNumbers, RoundingAndCompass) {
    EXPECT_EQ(to_int(2.5), 3);
    EXPECT_EQ(to_int(-2.5), -3);
    EXPECT_EQ(to_int(2.49), 2);
    EXPECT_EQ(to_int(1e12), INT_MAX);
    EXPECT_EQ(to_int(-1e12), INT_MIN);
    EXPECT_EQ(to_int(std::nan("")), 0);

    struct Case {
        int in;
        int out;
    };
    const Case cases[] = {{0, 0}, {359, 359}, {360, 0}, {370, 10}, {725, 5},
                          {-90, 270}, {-360, 0}, {-1, 359}, {-400, -40}};
    for (const Case& c : cases) {
        EXPECT_EQ(get_compass_degrees(c.in), c.out) << c.in;
    }
}

// Convertible values show their type and quoted text and a QByteArray its size; an invalid
// QVariant and a null QObject pointer get their own fixed texts, and to_qstring_basic_info gives
// the same description as a QString, keeping the non-ASCII character.
TEST(ConvertBasicInfo, DescribesTypeAndValue) {
    EXPECT_EQ(to_string_basic_info(QVariant(5)), "{int, value:\"5\"}");
    EXPECT_EQ(to_string_basic_info(QVariant(QStringLiteral("abc"))), "{QString, value:\"abc\"}");
    EXPECT_EQ(to_string_basic_info(QVariant(true)), "{bool, value:\"true\"}");
    EXPECT_EQ(to_string_basic_info(QVariant(QByteArray("abc"))), "{QByteArray, size:3}");
    EXPECT_EQ(to_string_basic_info(QVariant()), "QVariant{valid=false,, null=true,<unknown type>}");
    EXPECT_EQ(to_string_basic_info(QVariant::fromValue(static_cast<QObject*>(nullptr))),
              "{, null=true,QObject*, value=<not convertible to QString>}");
    EXPECT_EQ(to_qstring_basic_info(QVariant(QStringLiteral("\u00e9"))), QStringLiteral("{QString, value:\"\u00e9\"}"));
    EXPECT_EQ(to_string_basic_info(QVariant::fromValue(Opaque{3})), "{convert_test::Opaque, value=<not convertible to QString>}");
}

TEST(ConvertBasicInfo, TypedRecordsShowTheirOwnText) {
    // A type number without a registered formatter: the record's plain text.
    EXPECT_EQ(to_string_basic_info(QVariant::fromValue(vx::store::GType(42, QByteArray(2, 'x')))),
              "{vx::store::GType:(GType{id:42, size:2})}");
    // Other user types stay not convertible.
    EXPECT_EQ(to_string_basic_info(QVariant::fromValue(Opaque{3})), "{convert_test::Opaque, value=<not convertible to QString>}");
    // Convertible values never take the record branch.
    EXPECT_EQ(to_string_basic_info(QVariant(1.5)), "{double, value:\"1.5\"}");
}
