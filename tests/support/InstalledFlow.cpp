// Every test program has the game's flow of screens installed, as the launch does, so a screen a test
// builds on its own moves on exactly as in the game.
#include "app/GameFlow.h"

namespace {

GameFlow flow;

struct Install {
    Install() { ScreenFlow::install(&flow); }
} install;

}  // namespace
