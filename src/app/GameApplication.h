// The game's application delegate: launch sizes the screen, sets up the frame loop and starts the host layer;
// going to the background stops frames. Created by the surface-created entry (platform/NativeEntry) through
// create().
#pragma once

#include <memory>

#include "engine/Application.h"

class GameApplication : public engine::Application {
public:
    // What the surface-created entry is given to launch the game with.
    static std::unique_ptr<engine::Application> create();

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};
