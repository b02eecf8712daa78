// kestrun: the game.

#include "kestrun/v5/StartUp.h"

int main(int argc, char** argv) {
    // Logs in as group1:Ulvar; kestrun-console passes team1:Ulvar and false.
    return kestrun::v5::run_game(argc, argv, {QStringLiteral("group1:Ulvar"), true});
}
