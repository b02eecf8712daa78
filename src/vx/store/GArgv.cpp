#include "vx/store/GArgv.h"

#include "vx/convert/convert.h"
#include "vx/log/pp.h"
#include "vx/store/Token.h"

namespace vx::store {

namespace {

const QChar hyphen = QLatin1Char('-');

// The password must never reach the log, neither as its option's value nor
// as a word that spilled out of an unquoted password.
const QString passwordKey = QStringLiteral("pass");
const char* const maskedValue = "***";

}  // namespace

void GArgv::set_arguments(int argc, char** argv) {
    QStringList pieces;
    for (int i = 1; i < argc; ++i) {
        const QString argument = argv != nullptr && argv[i] != nullptr ? QString::fromUtf8(argv[i]) : QString();
        pieces.append(Token::quote_if_needed(argument));
    }
    sourceText = pieces.join(QLatin1Char(' '));
}

bool GArgv::parse() {
    const QList<Token> tokens = Token::token_from_source(sourceText);
    // A source that cannot be split (not even the end mark) is a failure, not
    // an empty command line; set_arguments never builds one, as it escapes
    // every quote.
    if (tokens.isEmpty()) {
        return false;
    }
    QString lastKey;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens.at(i);
        if (token.kind == Token::END) {
            break;
        }
        if (token.kind == Token::QUOTE) {
            vx::pp_error("GArgv::parse, unexpected token type");
            return false;
        }
        if (!token.text.startsWith(hyphen)) {
            const QString shown = lastKey == passwordKey ? QString::fromLatin1(maskedValue) : token.text;
            vx::pp_error("GArgv::parse, expected key, got '$'", shown);
            return false;
        }
        qsizetype start = 0;
        while (start < token.text.size() && token.text.at(start) == hyphen) {
            ++start;
        }
        const QString key = token.text.mid(start);
        if (key.isEmpty()) {
            vx::pp_error("GArgv::parse, empty key");
            return false;
        }
        const Token& next = tokens.at(i + 1);
        if (next.kind != Token::END && !next.text.startsWith(hyphen)) {
            set<QString>(key, next.text);
            ++i;
        } else {
            set_flag(key, true);
        }
        lastKey = key;
    }
    for (const QString& key : mustHaveKeys) {
        if (!contains(key)) {
            vx::pp_error("'$' missing", key);
            return false;
        }
    }
    return true;
}

void GArgv::show(unsigned int indent) const {
    vx::pp(indent, "GArgv, arguments:$", size());
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        const std::string value = it.key() == passwordKey ? std::string(maskedValue)
                                                          : vx::convert::to_string_basic_info(it.value());
        vx::pp(indent, "$='$'", it.key(), value);
    }
}

}  // namespace vx::store
