/*
 * Connects the game to the engine. init() sets up the network commands, the ad hooks and the
 * keyboard, then puts the splash on the layer stack. From then on visit() runs one frame of that
 * stack, and the touch callbacks pass it the first point of each set. The two timings visit()
 * leaves in phases are read back through lastPhases().
 */
#include "app/HostLayer.h"

#include <cxxabi.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <typeindex>

#include "data/AdDB.h"
#include "data/LifeDB.h"
#include "data/SystemTime.h"
#include "net/CmdAd.h"
#include "net/CmdDaily.h"
#include "net/CmdManager.h"
#include "net/CmdNote.h"
#include "net/CmdRate.h"
#include "net/CmdShare.h"
#include "net/CmdUser.h"
#include "net/HttpManager.h"
#include "net/ServerAddress.h"
#include "platform/JNI.h"
#include "platform/JniAD.h"
#include "platform/KeyBoard.h"
#include "platform/SdkAd.h"
#include "scene/LayerBase.h"
#include "scene/Scene.h"
#include "scene/Splash.h"

namespace {

// Only the first touch of a set counts, at whole design units.
bool firstTouch(const std::vector<engine::Touch>& touches, float& x, float& y) {
    // An empty set leaves x and y as they were, so callers must test the result before using them.
    if (touches.empty()) {
        return false;
    }
    // The cast through int drops the fraction: 120.9 becomes 120.
    x = static_cast<float>(static_cast<int>(touches.front().x));
    y = static_cast<float>(static_cast<int>(touches.front().y));
    return true;
}

// The commands' URLs come from the server address as it stands at start; the dispatcher is made once.
CmdManager* configureCommands() {
    CmdUser::getInstance()->init(ServerAddress::url(ServerAddress::userPort, "/user"));
    CmdAd::getInstance()->init(ServerAddress::url(ServerAddress::adPort, "/ad"));
    CmdRate::getInstance()->init(ServerAddress::url(ServerAddress::adPort, "/rate"));
    CmdShare::getInstance()->init(ServerAddress::url(ServerAddress::adPort, "/share"));
    CmdNote::getInstance()->init(ServerAddress::url(ServerAddress::userPort, "/note"));
    CmdDaily::getInstance()->init(ServerAddress::url(ServerAddress::userPort, "/daily"));
    // The static initializer runs on the first call only, so each command is added once even if
    // init() runs again, while the URLs above are set on every call.
    static CmdManager* const manager = [] {
        CmdManager* const made = new CmdManager;
        made->add(CmdUser::getInstance());
        made->add(CmdAd::getInstance());
        made->add(CmdRate::getInstance());
        made->add(CmdShare::getInstance());
        made->add(CmdNote::getInstance());
        made->add(CmdDaily::getInstance());
        return made;
    }();
    return manager;
}

double secondsSince(const std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

KeyBoard* HostLayer::keyBoard = nullptr;

HostLayer::Phases HostLayer::phases;

const char* HostLayer::topScreen() {
    if (Scene::layerList.empty()) {
        return "";
    }
    // Names are made once per class: the frame log asks every frame.
    static std::map<std::type_index, std::string> names;
    // Through a local: clang warns of a call inside typeid's operand.
    const LayerBase& top = *Scene::layerList.back();
    // Since LayerBase is polymorphic, typeid of the reference gives the runtime class, which is
    // also the key of the cache.
    const std::type_info& type = typeid(top);
    auto found = names.find(type);
    if (found == names.end()) {
        int status = 0;
        // The demangled text is allocated with malloc, so it must go back through free, after
        // emplace has copied it into a string. On failure the raw type name is cached instead, and
        // freeing the null pointer does nothing.
        char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
        found = names.emplace(type, status == 0 && readable ? readable : type.name()).first;
        std::free(readable);
    }
    // The pointer stays good after later calls, because map entries do not move when others are
    // added and none is erased here.
    return found->second.c_str();
}

engine::Stage* HostLayer::scene() {
    engine::Stage* scene = engine::Stage::create();
    if (HostLayer* layer = create()) {
        scene->addChild(layer);
    }
    return scene;
}

HostLayer* HostLayer::create() {
    return engine::createNode<HostLayer>();
}

bool HostLayer::init() {
    CmdManager* const commands = configureCommands();
    HttpManager::init();
    HttpManager::addCmdListener(commands);
    LifeDB::loadRMS();
    JNI::getInstance()->add(JniAD::getInstance());
    AdDB::bridge = &SdkAd::request;
    // A failure here returns before the keyboard and the splash are made, but the listeners and
    // hooks registered above stay in place.
    if (!engine::TouchLayer::init()) {
        return false;
    }
    keyBoard = KeyBoard::create();
    if (keyBoard) {
        addChild(keyBoard);
    }
    setTouchEnabled(true);
    // Comes after the keyboard is made, so screens that follow the splash can be handed keyBoard.
    Scene::setLayer(new Splash);
    return true;
}

void HostLayer::visit() {
    const auto start = std::chrono::steady_clock::now();
    LifeDB::updataLifeTime();
    Scene::updata(0);
    // The update time includes the life timer as well as the stack's update.
    phases.update = secondsSince(start);
    const auto drawStart = std::chrono::steady_clock::now();
    Scene::draw();
    HttpManager::httpRecvRun();
    if (keyBoard) {
        // The keyboard is drawn after the stack, so it comes later in the drawing order than the
        // screens. It is a child of this layer, but this override does not call the engine's own
        // visit, so it needs this explicit call.
        keyBoard->draw();
    }
    // This half also counts the HTTP receive step and the keyboard; the clock and the heartbeat
    // below fall outside both timings.
    phases.draw = secondsSince(drawStart);
    SystemTime::updataDeltaTime();
    CmdUser::getInstance()->sendTheartbeat();
}

void HostLayer::touchesBegan(const std::vector<engine::Touch>& touches) {
    float x = 0.0f;
    float y = 0.0f;
    if (firstTouch(touches, x, y)) {
        Scene::touchDown(x, y);
    }
}

void HostLayer::touchesMoved(const std::vector<engine::Touch>& touches) {
    float x = 0.0f;
    float y = 0.0f;
    if (firstTouch(touches, x, y)) {
        Scene::touchMove(x, y);
    }
}

void HostLayer::touchesEnded(const std::vector<engine::Touch>& touches) {
    float x = 0.0f;
    float y = 0.0f;
    if (firstTouch(touches, x, y)) {
        Scene::touchUp(x, y);
    }
}
