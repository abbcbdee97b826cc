#include "app/GameApplication.h"

#include "app/GameFlow.h"
#include "app/HostLayer.h"
#include "data/Language.h"
#include "data/Util.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "graphics/FontGL.h"
#include "graphics/GraphicsGL.h"
#include "platform/MusicControl.h"
#include "scene/Scene.h"

std::unique_ptr<engine::Application> GameApplication::create() {
    return std::make_unique<GameApplication>();
}

bool GameApplication::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = engine::GLView::shared();
    director->setOpenGLView(view);

    const engine::Size visible = director->getVisibleSize();
    int width = static_cast<int>(visible.width);
    int height = static_cast<int>(visible.height);
    GraphicsGL::getView(width, height);
    Scene::init(width, height);
    GraphicsGL::init(Scene::SCREEN_W, Scene::SCREEN_H);

    view->setDesignResolutionSize(static_cast<float>(Scene::SCREEN_W), static_cast<float>(Scene::SCREEN_H),
                                  engine::ResolutionPolicy::ExactFit);
    director->setAnimationInterval(1.0 / 60.0);
    // Before the host layer puts the splash on the stack: from its first update on, screens ask the flow.
    static GameFlow flow;
    ScreenFlow::install(&flow);
    director->runWithScene(HostLayer::scene());

    // The font lives as long as the process, like the renderer that draws with it.
    GraphicsGL::setFont(new FontGL("base/1000.omfd"));
    MusicControl::init();

    Language::setLanguage("base");
    Util::seedRandom(engine::Clock::launchSeed());
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    MusicControl::stopAll();
}

void GameApplication::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    MusicControl::resumeAll();
}
