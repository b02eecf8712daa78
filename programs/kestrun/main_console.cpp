// kestrun-console: the game built as a console program; it starts as a
// member of another group and its connection dialog takes any password.

#include "kestrun/v5/StartUp.h"

int main(int argc, char** argv) {
    return kestrun::v5::run_game(argc, argv, {QStringLiteral("team1:Ulvar"), false});
}
