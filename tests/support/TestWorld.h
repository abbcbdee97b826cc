// The one test world. Every test that draws, plays or reads the game's statics starts from here: it makes
// the headless backend, points the resource root at the resources the build made, sets up the renderer,
// and puts every static of the game back in its launch state when it opens and again when it closes, so
// that no test depends on what an earlier test of the same program left behind.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "app/HostLayer.h"
#include "data/AdDB.h"
#include "data/DailyDB.h"
#include "data/GoldDB.h"
#include "data/GoldEXC.h"
#include "data/ItemEXC.h"
#include "data/Language.h"
#include "data/LifeDB.h"
#include "data/NoteDB.h"
#include "data/PopDB.h"
#include "data/StageEXC.h"
#include "data/SystemTime.h"
#include "data/UserDB.h"
#include "data/Util.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/headless/HeadlessBackend.h"
#include "game/EventControl.h"
#include "game/GameControl.h"
#include "game/Gui.h"
#include "game/ObjControl.h"
#include "graphics/GraphicsGL.h"
#include "net/CmdDaily.h"
#include "platform/MusicControl.h"
#include "scene/Scene.h"
#include "sprite/SpriteList.h"

namespace testworld {

constexpr int kWidth = 640;
constexpr int kHeight = 960;
// 14 November 2023, 22:13 UTC: every run sees the same calendar.
constexpr int64_t kStartSeconds = 1700000000;

// Where the build put the game's resources.
inline std::string builtResources() {
    return std::string(QUARVEL_BINARY_DIR) + "/res";
}

// The player's records as they are before the boot loads any: what a relaunch starts from.
inline void resetRecords() {
    UserDB::userID = 0;
    UserDB::accountID.clear();
    UserDB::userName.clear();
    UserDB::music = UserDB::sound = false;
    UserDB::shareFacebook = UserDB::shareTwetter = UserDB::shareGoogle = false;
    PopDB::highScore = 0;
    GoldDB::gem = 0;
    GoldDB::luckyCoin = 0;
    LifeDB::life = 0;
    LifeDB::lifeTime = 0.0;
    AdDB::reset();
    DailyDB::reset();
    CmdDaily::getInstance()->reset();
}

// Every static of the game back in its launch state. What holds sprites (the layers, the round's objects
// and events, the frame's texts, the renderer's font) lets go before the catalogue that owns them goes.
// The engine's services are the backend's: it installs them and takes them back.
inline void resetGame() {
    GraphicsGL::setFont(nullptr);
    Scene::reset();
    ObjControl::clear();
    EventControl::clear();
    Gui::reset();
    SpriteList::reset();
    MusicControl::reset();
    SystemTime::reset();
    Util::randomIndex = 0;
    Util::seedRandom(std::mt19937::default_seed);
    Language::setLanguage("");
    GameControl::setBox(0, 0, 0, 0, 0);
    StageEXC::clear();
    ItemEXC::clear();
    GoldEXC::clear();
    resetRecords();
    NoteDB::reset();
    AdDB::bridge = nullptr;
}

// The director without a scene, and the host layer's text-entry layer, which went with the scene, forgotten.
// The bridge to the Java side (JNI, JniManage, JniAD) is made once per process and holds nothing of a game.
inline void resetHost() {
    engine::Director::getInstance()->reset();
    HostLayer::keyBoard = nullptr;
}

struct Options {
    // Without the engine only the statics are reset: for tests of the records, tables and clocks.
    bool engine = true;
    int width = kWidth;
    int height = kHeight;
    // Where the virtual clock starts.
    int64_t startSeconds = kStartSeconds;
    std::string resources = builtResources();
    // Where the backend's settings store keeps its file; none when empty (a test installs its own).
    std::string dataDirectory;
    engine::HeadlessBackend::Target target = engine::HeadlessBackend::Target::Automatic;
    // The renderer set up for the surface; off for the tests that launch the game, which sets it up itself.
    bool renderer = true;
};

class World {
public:
    World() = default;
    ~World() { close(); }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // A world already open is closed first.
    ::testing::AssertionResult open(const Options& options = {}) {
        close();
        options_ = options;
        resetGame();
        resetHost();
        open_ = true;
        savedRoot_ = engine::FileUtils::resourceRoot();
        engine::FileUtils::setResourceRoot(options.resources);
        if (!options.engine) {
            return ::testing::AssertionSuccess();
        }
        engine::BackendConfig config;
        config.width = options.width;
        config.height = options.height;
        config.startSeconds = options.startSeconds;
        config.dataDirectory = options.dataDirectory;
        std::string error;
        backend_ = engine::HeadlessBackend::create(config, options.target, error);
        if (!backend_) {
            return ::testing::AssertionFailure() << "no headless backend: " << error;
        }
        if (options.renderer) {
            GraphicsGL::init(options.width, options.height);
        }
        return ::testing::AssertionSuccess();
    }

    // The statics go while the GL context is still there: the catalogue's textures are deleted in it.
    void close() {
        if (!open_) {
            return;
        }
        resetGame();
        resetHost();
        engine::FileUtils::setResourceRoot(savedRoot_);
        backend_.reset();
        open_ = false;
    }

    bool isOpen() const { return open_; }
    // The backend is the world's, not part of its state: a const world still hands it out.
    engine::HeadlessBackend& backend() const { return *backend_; }
    const Options& options() const { return options_; }

private:
    std::unique_ptr<engine::HeadlessBackend> backend_;
    Options options_;
    std::string savedRoot_;
    bool open_ = false;
};

// The fixture: each test in a world of its own, made from worldOptions().
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(world_.open(worldOptions())); }
    void TearDown() override { world_.close(); }

    virtual Options worldOptions() const { return {}; }

    // The next case of a table of cases, in a world as fresh as a new test's: the fixture's own TearDown and
    // SetUp run, so whatever a derived fixture adds to the world (a store, a font, a clock) is made anew too.
    // Call it as ASSERT_NO_FATAL_FAILURE(startCase()).
    void startCase() {
        TearDown();
        SetUp();
    }

    engine::HeadlessBackend& backend() const { return world_.backend(); }

    World world_;
};

}  // namespace testworld
