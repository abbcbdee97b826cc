/*
 * Tracks the current application: construction registers the object, destruction clears the entry,
 * and run() turns the launch result into an exit code.
 */
#include "engine/Application.h"

namespace engine {

namespace {

Application*& instance() {
    static Application* application = nullptr;
    return application;
}

}  // namespace

Application::Application() {
    instance() = this;
}

Application::~Application() {
    // A newer application may have taken the entry; destroying the older one must not clear it.
    if (instance() == this) {
        instance() = nullptr;
    }
}

Application* Application::getInstance() {
    return instance();
}

int Application::run() {
    return applicationDidFinishLaunching() ? 0 : 1;
}

}  // namespace engine
