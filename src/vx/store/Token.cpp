/*
 * Splits a command-line source into WORD and QUOTE tokens with a three-state scanner, and quotes
 * single arguments so that the scanner gives them back whole. token_from_source walks the
 * characters once. Blanks separate words, and a double quote between tokens opens quoted text that
 * runs to the next unescaped quote. A successful result always ends with one END token.
 * quote_if_needed is the inverse for one argument: it escapes and wraps the text so that it scans
 * back as a single QUOTE token holding the original text.
 */
#include "vx/store/Token.h"

#include "vx/log/pp.h"
#include "vx/str/xprint.h"

#include <algorithm>

namespace vx::store {

namespace {

const QChar quoteChar = QLatin1Char('"');
const QChar escapeChar = QLatin1Char('\\');

const char* kind_name(Token::KIND kind) {
    switch (kind) {
        case Token::WORD:
            return "WORD";
        case Token::QUOTE:
            return "QUOTE";
        case Token::END:
            return "END";
    }
    return "";
}

}  // namespace

QList<Token> Token::token_from_source(const QString& source) {
    enum class State { BETWEEN, WORD, QUOTE };
    QList<Token> tokens;
    State state = State::BETWEEN;
    QString piece;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        switch (state) {
            case State::BETWEEN:
                if (c.isSpace()) {
                    break;
                }
                piece.clear();
                if (c == quoteChar) {
                    state = State::QUOTE;
                } else {
                    piece += c;
                    state = State::WORD;
                }
                break;
            case State::WORD:
                if (c.isSpace()) {
                    tokens.append({piece, WORD});
                    state = State::BETWEEN;
                } else {
                    // Only blanks end a word, so a double quote inside a word is an ordinary
                    // character: ab"c d gives the words ab"c and d.
                    piece += c;
                }
                break;
            case State::QUOTE:
                if (c == quoteChar) {
                    // Empty quotes give a QUOTE token with empty text, which is how an empty
                    // argument survives.
                    tokens.append({piece, QUOTE});
                    state = State::BETWEEN;
                } else if (c == escapeChar && i + 1 < source.size() &&
                           (source.at(i + 1) == quoteChar || source.at(i + 1) == escapeChar)) {
                    // Only a backslash before a quote or a backslash is an escape; any other
                    // backslash is kept, so a backslash followed by n stays as those two
                    // characters.
                    piece += source.at(++i);
                } else {
                    piece += c;
                }
                break;
        }
    }
    // Tokens already collected are dropped. Because a successful parse always holds at least END,
    // an empty list marks failure.
    if (state == State::QUOTE) {
        vx::pp_error("GArgv::parse, unterminated quote in argument string");
        return {};
    }
    if (state == State::WORD) {
        tokens.append({piece, WORD});
    }
    tokens.append({QString(), END});
    return tokens;
}

QString Token::quote_if_needed(const QString& argument) {
    const bool plain = !argument.isEmpty() && !argument.contains(quoteChar) &&
                       std::none_of(argument.cbegin(), argument.cend(), [](QChar c) { return c.isSpace(); });
    if (plain) {
        return argument;
    }
    QString quoted = argument;
    // Backslashes are doubled before quotes are escaped. In the other order, the backslash added
    // before each quote would be doubled as well.
    quoted.replace(escapeChar, QStringLiteral("\\\\"));
    quoted.replace(quoteChar, QStringLiteral("\\\""));
    return quoteChar + quoted + quoteChar;
}

QString Token::to_string() const { return vx::str::qprintF("<<<$>>> $", text, kind_name(kind)); }

}  // namespace vx::store
