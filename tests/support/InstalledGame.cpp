// Every test program has what the host hands the game at start: the flow of screens, as the launch installs
// it, and the application the surface-created entry launches. A screen a test builds on its own then moves
// on exactly as in the game, and a test that calls the library's entries launches the real game.
#include "app/GameApplication.h"
#include "app/GameFlow.h"
#include "platform/NativeEntry.h"

namespace {

GameFlow flow;

struct Install {
    Install() {
        ScreenFlow::install(&flow);
        setApplicationFactory(&GameApplication::create);
    }
} install;

}  // namespace
