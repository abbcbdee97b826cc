// The application delegate: the game derives from it and the engine calls it at launch and when the app
// leaves for the background or comes back.
#pragma once

namespace engine {

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The one application of the process, or nullptr before it is created.
    static Application* getInstance();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // Calls applicationDidFinishLaunching; its result, 0 for success. Frames are then the host's loop.
    int run();
};

}  // namespace engine
