/*
 * Splits a text into string views at delimiter characters and then walks them with a cursor.
 * buildToken fills the view list and returns its size. The readers (nextToken, nextInt,
 * nextDouble) and the lookahead tests all go through tokenAt, which gives an empty view past the
 * last token, so reading beyond the end never indexes out of range and only fails the test. The
 * cursor is mutable, so const readers such as nextInt and putBack still move it. The static
 * classifiers serve both the offset tests and the type names that show prints.
 */
#include "vx/tokenizer/GTokenizer.h"

#include "vx/log/pp.h"
#include "vx/str/strtools.h"
#include "vx/str/xprint.h"

#include <algorithm>

namespace vx {

namespace {

constexpr QChar kQuote = u'"';

// The checks run in order and the first match wins: "12" passes both number tests and is reported
// as NUMBER, "1.5" fails toInt and becomes REAL NUMBER, and "-" parses as neither, so it becomes
// OPERATOR.
const char* type_name(const QStringView& token) {
    if (GTokenizer::is_String(token)) {
        return "STRING";
    }
    if (GTokenizer::is_Number(token)) {
        return "NUMBER";
    }
    if (GTokenizer::is_RealNumber(token)) {
        return "REAL NUMBER";
    }
    if (GTokenizer::is_Bracket_open(token, QStringLiteral("{(["))) {
        return "BRACKET OPEN";
    }
    if (GTokenizer::is_Bracket_close(token, QStringLiteral("})]"))) {
        return "BRACKET CLOSE";
    }
    if (GTokenizer::is_Operator(token, QStringLiteral("+-*/^~"))) {
        return "OPERATOR";
    }
    return "OTHER";
}

}  // namespace

GTokenizer::GTokenizer(const QString& text, const QString& delims, bool keep_delims, bool quotes) {
    buildToken(text, delims, keep_delims, quotes);
}

// Example with delims ",", keep_delims and quotes on, and the text ab,"c d"x: "ab" closes at the
// comma, the comma is kept, the quote at index 3 pairs with the one at 7, giving "\"c d\"", and
// the last token is "x". That makes four tokens.
unsigned int GTokenizer::buildToken(const QString& text, const QString& delims, bool keep_delims,
                                    bool quotes) {
    tokens.clear();
    const qsizetype length = text.size();
    const QStringView all(text);
    bool open = false;
    qsizetype start = 0;
    // Pushes only while a token is open, with `end` exclusive, so a run of adjacent delimiters
    // adds no empty tokens.
    const auto close_token = [&](qsizetype end) {
        if (open) {
            tokens.push_back(all.sliced(start, end - start));
            open = false;
        }
    };
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = text.at(i);
        if (quotes && c == kQuote) {
            const qsizetype closing = text.indexOf(kQuote, i + 1);
            if (closing >= 0) {
                // Characters glued to the opening quote form a token of their own.
                close_token(i);
                // The slice runs from one quote to the other and includes both, so is_String
                // recognises it later.
                tokens.push_back(all.sliced(i, closing - i + 1));
                // The loop's ++i then resumes just past the closing quote.
                i = closing;
                continue;
            }
            // A quote without a partner is an ordinary character.
        }
        // This check comes after the quote handling, so a paired quote counts as a delimiter only
        // when `delims` holds it and it has no partner.
        if (delims.contains(c)) {
            close_token(i);
            if (keep_delims) {
                tokens.push_back(all.sliced(i, 1));
            }
        } else if (!open) {
            open = true;
            start = i;
        }
    }
    // Flushes a token that runs to the end of the text.
    close_token(length);
    return size();
}

const QStringView& GTokenizer::tokenAt(unsigned int i) const {
    // A function-local static, so the returned reference stays valid after the call.
    static const QStringView empty;
    return i < tokens.size() ? tokens[i] : empty;
}

QStringView& GTokenizer::tokenAt(unsigned int i) {
    if (i < tokens.size()) {
        return tokens[i];
    }
    // Callers may write through the reference; the empty view is reset on
    // every call and kept per thread so that such a write reaches nobody else.
    thread_local QStringView empty;
    empty = QStringView();
    return empty;
}

bool GTokenizer::hasNext() const { return static_cast<int>(cursor) < static_cast<int>(tokens.size()); }

QStringView GTokenizer::nextToken() {
    const QStringView token = tokenAt(cursor);
    ++cursor;
    return token;
}

// The cursor moves even when the token is not a number. Past the end, the empty view fails toInt,
// so the call logs a line and returns 0.
int GTokenizer::nextInt() const {
    const QStringView token = tokenAt(cursor);
    ++cursor;
    bool ok = false;
    const int value = token.toInt(&ok, 10);
    if (!ok) {
        vx::pp("XTokenizer::nextInt, token '$' is not a number", token);
        return 0;
    }
    return value;
}

double GTokenizer::nextDouble() const {
    const QStringView token = tokenAt(cursor);
    ++cursor;
    bool ok = false;
    const double value = token.toDouble(&ok);
    if (!ok) {
        vx::pp("XTokenizer::nextDouble, token '$' is not a 'real' number", token);
        return 0.0;
    }
    return value;
}

// The cursor stays where it is. Past the end, the token is compared with the empty view, so an
// empty `s` matches.
bool GTokenizer::is_Next_Token(const QString& s) const { return tokenAt(cursor) == s; }

void GTokenizer::putBack() const {
    // Stops at 0, so extra calls do nothing.
    if (static_cast<int>(cursor) > 0) {
        --cursor;
    }
}

bool GTokenizer::is_String(const QStringView& v) {
    // A lone quote character passes, because its front and back are the same character; get_String
    // handles that case.
    return !v.isEmpty() && v.front() == kQuote && v.back() == kQuote;
}

bool GTokenizer::is_Number(const QStringView& v) {
    bool ok = false;
    // Base 10, so a hexadecimal text such as "0x1F" fails.
    static_cast<void>(v.toInt(&ok, 10));
    return ok;
}

bool GTokenizer::is_RealNumber(const QStringView& v) {
    bool ok = false;
    static_cast<void>(v.toDouble(&ok));
    return ok;
}

bool GTokenizer::is_One_of_these_Chars(const QStringView& v, const QString& chars) {
    // Only single-character views match, so "++" is never an operator.
    return v.size() == 1 && chars.contains(v.front());
}

bool GTokenizer::is_Operator(const QStringView& v, const QString& ops) {
    return is_One_of_these_Chars(v, ops);
}

bool GTokenizer::is_Bracket_open(const QStringView& v, const QString& brackets) {
    return is_One_of_these_Chars(v, brackets);
}

bool GTokenizer::is_Bracket_close(const QStringView& v, const QString& brackets) {
    // Identical to the opening test; only the character set the caller passes tells the two apart.
    return is_One_of_these_Chars(v, brackets);
}

bool GTokenizer::is_WhiteSpace(const QStringView& v) {
    return std::all_of(v.begin(), v.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

// An offset past the last token tests the empty view, which fails the number and string tests.
bool GTokenizer::is_Number(unsigned int offset) const { return is_Number(tokenAt(cursor + offset)); }

bool GTokenizer::is_RealNumber(unsigned int offset) const {
    return is_RealNumber(tokenAt(cursor + offset));
}

bool GTokenizer::is_String(unsigned int offset) const { return is_String(tokenAt(cursor + offset)); }

bool GTokenizer::is_One_of_these_Chars(unsigned int offset, const QString& chars) const {
    return is_One_of_these_Chars(tokenAt(cursor + offset), chars);
}

bool GTokenizer::is_Operator(unsigned int offset, const QString& ops) const {
    return is_Operator(tokenAt(cursor + offset), ops);
}

bool GTokenizer::is_Bracket_open(unsigned int offset, const QString& brackets) const {
    return is_Bracket_open(tokenAt(cursor + offset), brackets);
}

bool GTokenizer::is_Bracket_close(unsigned int offset, const QString& brackets) const {
    return is_Bracket_close(tokenAt(cursor + offset), brackets);
}

bool GTokenizer::is_WhiteSpace(unsigned int index) const { return is_WhiteSpace(tokenAt(index)); }

QStringView GTokenizer::get_String(const QStringView& v) {
    if (!is_String(v)) {
        return v;
    }
    if (v.size() == 1) {
        return {};
    }
    // Drops one character at each end: "\"ab\"" (size 4) becomes sliced(1, 2), which is "ab".
    return v.sliced(1, v.size() - 2);
}

QString GTokenizer::removeWhitespace(const QString& s) {
    QString result = s;
    result.removeIf([](QChar c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' '; });
    return result;
}

void GTokenizer::remove_White_Space_Token() {
    // Erase–remove keeps the order of the remaining tokens. Their indices shift, which is why the
    // cursor is reset.
    tokens.erase(std::remove_if(tokens.begin(), tokens.end(),
                                [](const QStringView& token) { return is_WhiteSpace(token); }),
                 tokens.end());
    cursor = 0;
}

void GTokenizer::fill(std::set<QString>& out) const {
    for (const QStringView& token : tokens) {
        // Copies into owning strings, so the set outlives the tokenized text. Duplicate tokens
        // collapse into one entry.
        out.insert(token.toString());
    }
}

void GTokenizer::show(unsigned int indent, bool with_type) const {
    vx::pp(indent, "Token:$", size());
    for (unsigned int i = 0; i < size(); ++i) {
        const QStringView& token = tokens[i];
        if (with_type) {
            // The index is zero-padded to two digits, e.g. 3 becomes "03".
            vx::pp(4, "[$] = '$' -  $", vx::str::format_fill_zero(2, i), token,
                                    type_name(token));
        } else {
            vx::pp(4, "[$] = '$'", i, token);
        }
    }
}

}  // namespace vx
