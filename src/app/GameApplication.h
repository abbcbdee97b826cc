// The game's application delegate: launch sizes the screen, sets up the frame loop and starts the host layer;
// going to the background stops frames. Created by the surface-created entry (platform/NativeEntry) through
// create().
#pragma once

#include <memory>

#include "engine/Application.h"

class FontGL;

class GameApplication : public engine::Application {
public:
    // What the surface-created entry is given to launch the game with.
    static std::unique_ptr<engine::Application> create();

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // Frees everything the game made, while the GL context is still current; the host calls it once, after
    // the last frame. A launch after it starts from nothing.
    static void shutdown();

private:
    // The font every text is drawn with, from launch to shutdown.
    static FontGL* font;
};
