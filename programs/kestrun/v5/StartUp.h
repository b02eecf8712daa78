#pragma once
// The game's start-up and run, shared by both deliverables: settings store,
// application object, start-up options, the game window, the event loop.

#include <QString>

namespace kestrun::v5 {

/// What tells the two deliverables apart.
struct Edition {
    /// "user" when the option is not given.
    QString defaultUser;
    /// Whether the connection dialog refuses passwords of 2 characters or fewer.
    bool checkPasswordLength = true;
};

/// Runs the game; returns the event loop's exit code.
int run_game(int argc, char** argv, const Edition& edition);

}  // namespace kestrun::v5
