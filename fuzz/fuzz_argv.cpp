// The command line. The input is the arguments after the program name,
// separated by NUL bytes; they are joined and parsed as at start-up, the
// options read back as the program reads them, and the input as a whole is
// also split as a source text of its own (which set_arguments would have
// quoted).

#include "fuzz_support.h"

#include "vx/convert/convert.h"
#include "vx/log/GLogConfigure.h"
#include "vx/store/GArgv.h"
#include "vx/store/Token.h"

#include <QRect>

#include <string>
#include <vector>

using vx::store::GArgv;
using vx::store::Token;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vx::fuzz::quiet_start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> arguments{"kestrun"};
    for (std::size_t start = 0; start <= input.size();) {
        const std::size_t end = std::min(input.find('\0', start), input.size());
        arguments.push_back(input.substr(start, end - start));
        start = end + 1;
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    GArgv options;
    options.set_must_have_keys({"user"});
    options.set_arguments(static_cast<int>(arguments.size()), argv.data());
    (void)options.parse();
    options.show(0);
    for (auto it = options.entries().cbegin(); it != options.entries().cend(); ++it) {
        (void)options.get<QString>(it.key(), QString());
        (void)options.is_flag(it.key(), false);
    }
    // What start-up makes of its own options.
    (void)vx::convert::QRect_from_string(options.get<QString>("__bounds", QString()), QRect(50, 50, 800, 600));
    (void)vx::log::parse_log_level(options.get<QString>("__log_level", QString()), vx::log::LEVEL_INFO);

    for (const Token& token : Token::token_from_source(QString::fromUtf8(input.data(), input.size()))) {
        (void)token.to_string();
    }
    return 0;
}
