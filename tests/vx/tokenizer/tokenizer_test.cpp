/*
 * Tests GTokenizer, which splits a caller's QString into QStringView tokens by a set of delimiter
 * characters, can keep each delimiter as a token, and can treat a double-quoted part as one token.
 * A cursor moves through the tokens: nextToken, nextInt and nextDouble move it forward, putBack
 * moves it back, and most index classifiers count from it, while is_WhiteSpace(index) uses
 * absolute positions. Numeric readers give 0 and log a DEBUG message for a token that is no
 * number, and the GTokenizerLog fixture captures these messages. Static classifiers check single
 * views without any tokenizer.
 */
#include "vx/tokenizer/GDelimiter.h"
#include "vx/tokenizer/GTokenizer.h"

#include "support/LoggedTest.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <ostream>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

using vx::GTokenizer;

// Tokens point into the caller's text, so a temporary text must not compile.
static_assert(std::is_constructible_v<GTokenizer, const QString&, QString, bool, bool>);
// Only a const lvalue QString is accepted as the text. A prvalue, a const prvalue or a C string
// would make a temporary that dies before the views into it are read.
static_assert(!std::is_constructible_v<GTokenizer, QString, QString, bool, bool>);
static_assert(!std::is_constructible_v<GTokenizer, const QString, QString, bool, bool>);
static_assert(!std::is_constructible_v<GTokenizer, const char*, QString, bool, bool>);

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// Gives the logging tests the captured log and at(level) from LoggedTest.
class GTokenizerLog : public vx::test::LoggedTest {};

// Copies each token to a QString in index order, using size() and the const tokenAt.
QStringList tokens_of(const GTokenizer& tokenizer) {
    QStringList list;
    for (unsigned int i = 0; i < tokenizer.size(); ++i) {
        list << tokenizer.tokenAt(i).toString();
    }
    return list;
}

}  // namespace

// Repeated and outer delimiters never yield empty tokens. With keep set, each delimiter character
// becomes its own one-character token. With quotes off, a double quote is an ordinary character,
// and an empty delimiter set leaves the whole text as a single token.
TEST(GTokenizer, Splitting) {
    const struct {
        const char* name;
        QString text;
        QString delims;
        bool keep;
        bool quotes;
        QStringList expected;
    } cases[] = {
        {"comma and blank", "red, green,  blue", ", ", false, false, {"red", "green", "blue"}},
        {"repeated and outer delimiters", "a/b//c/", "/", false, false, {"a", "b", "c"}},
        {"kept delimiters", "a/b//c/", "/", true, false, {"a", "/", "b", "/", "/", "c", "/"}},
        {"kept blanks", "x = 1", " ", true, false, {"x", " ", "=", " ", "1"}},
        {"quoted part", "say \"hello world\" now", " ", false, true, {"say", "\"hello world\"", "now"}},
        {"quotes without meaning", "say \"hello world\" now", " ", false, false,
         {"say", "\"hello", "world\"", "now"}},
        {"quoted delimiters stay", "a,\"b,c\",d", ",", true, true, {"a", ",", "\"b,c\"", ",", "d"}},
        {"quote at the end", "a \"\"", " ", false, true, {"a", "\"\""}},
        {"empty text", "", " ", true, true, {}},
        {"only delimiters", " ,, ", ", ", false, false, {}},
        {"no delimiters", "a b", "", false, false, {"a b"}},
        {"CJK delimiters", QString::fromUtf8("\u4F60\u597D\u3002\u518D\u89C1\uFF01"), vx::GDelimiter::sDelimAll,
         false, false, {QString::fromUtf8("\u4F60\u597D"), QString::fromUtf8("\u518D\u89C1")}},
        // Characters glued to an opening quote form a token of their own; a
        // quote without a partner is an ordinary character.
        {"text before a quote", "ab\"c d\"e", " ", false, true, {"ab", "\"c d\"", "e"}},
        {"unclosed quote", "a \"b c", " ", false, true, {"a", "\"b", "c"}},
        {"lone quote at the end", "ab\"", " ", false, true, {"ab\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case text lives in cases for the whole loop, so the views stay valid while tokens_of
        // copies them.
        const GTokenizer tokenizer(c.text, c.delims, c.keep, c.quotes);
        EXPECT_EQ(tokens_of(tokenizer), c.expected);
    }
}

TEST(GTokenizer, TokensAreViewsIntoTheCallersText) {
    const QString text = QStringLiteral("one two");
    const GTokenizer tokenizer(text, QStringLiteral(" "), false, false);
    ASSERT_EQ(tokenizer.size(), 2u);
    // "two" begins at offset 4 of "one two", so a view that was not copied must point exactly
    // there.
    EXPECT_EQ(tokenizer.tokenAt(1).data(), text.constData() + 4);
}

TEST(GTokenizer, IndexPastTheEndGivesTheEmptyView) {
    const QString text = QStringLiteral("a b");
    GTokenizer tokenizer(text, QStringLiteral(" "), false, false);
    const GTokenizer& constTokenizer = tokenizer;
    // Any index from size() up to the largest unsigned value gives the empty view instead of
    // failing.
    EXPECT_TRUE(constTokenizer.tokenAt(2).isEmpty());
    EXPECT_TRUE(constTokenizer.tokenAt(4294967295u).isEmpty());

    // A write through the non-const empty view must not leak to later calls.
    tokenizer.tokenAt(7) = QStringView(text);
    EXPECT_TRUE(tokenizer.tokenAt(7).isEmpty());
    EXPECT_TRUE(constTokenizer.tokenAt(7).isEmpty());

    // In range, the non-const tokenAt refers to the stored token, so this assignment replaces
    // token 0 with "b".
    tokenizer.tokenAt(0) = QStringView(text).sliced(2, 1);
    EXPECT_EQ(tokenizer.tokenAt(0), QStringLiteral("b"));
}

TEST(GTokenizer, BuildTokenReplacesTheTokensButKeepsTheCursor) {
    const QString first = QStringLiteral("a b c");
    const QString second = QStringLiteral("x;y;z;w");
    GTokenizer tokenizer(first, QStringLiteral(" "), false, false);
    tokenizer.nextToken();
    tokenizer.nextToken();
    // Two reads left the cursor at 2. buildToken splits the new text into four tokens and returns
    // that count, but keeps cursor 2, so the next read is "z".
    EXPECT_EQ(tokenizer.buildToken(second, QStringLiteral(";"), false, false), 4u);
    EXPECT_EQ(tokenizer.nextToken(), QStringLiteral("z"));
}

TEST_F(GTokenizerLog, SequentialReadingLogsTokensThatAreNoNumbers) {
    const QString text = QStringLiteral("10 x 2.5");
    GTokenizer tokenizer(text, QStringLiteral(" "), false, false);
    // is_Next_Token compares the whole token at the cursor without moving it, so "1" does not
    // match "10".
    EXPECT_TRUE(tokenizer.is_Next_Token(QStringLiteral("10")));
    EXPECT_FALSE(tokenizer.is_Next_Token(QStringLiteral("1")));
    EXPECT_EQ(tokenizer.nextInt(), 10);
    // The cursor is now at 1, so is_Number(0u) looks at "x" and is_RealNumber(1u) looks at "2.5".
    // The classifiers log nothing.
    EXPECT_FALSE(tokenizer.is_Number(0u));
    EXPECT_TRUE(tokenizer.is_RealNumber(1u));
    EXPECT_TRUE(log.lines().empty());

    // "x" gives 0 and a log message, yet the cursor still moves on to "2.5".
    EXPECT_EQ(tokenizer.nextInt(), 0);
    EXPECT_DOUBLE_EQ(tokenizer.nextDouble(), 2.5);
    EXPECT_FALSE(tokenizer.hasNext());
    // Reading past the end gives 0.0 and logs the empty token, and the cursor still moves one step
    // past size().
    EXPECT_DOUBLE_EQ(tokenizer.nextDouble(), 0.0);
    const std::vector<std::string> expected{
        "XTokenizer::nextInt, token 'x' is not a number",
        "XTokenizer::nextDouble, token '' is not a 'real' number",
    };
    EXPECT_EQ(log.texts(), expected);
    EXPECT_EQ(at(vx::log::LEVEL_DEBUG), expected);

    // The cursor stands at 4 now: one step back reaches the last token.
    tokenizer.putBack();
    // Cursor 4 steps back to 3, which still equals size(), so hasNext stays false. The second
    // putBack reaches 2, the last token.
    EXPECT_FALSE(tokenizer.hasNext());
    tokenizer.putBack();
    EXPECT_TRUE(tokenizer.hasNext());
    EXPECT_EQ(tokenizer.nextToken(), QStringLiteral("2.5"));
    EXPECT_TRUE(tokenizer.nextToken().isEmpty());
}

// At cursor 0, putBack leaves the cursor at 0 instead of wrapping around.
TEST(GTokenizer, PutBackStopsAtTheFirstToken) {
    const QString text = QStringLiteral("a b");
    GTokenizer tokenizer(text, QStringLiteral(" "), false, false);
    tokenizer.putBack();
    EXPECT_EQ(tokenizer.nextToken(), QStringLiteral("a"));
}

TEST(GTokenizer, NumericReadersRejectOutOfRangeValues) {
    const QString text = QStringLiteral("2147483647 2147483648 -2147483648 1e3");
    // The readers and putBack work on a const tokenizer, so the cursor can change through const
    // access.
    const GTokenizer tokenizer(text, QStringLiteral(" "), false, false);
    EXPECT_EQ(tokenizer.nextInt(), 2147483647);
    // 2147483648 is INT_MAX + 1, so it gives 0, while INT_MIN itself is accepted. "1e3" is no
    // integer, but after putBack nextDouble reads it as 1000.
    EXPECT_EQ(tokenizer.nextInt(), 0);
    EXPECT_EQ(tokenizer.nextInt(), -2147483647 - 1);
    EXPECT_EQ(tokenizer.nextInt(), 0);
    tokenizer.putBack();
    EXPECT_DOUBLE_EQ(tokenizer.nextDouble(), 1000.0);
}

TEST(GTokenizer, StaticClassifiers) {
    // A string must start and end with a double quote, and a lone quote counts because it is both
    // the first and the last character.
    EXPECT_TRUE(GTokenizer::is_String(u"\"abc\""));
    EXPECT_TRUE(GTokenizer::is_String(u"\""));
    EXPECT_FALSE(GTokenizer::is_String(u"\"abc"));
    EXPECT_FALSE(GTokenizer::is_String(u""));

    EXPECT_TRUE(GTokenizer::is_Number(u"-42"));
    EXPECT_FALSE(GTokenizer::is_Number(u"4.2"));
    // 99999999999 is beyond the int range, so it is not a Number.
    EXPECT_FALSE(GTokenizer::is_Number(u"99999999999"));
    EXPECT_TRUE(GTokenizer::is_RealNumber(u"4.2"));
    EXPECT_TRUE(GTokenizer::is_RealNumber(u"-1e-3"));
    EXPECT_FALSE(GTokenizer::is_RealNumber(u"x"));

    const QString ops = QStringLiteral("+-");
    // The token must be exactly one character that is in the given set, so an empty set matches
    // nothing. is_Operator and the bracket checks take their sets from the caller.
    EXPECT_TRUE(GTokenizer::is_One_of_these_Chars(u"+", ops));
    EXPECT_FALSE(GTokenizer::is_One_of_these_Chars(u"++", ops));
    EXPECT_FALSE(GTokenizer::is_One_of_these_Chars(u"*", ops));
    EXPECT_FALSE(GTokenizer::is_One_of_these_Chars(u"+", QString()));
    EXPECT_TRUE(GTokenizer::is_Operator(u"-", ops));
    EXPECT_TRUE(GTokenizer::is_Bracket_open(u"(", QStringLiteral("([")));
    EXPECT_TRUE(GTokenizer::is_Bracket_close(u"]", QStringLiteral(")]")));

    // Only blanks and tabs count as white space, so the empty view passes and the other characters
    // shown here fail.
    EXPECT_TRUE(GTokenizer::is_WhiteSpace(u" \t "));
    EXPECT_TRUE(GTokenizer::is_WhiteSpace(u""));
    EXPECT_FALSE(GTokenizer::is_WhiteSpace(u" \n"));
    EXPECT_FALSE(GTokenizer::is_WhiteSpace(u"\u3000"));
}

TEST(GTokenizer, TokenClassifiersWorkRelativeToTheCursorExceptWhiteSpace) {
    // Only ',' is a delimiter, so the leading blank is kept as a token of its own: " ", "x", "7",
    // "(".
    const QString text = QStringLiteral(" ,x,7,(");
    GTokenizer tokenizer(text, QStringLiteral(","), false, false);
    ASSERT_EQ(tokenizer.size(), 4u);
    tokenizer.nextToken();
    tokenizer.nextToken();
    EXPECT_TRUE(tokenizer.is_WhiteSpace(0u));   // absolute: " "
    EXPECT_TRUE(tokenizer.is_Number(0u));       // cursor 2: "7"
    EXPECT_TRUE(tokenizer.is_Bracket_open(1u, QStringLiteral("(")));
    EXPECT_FALSE(tokenizer.is_Number(2u));      // past the end
    // Index 9 is past the end, and the empty view found there counts as white space.
    EXPECT_TRUE(tokenizer.is_WhiteSpace(9u));   // the empty view counts
    EXPECT_TRUE(tokenizer.is_One_of_these_Chars(1u, QStringLiteral("({")));
    // is_Operator and is_Bracket_close only test whether the token is in the set passed in, so "("
    // passes both. "7" also counts as a real number.
    EXPECT_TRUE(tokenizer.is_Operator(1u, QStringLiteral("(")));
    EXPECT_TRUE(tokenizer.is_Bracket_close(1u, QStringLiteral("(")));
    EXPECT_FALSE(tokenizer.is_String(0u));
    EXPECT_TRUE(tokenizer.is_RealNumber(0u));
}

TEST(GTokenizer, GetStringStripsOnlyEnclosingQuotes) {
    const QString text = QStringLiteral("say \"hello world\" now");
    const GTokenizer tokenizer(text, QStringLiteral(" "), false, true);
    // The quoted token at index 1 loses its enclosing quotes. A pair of quotes or a lone quote
    // gives empty text, and text without quotes at both ends comes back unchanged.
    EXPECT_EQ(GTokenizer::get_String(tokenizer.tokenAt(1)), QStringLiteral("hello world"));
    EXPECT_TRUE(GTokenizer::get_String(u"\"\"").isEmpty());
    EXPECT_TRUE(GTokenizer::get_String(u"\"").isEmpty());
    EXPECT_EQ(GTokenizer::get_String(u"abc"), QStringLiteral("abc"));
    EXPECT_EQ(GTokenizer::get_String(u"\"abc"), QStringLiteral("\"abc"));
}

TEST(GTokenizer, WhiteSpaceRemoval) {
    // Blank, tab, CR and LF are removed, but the other characters in other are kept.
    EXPECT_EQ(GTokenizer::removeWhitespace(QStringLiteral("a b\tc\r\nd")), QStringLiteral("abcd"));
    const QString other = QString::fromUtf8("a\u00A0b\u3000c");
    EXPECT_EQ(GTokenizer::removeWhitespace(other), other);

    const QString text = QStringLiteral("a, ,b,\t");
    GTokenizer tokenizer(text, QStringLiteral(","), false, false);
    EXPECT_EQ(tokens_of(tokenizer), QStringList({"a", " ", "b", "\t"}));
    tokenizer.nextToken();
    tokenizer.nextToken();
    // Tokens made only of white space are deleted and the cursor goes back to 0, so after two
    // reads the next token is "a" again.
    tokenizer.remove_White_Space_Token();
    EXPECT_EQ(tokens_of(tokenizer), QStringList({"a", "b"}));
    EXPECT_EQ(tokenizer.nextToken(), QStringLiteral("a"));
}

TEST(GTokenizer, FillAddsToTheSetWithoutClearingIt) {
    const QString text = QStringLiteral("b a b c");
    const GTokenizer tokenizer(text, QStringLiteral(" "), false, false);
    std::set<QString> out{QStringLiteral("z")};
    // Each token's text is inserted into the set: the duplicate "b" collapses and "z", already
    // there, stays.
    tokenizer.fill(out);
    EXPECT_EQ(out, (std::set<QString>{"a", "b", "c", "z"}));
}

TEST_F(GTokenizerLog, ShowListsTheTokensWithAndWithoutTypes) {
    const QString text = QStringLiteral("f ( \"a b\" 12 -3.5 ) + x");
    const GTokenizer tokenizer(text, QStringLiteral(" "), false, true);

    // show logs at DEBUG a header "Token:<count>" indented by the first argument, then one line
    // per token, nine lines for eight tokens. Token lines begin with four blanks in both calls.
    // With types set, the index has two digits and the line ends with a class.
    tokenizer.show(2, false);
    const std::vector<std::string> plainLines = at(vx::log::LEVEL_DEBUG);
    ASSERT_EQ(plainLines.size(), 9u);
    EXPECT_EQ(log.texts(), plainLines);
    EXPECT_EQ(plainLines[0], "  Token:8");
    EXPECT_EQ(plainLines[1], "    [0] = 'f'");
    EXPECT_EQ(plainLines[3], "    [2] = '\"a b\"'");

    log.clear();
    tokenizer.show(0, true);
    // The classes follow the token: "-3.5" is REAL NUMBER rather than NUMBER, the quoted part is
    // STRING, and plain names are OTHER.
    EXPECT_EQ(log.texts(), (std::vector<std::string>{
                                 "Token:8",
                                 "    [00] = 'f' -  OTHER",
                                 "    [01] = '(' -  BRACKET OPEN",
                                 "    [02] = '\"a b\"' -  STRING",
                                 "    [03] = '12' -  NUMBER",
                                 "    [04] = '-3.5' -  REAL NUMBER",
                                 "    [05] = ')' -  BRACKET CLOSE",
                                 "    [06] = '+' -  OPERATOR",
                                 "    [07] = 'x' -  OTHER",
                             }));
}
