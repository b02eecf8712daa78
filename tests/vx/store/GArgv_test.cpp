/*
 * Tests GArgv, which turns argc/argv into options: "-key value" stores the value as text, and a
 * key followed by another key or by the end becomes a flag. The arguments are joined into a source
 * line, quoting where needed, and Token::token_from_source splits that line into WORD, QUOTE and
 * END tokens. An error stops the parse but keeps the options read before it. The LoggedTest
 * fixture captures log lines, read back through at(level) and log, so each test can assert the
 * exact errors and traces produced.
 */
#include "vx/store/GArgv.h"

#include "support/Argv.h"
#include "support/LoggedTest.h"
#include "vx/store/Token.h"

#include <QStringList>

#include <map>
#include <string>
#include <variant>
#include <vector>

using vx::log::LEVEL_DEBUG;
using vx::log::LEVEL_ERROR;
using vx::log::LEVEL_TRACE;
using vx::store::GArgv;
using vx::store::Token;

namespace {

using vx::test::Argv;

class GArgvTest : public vx::test::LoggedTest {};

// Parses a fresh GArgv and reports the result through ok when one is given. It returns the object
// even after a failed parse, so cases can inspect the options kept.
GArgv parsed(std::vector<std::string> arguments, bool* ok = nullptr) {
    Argv args(std::move(arguments));
    GArgv argv;
    argv.set_arguments(args.argc(), args.argv());
    const bool result = argv.parse();
    if (ok != nullptr) {
        *ok = result;
    }
    return argv;
}

using Option = std::variant<bool, QString>;  // a flag, or a text value

// Comparing the count first makes an extra key fail. The "<default>" fallback makes a missing or
// non-text value show up as that word in the failure.
void expect_options(const GArgv& argv, const std::map<QString, Option>& expected) {
    ASSERT_EQ(argv.size(), static_cast<qsizetype>(expected.size())) << argv.to_string().toStdString();
    for (const auto& [key, value] : expected) {
        SCOPED_TRACE(key.toStdString());
        ASSERT_TRUE(argv.contains(key));
        if (std::holds_alternative<bool>(value)) {
            EXPECT_TRUE(argv.is_flag(key, false));
        } else {
            EXPECT_EQ(argv.get<QString>(key, QStringLiteral("<default>")), std::get<QString>(value));
        }
    }
}

TEST_F(GArgvTest, OptionsFlagsAndValues) {
    struct Case {
        std::vector<std::string> arguments;
        std::map<QString, Option> options;
    };
    // Any run of leading dashes is stripped. "=" is not split, and "-5" counts as a key rather
    // than a value. A repeated key keeps only its last form, and a value with a blank stays one
    // value.
    const Case cases[] = {
        {{"-user", "group1:Ulvar", "--login"}, {{"user", QStringLiteral("group1:Ulvar")}, {"login", true}}},
        {{"-host"}, {{"host", true}}},
        {{"-a", "-b"}, {{"a", true}, {"b", true}}},
        {{"-a", "5", "-b"}, {{"a", QStringLiteral("5")}, {"b", true}}},
        {{"-x", "-5"}, {{"x", true}, {"5", true}}},
        {{"---user", "u", "--a=b"}, {{"user", QStringLiteral("u")}, {"a=b", true}}},
        {{"-a", "1", "-a"}, {{"a", true}}},
        {{"-title", "two words"}, {{"title", QStringLiteral("two words")}}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        bool ok = false;
        const GArgv argv = parsed(c.arguments, &ok);
        EXPECT_TRUE(ok);
        expect_options(argv, c.options);
        // None of these well-formed inputs may log an error.
        EXPECT_TRUE(at(LEVEL_ERROR).empty());
    }
}

// Only an argument with a blank is wrapped in quotes; the others are joined as they are.
TEST_F(GArgvTest, SourceJoinsArgumentsQuotingOnlyWhereNeeded) {
    Argv args({"-user", "group1:Ulvar", "--login", "-title", "two words"});
    GArgv argv;
    argv.set_arguments(args.argc(), args.argv());
    EXPECT_EQ(argv.source(), QStringLiteral("-user group1:Ulvar --login -title \"two words\""));

    Argv none({});
    argv.set_arguments(none.argc(), none.argv());
    EXPECT_EQ(argv.source(), QString());
}

TEST_F(GArgvTest, FlagHasNoTextAndTextIsNoFlag) {
    const GArgv argv = parsed({"-host", "-user", "u"});
    EXPECT_EQ(argv.get<QString>("host", QStringLiteral("dflt")), QStringLiteral("dflt"));
    EXPECT_FALSE(argv.is_flag("user", false));
    // Each of the two wrong-type reads logs one trace line from GAttributes::get, which the
    // options are read through.
    EXPECT_EQ(at(LEVEL_TRACE), std::vector<std::string>(2, "GAttributes::get, wrong type"));
}

TEST_F(GArgvTest, ErrorsStopTheParseAndKeepWhatWasRead) {
    struct Case {
        std::vector<std::string> arguments;
        std::map<QString, Option> options;
        std::string error;
    };
    // "-b c" holds a blank, so it reaches the parser as a QUOTE token where a key is expected, and
    // the parse fails.
    const Case cases[] = {
        {{"value", "-a"}, {}, "GArgv::parse, expected key, got 'value'"},
        {{"-a", "1", "b", "-c"}, {{"a", QStringLiteral("1")}}, "GArgv::parse, expected key, got 'b'"},
        {{"-"}, {}, "GArgv::parse, empty key"},
        {{"-a", "-b c"}, {{"a", true}}, "GArgv::parse, unexpected token type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        // Clearing the log per case leaves at(LEVEL_ERROR) with only this case's line.
        log.clear();
        bool ok = true;
        const GArgv argv = parsed(c.arguments, &ok);
        EXPECT_FALSE(ok);
        expect_options(argv, c.options);
        EXPECT_EQ(at(LEVEL_ERROR), std::vector<std::string>{c.error});
    }
}

// The missing required key fails the parse, yet the key that was given is still stored.
TEST_F(GArgvTest, MissingMustHaveKeyFails) {
    Argv args({"-user", "u"});
    GArgv argv;
    argv.set_must_have_keys({QStringLiteral("user"), QStringLiteral("pass")});
    argv.set_arguments(args.argc(), args.argv());
    EXPECT_FALSE(argv.parse());
    EXPECT_EQ(argv.get<QString>("user", QString()), QStringLiteral("u"));
    EXPECT_EQ(at(LEVEL_ERROR), std::vector<std::string>{"'pass' missing"});
}

// A second parse adds to the options already held: "b" changes from a flag to the text "2", and
// "a" stays.
TEST_F(GArgvTest, ParseAddsToEarlierOptions) {
    GArgv argv;
    Argv first({"-a", "1", "-b"});
    argv.set_arguments(first.argc(), first.argv());
    ASSERT_TRUE(argv.parse());
    Argv second({"-b", "2"});
    argv.set_arguments(second.argc(), second.argv());
    ASSERT_TRUE(argv.parse());
    expect_options(argv, {{"a", QStringLiteral("1")}, {"b", QStringLiteral("2")}});
}

TEST_F(GArgvTest, EveryArgumentReachesTheParserWhole) {
    // Texts the joining has to protect: quotes, backslashes, spaces of every
    // kind, nothing at all.
    const std::vector<std::string> values = {
        "a\"b",  "x \"y",   "\"",     "\"\"", "C:\\dir name\\", "\\\"", "back\\slash",
        "",      "tab\there", "line\nfeed", "nb\xc2\xa0sp", " lead", "trail ",
    };
    for (const std::string& value : values) {
        SCOPED_TRACE(testing::PrintToString(value));
        log.clear();
        bool ok = false;
        // The trailing "-z" shows the value neither swallowed nor split into the next argument.
        const GArgv argv = parsed({"-k", value, "-z"}, &ok);
        EXPECT_TRUE(ok);
        EXPECT_TRUE(at(LEVEL_ERROR).empty());
        expect_options(argv, {{"k", QString::fromStdString(value)}, {"z", true}});

        // Four tokens: "-k", the value, "-z" and END. The value token must equal the original
        // text, so the quoting in the source line round-trips.
        const QList<Token> tokens = Token::token_from_source(argv.source());
        ASSERT_EQ(tokens.size(), 4);
        EXPECT_EQ(tokens[1].text, QString::fromStdString(value));
    }
}

TEST_F(GArgvTest, SplitterPieces) {
    // Blanks separate words, and a quote inside a word stays part of it. A quoted run becomes one
    // QUOTE token without its quotes, and "" gives an empty QUOTE. An END token always comes last.
    const QList<Token> tokens = Token::token_from_source(QStringLiteral("  -a  b\"c \"d e\"\t\"\""));
    ASSERT_EQ(tokens.size(), 5);
    EXPECT_EQ(tokens[0].to_string(), QStringLiteral("<<<-a>>> WORD"));
    EXPECT_EQ(tokens[1].to_string(), QStringLiteral("<<<b\"c>>> WORD"));
    EXPECT_EQ(tokens[2].to_string(), QStringLiteral("<<<d e>>> QUOTE"));
    EXPECT_EQ(tokens[3].to_string(), QStringLiteral("<<<>>> QUOTE"));
    EXPECT_EQ(tokens[4].to_string(), QStringLiteral("<<<>>> END"));
    // A kind outside the enum prints with an empty kind name.
    EXPECT_EQ((Token{QStringLiteral("x"), static_cast<Token::KIND>(7)}).to_string(), QStringLiteral("<<<x>>> "));

    // Even an empty source yields its END token.
    EXPECT_EQ(Token::token_from_source(QString()).size(), 1);
    // A backslash before anything but a quote or a backslash is kept.
    EXPECT_EQ(Token::token_from_source(QStringLiteral("\"C:\\dir\"")).at(0).text, QStringLiteral("C:\\dir"));
}

TEST_F(GArgvTest, UnterminatedQuoteGivesNoPiecesAtAll) {
    // An unterminated quote gives no tokens at all rather than a partial list. An escaped quote at
    // the end does not close the quote.
    EXPECT_TRUE(Token::token_from_source(QStringLiteral("-a \"open")).isEmpty());
    EXPECT_TRUE(Token::token_from_source(QStringLiteral("-a \"open\\\"")).isEmpty());
    EXPECT_EQ(at(LEVEL_ERROR),
              std::vector<std::string>(2, "GArgv::parse, unterminated quote in argument string"));
}

TEST_F(GArgvTest, PasswordNeverReachesTheLog) {
    const GArgv argv = parsed({"-user", "u", "-pass", "secret"});
    log.clear();
    // show prints the count and then the entries in key order, indented by its argument; the
    // password value is masked.
    argv.show(2);
    EXPECT_EQ(at(LEVEL_DEBUG), (std::vector<std::string>{"  GArgv, arguments:2", "  pass='***'",
                                                                "  user='{QString, value:\"u\"}'"}));

    // A password with a blank given unquoted spills into the next word.
    log.clear();
    bool ok = true;
    // Unquoted, "my secret" is two words, so the stray word lands where a key is expected. It is
    // masked in the error too.
    parsed({"-pass", "my", "secret"}, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(at(LEVEL_ERROR), std::vector<std::string>{"GArgv::parse, expected key, got '***'"});
}

}  // namespace
