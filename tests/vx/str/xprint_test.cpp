/*
 * Tests xprintF, which fills each "$" of a template in turn with the text of the next argument and
 * puts the given number of spaces in front, along with qprintF, which returns a QString, and
 * to_string. Argument texts follow rules per type: numbers, truth values, C and Qt strings, Qt and
 * glm geometry, QVariant, pointers, and types given a vx::obj_to_stream specialization. A type
 * with no rule prints a marker containing its typeid name.
 */
#include "vx/str/xprint.h"

#include <gtest/gtest.h>

#include <QSizeF>
#include <QVariant>

#include <climits>
#include <cstdio>
#include <string>

namespace {

// A type with a text of its own, given the way framework types get theirs.
struct Labelled {
    int id;
};

// A type without any rule.
struct Plain {};

// Reference text for long fixed-notation numbers; 512 bytes hold the %f form of 1e100, which runs
// to about 108 characters.
std::string printf_text(const char* format, double value) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

// This specialization gives Labelled its text; xprintF uses it both for values and for non-null
// pointers.
template <>
void vx::obj_to_stream<Labelled>(std::ostream& out, const Labelled& value) {
    out << "Labelled#" << value.id;
}

using vx::str::xprintF;

TEST(XPrintTemplate, WalksTheTemplatePlaceholderByPlaceholder) {
    const char* nullTemplate = nullptr;
    EXPECT_EQ(xprintF(4, nullTemplate, 1), "");
    // A null template gives an empty result even with an indent, while an empty template gives
    // just the indent.
    EXPECT_EQ(xprintF(3, "", 1, 2), "   ");
    EXPECT_EQ(xprintF(2, "no placeholder", 1), "  no placeholder");
    EXPECT_EQ(xprintF(0, "$", 42), "42");
    // A "$" without an argument stays; an argument without a "$" is dropped.
    EXPECT_EQ(xprintF(0, "$,$", 7), "7,$");
    EXPECT_EQ(xprintF(0, "$", 1, 2), "1");
    // The two arguments fill the first two "$"; the remaining "$$" is two unfilled placeholders
    // and stays.
    EXPECT_EQ(xprintF(0, "a=$ b=$ $$ end", 1, 2), "a=1 b=2 $$ end");
    EXPECT_EQ(xprintF(0, "$$", "x", "y"), "xy");
    // An argument's own text is never searched for placeholders.
    EXPECT_EQ(xprintF(0, "$,$", "$", 5), "$,5");
    // The indent stands once in front of the whole text.
    EXPECT_EQ(xprintF(2, "first $\nsecond $", 1, 2), "  first 1\nsecond 2");
    // "%" has no meaning to xprintF, so it can build a printf format such as "%06ld".
    EXPECT_EQ(xprintF(0, "%0$ld", 6u), "%06ld");
}

TEST(XPrintTemplate, KeepsMultiByteCharactersOfTemplateAndArguments) {
    const std::string utf8 = "gr\xC3\xBC\xC3\x9F";  // "grüß"
    EXPECT_EQ(xprintF(0, "\xE2\x86\x92$\xE2\x86\x90", utf8), "\xE2\x86\x92" + utf8 + "\xE2\x86\x90");
    EXPECT_EQ(xprintF(0, "$", QString::fromUtf8(utf8.c_str())), utf8);
    // QStringView arguments are written as UTF-8.
    EXPECT_EQ(xprintF(0, "$", QStringView(u"abc\u00e9")), "abc\xC3\xA9");
    EXPECT_EQ(vx::str::qprintF("$", utf8), QString::fromUtf8(utf8.c_str()));
    EXPECT_EQ(vx::str::qprintF("$:$", 1, QStringLiteral("\u00e9")), QStringLiteral("1:\u00e9"));
    // The QString is read from UTF-8 up to the first NUL byte.
    EXPECT_EQ(vx::str::qprintF("$", std::string("a\0b", 3)), QStringLiteral("a"));
}

TEST(XPrintArguments, NumbersAndTruthValues) {
    EXPECT_EQ(xprintF(0, "$|$|$", -12, 12u, static_cast<unsigned short>(65535)), "-12|12|65535");
    EXPECT_EQ(xprintF(0, "$|$", LLONG_MIN, ULLONG_MAX), "-9223372036854775808|18446744073709551615");
    EXPECT_EQ(xprintF(0, "$|$", 1234567L, 0UL), "1234567|0");
    EXPECT_EQ(xprintF(0, "$,$", true, false), "true,false");

    // Floats get two decimals and doubles get six.
    EXPECT_EQ(xprintF(0, "$", 0.5f), "0.50");
    EXPECT_EQ(xprintF(0, "$", 3.0f), "3.00");
    EXPECT_EQ(xprintF(0, "$", -2.0f), "-2.00");
    EXPECT_EQ(xprintF(0, "$", -1.25f), "-1.25");
    EXPECT_EQ(xprintF(0, "$", 0.5), "0.500000");
    EXPECT_EQ(xprintF(0, "$", -1234.5), "-1234.500000");
}

TEST(XPrintArguments, NumbersTooLongForTheBufferComeOutWhole) {
    // Each of these texts is longer than 31 characters.
    EXPECT_EQ(xprintF(0, "$", 1e30f), "1000000015047466219876688855040.00");
    EXPECT_EQ(xprintF(0, "$", -1e28f), printf_text("%2.2f", static_cast<double>(-1e28f)));
    EXPECT_EQ(xprintF(0, "$", -1e24), printf_text("%f", -1e24));
    EXPECT_EQ(xprintF(0, "$", 1e100), printf_text("%f", 1e100));
    EXPECT_GT(xprintF(0, "$", 1e100).size(), 100u);
    // The template text around a long number is kept on both sides.
    EXPECT_EQ(xprintF(0, "<$>", 1e30f).front(), '<');
    EXPECT_EQ(xprintF(0, "<$>", 1e30f).back(), '>');
}

TEST(XPrintArguments, Texts) {
    const char* nullText = nullptr;
    // A null char pointer prints "nullptr", and a char array stops at its first zero byte.
    EXPECT_EQ(xprintF(0, "[$]", nullText), "[nullptr]");
    EXPECT_EQ(xprintF(0, "[$]", "literal"), "[literal]");
    char name[12] = "abc";  // the rest of the buffer is zero
    EXPECT_EQ(xprintF(0, "[$]", name), "[abc]");
    const std::string withNul("a\0b", 3);
    // A std::string is written with its full length, embedded NUL included.
    EXPECT_EQ(xprintF(0, "[$]", withNul), std::string("[a\0b]", 5));
    EXPECT_EQ(xprintF(0, "[$]", QString()), "[]");
}

TEST(XPrintArguments, QtAndGlmGeometry) {
    EXPECT_EQ(xprintF(0, "$", QPoint(-3, 4)), "-3,4");
    EXPECT_EQ(xprintF(0, "$", QSize(640, 480)), "640,480");
    EXPECT_EQ(xprintF(0, "$", QPointF(1, 2)), "1.000000,2.000000");
    // A QRect prints as x,y,width,height; the inclusive corners (10,20) and (29,39) give 20 by 20.
    EXPECT_EQ(xprintF(0, "$", QRect(QPoint(10, 20), QPoint(29, 39))), "10,20,20,20");
    EXPECT_EQ(xprintF(0, "$", QRectF(0.5, 1, 2, 3.25)), "0.500000,1.000000,2.000000,3.250000");
    // glm vectors use two decimals separated by ", ".
    EXPECT_EQ(xprintF(0, "$", glm::vec2(1, 2)), "1.00, 2.00");
    EXPECT_EQ(xprintF(0, "$ / $", QPoint(1, 2), glm::vec2(-0.5f, 3)), "1,2 / -0.50, 3.00");
}

TEST(XPrintArguments, VariantsUseTheirBasicInformation) {
    // A QVariant prints its basic info, and an invalid one has its own form.
    EXPECT_EQ(xprintF(0, "v=$", QVariant(5)), "v={int, value:\"5\"}");
    EXPECT_EQ(xprintF(0, "$", QVariant()), "QVariant{valid=false,, null=true,<unknown type>}");
}

TEST(XPrintArguments, TypesWithoutRuleGetTheMarker) {
    // QSizeF has no rule, so the marker shows its typeid name as the platform spells it.
    EXPECT_EQ(xprintF(0, "$", QSizeF(1, 2)), "PP-TYPE?-'6QSizeF'");
    EXPECT_EQ(xprintF(0, "<$>", Plain{}), std::string("<PP-TYPE?-'") + typeid(Plain).name() + "'>");
}

TEST(XPrintArguments, OwnTextsAndPointers) {
    Labelled labelled{7};
    EXPECT_EQ(xprintF(0, "$", labelled), "Labelled#7");
    EXPECT_EQ(xprintF(0, "$", &labelled), "Labelled#7");
    Labelled* none = nullptr;
    // A null pointer to a type with a rule prints "nullptr", and the next argument still fills the
    // next "$".
    EXPECT_EQ(xprintF(0, "$,$", none, 1), "nullptr,1");
}

TEST(XPrintToString, WritesTheDefaultStreamText) {
    // to_string gives the default stream text, including the extreme 64-bit values.
    EXPECT_EQ(vx::str::to_string(-17), "-17");
    EXPECT_EQ(vx::str::to_string(LLONG_MIN), "-9223372036854775808");
    EXPECT_EQ(vx::str::to_string(4000000000u), "4000000000");
}
