#include "app/GameApplication.h"

#include "app/GameFlow.h"
#include "app/HostLayer.h"
#include "data/Language.h"
#include "data/NoteDB.h"
#include "data/Util.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "game/EventControl.h"
#include "game/ObjControl.h"
#include "graphics/FontGL.h"
#include "graphics/GraphicsGL.h"
#include "graphics/TextureAtlas.h"
#include "platform/MusicControl.h"
#include "scene/Scene.h"
#include "sprite/SpriteList.h"

FontGL* GameApplication::font = nullptr;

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
    GraphicsGL::prepare();

    view->setDesignResolutionSize(static_cast<float>(Scene::SCREEN_W), static_cast<float>(Scene::SCREEN_H),
                                  engine::ResolutionPolicy::ExactFit);
    director->setAnimationInterval(1.0 / 60.0);
    // Before the host layer puts the splash on the stack: from its first update on, screens ask the flow.
    static GameFlow flow;
    ScreenFlow::install(&flow);
    director->runWithScene(HostLayer::scene());

    // The font lives until shutdown, like the renderer that draws with it.
    delete font;
    font = new FontGL("base/1000.omfd");
    GraphicsGL::setFont(font);
    MusicControl::init();

    Language::setLanguage("base");
    // The boot screen's pictures and its logo, three of them 1200 rows tall, fill a page texture of
    // 2048 x 2048 in the first frame: made that size at once, it is not grown (and copied) on the way.
    TextureAtlas::prepare(2048, 2048);
    SpriteList::prepareBoot();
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

// Top down: the screens first, since they point at the round's objects, the events and the sprites; then
// those, the notes and the sprite pools; the renderer's font and programs last, as every draw needs them.
void GameApplication::shutdown() {
    Scene::reset();
    ObjControl::clear();
    EventControl::clear();
    NoteDB::reset();
    SpriteList::reset();
    GraphicsGL::setFont(nullptr);
    delete font;
    font = nullptr;
    GraphicsGL::release();
    MusicControl::reset();
    engine::Director::getInstance()->reset();
}
