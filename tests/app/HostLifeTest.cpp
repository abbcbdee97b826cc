// The host layer and the life record: loaded as the host starts, advanced by every frame's clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/RecordKit.h"
#include "data/SystemTime.h"
#include "engine/Backend.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "platform/NativeEntry.h"
#include "scene/Scene.h"

namespace {

using recordkit::storeBytes;
using recordkit::storedBytes;
using recordkit::Writer;

class HostLife : public ::testing::Test {
protected:
    void SetUp() override {
        engine::BackendConfig config;
        std::string error;
        backend_ = engine::createHeadlessBackend(config, error);
        ASSERT_TRUE(backend_) << error;
        engine::SettingsStore::install(&store_);
        recordkit::launchState();
        engine::FileUtils::setResourceRoot(std::string(QUARVEL_BINARY_DIR) + "/res");
    }

    void TearDown() override {
        Scene::reset();
        SystemTime::reset();
        engine::Director::getInstance()->reset();
        recordkit::launchState();
        engine::SettingsStore::install(nullptr);
        backend_.reset();
    }

    void frames(const int count) {
        for (int i = 0; i < count; ++i) {
            engine::Director::getInstance()->drawFrame();
            backend_->endFrame();
        }
    }

    std::unique_ptr<engine::Backend> backend_;
    recordkit::RecordingStore store_;
};

}  // namespace

TEST_F(HostLife, TheHostLoadsTheLivesAndItsFramesRunTheLifeTimer) {
    // A second short of the next life.
    storeBytes("l_db", Writer().i(3).i(599).bytes());
    JNI_OnLoad(nullptr, nullptr);
    Java_com_tavor_quarvel_GameRenderer_nativeInit(nullptr, nullptr, 640, 960);
    EXPECT_EQ(LifeDB::getLife(), 3);
    EXPECT_EQ(LifeDB::lifeTime, 599.0f);

    // The clock gives no frame time for the first 100 frames, then 1/60 s a frame.
    frames(100);
    EXPECT_EQ(LifeDB::getLife(), 3);
    frames(80);
    EXPECT_EQ(LifeDB::getLife(), 4);
    EXPECT_EQ(storedBytes("l_db"), Writer().i(4).i(0).bytes());
    EXPECT_LT(LifeDB::lifeTime, 1.0f);
}
