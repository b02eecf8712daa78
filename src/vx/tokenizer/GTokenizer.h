#pragma once
// Splits a text into tokens at delimiter characters, optionally keeping each
// delimiter as a token and taking a double-quoted part as one token. Tokens
// are views into the caller's text, which must outlive the tokenizer and stay
// unchanged; a temporary text is therefore refused at compile time.

#include <QString>
#include <QStringView>

#include <set>
#include <vector>

namespace vx {

class GTokenizer {
public:
    GTokenizer(const QString& text, const QString& delims, bool keep_delims, bool quotes);
    GTokenizer(const QString&& text, const QString& delims, bool keep_delims, bool quotes) = delete;

    /// Replaces the tokens (the cursor keeps its value); returns their number.
    unsigned int buildToken(const QString& text, const QString& delims, bool keep_delims, bool quotes);
    unsigned int buildToken(const QString&& text, const QString& delims, bool keep_delims,
                            bool quotes) = delete;

    unsigned int size() const { return static_cast<unsigned int>(tokens.size()); }
    /// The token at i; an empty view when i is past the last token.
    const QStringView& tokenAt(unsigned int i) const;
    QStringView& tokenAt(unsigned int i);

    bool hasNext() const;
    QStringView nextToken();
    /// The token at the cursor as a number, 0 (with a debug line) when it is
    /// none; the cursor moves on in either case.
    int nextInt() const;
    double nextDouble() const;
    bool is_Next_Token(const QString& s) const;
    void putBack() const;

    static bool is_String(const QStringView& v);
    static bool is_Number(const QStringView& v);
    static bool is_RealNumber(const QStringView& v);
    static bool is_One_of_these_Chars(const QStringView& v, const QString& chars);
    static bool is_Operator(const QStringView& v, const QString& ops);
    static bool is_Bracket_open(const QStringView& v, const QString& brackets);
    static bool is_Bracket_close(const QStringView& v, const QString& brackets);
    /// Only blanks and tabs; the empty view counts as white space.
    static bool is_WhiteSpace(const QStringView& v);

    // These test the token at cursor + offset.
    bool is_Number(unsigned int offset) const;
    bool is_RealNumber(unsigned int offset) const;
    bool is_String(unsigned int offset) const;
    bool is_One_of_these_Chars(unsigned int offset, const QString& chars) const;
    bool is_Operator(unsigned int offset, const QString& ops) const;
    bool is_Bracket_open(unsigned int offset, const QString& brackets) const;
    bool is_Bracket_close(unsigned int offset, const QString& brackets) const;
    /// Unlike the tests above, this one takes an absolute index.
    bool is_WhiteSpace(unsigned int index) const;

    /// A quoted view without its quotes; any other view unchanged.
    static QStringView get_String(const QStringView& v);
    /// s without tabs, line feeds, carriage returns and blanks.
    static QString removeWhitespace(const QString& s);
    /// Drops the tokens made only of blanks and tabs; the cursor goes to 0.
    void remove_White_Space_Token();
    void fill(std::set<QString>& out) const;
    /// Lists the tokens in the log at debug level.
    void show(unsigned int indent, bool with_type) const;

private:
    std::vector<QStringView> tokens;
    mutable unsigned int cursor = 0;
};

}  // namespace vx
