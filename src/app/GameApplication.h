// The game's application delegate: launch sizes the screen, sets up the frame loop and starts the host layer;
// going to the background stops frames. Created once by the surface-created entry (platform/NativeEntry).
#pragma once

#include "engine/Application.h"

class GameApplication : public engine::Application {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};
