/*
 * Builds the start-up values from the parsed command line, each option falling back to its default
 * when absent or malformed.
 */
#include "kestrun/v5/StartValues.h"

#include "kestrun/v5/GameConfig.h"

namespace kestrun::v5 {

StartValues StartValues::read(const vx::store::GArgv& argv, const QString& defaultUser) {
    StartValues values;
    values.user = argv.get<QString>(QStringLiteral("user"), defaultUser);
    values.password = argv.get<QString>(QStringLiteral("pass"), QString());
    // An absent host passes in as empty, which the window takes as the remote server.
    values.host = config::resolve_host(argv.get<QString>(QStringLiteral("host"), QString()));
    values.login = argv.get<bool>(QStringLiteral("login"), false);
    return values;
}

}  // namespace kestrun::v5
