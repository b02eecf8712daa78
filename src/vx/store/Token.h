#pragma once
// One piece of a command-line source text: a word, the inside of a quoted
// text, or the end mark.

#include <QList>
#include <QString>

namespace vx::store {

struct Token {
    enum KIND : unsigned int { WORD = 0, QUOTE = 1, END = 2 };

    /// The piece's text; for quoted text the unescaped text between the quotes.
    QString text;
    KIND kind = END;

    /// Splits a source into pieces, closed by END. Quoted text keeps blanks;
    /// inside it a backslash before a double quote or a backslash stands for
    /// that character. Unterminated quoted text gives an empty list.
    static QList<Token> token_from_source(const QString& source);

    /// Quotes an argument when the splitter would not give it back whole:
    /// empty, holding a space or a double quote.
    static QString quote_if_needed(const QString& argument);

    /// "<<<text>>> KIND".
    QString to_string() const;
};

}  // namespace vx::store
