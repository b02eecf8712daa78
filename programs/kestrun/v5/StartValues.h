#pragma once
// The four command-line options the game reads at start.

#include "vx/store/GArgv.h"

#include <QString>

namespace kestrun::v5 {

struct StartValues {
    QString user;
    /// Held in memory only; never logged.
    QString password;
    /// "localhost" selects the local server, any other text names the
    /// remote server (ServerAddress.h); empty when the option is not given.
    QString host;
    /// Connect at start, without the dialog.
    bool login = false;

    /// Strict typed reads: an option in the wrong form (a text option as a
    /// flag, "login" with a value) takes its default. The host alias becomes
    /// "localhost".
    static StartValues read(const vx::store::GArgv& argv, const QString& defaultUser);
};

}  // namespace kestrun::v5
